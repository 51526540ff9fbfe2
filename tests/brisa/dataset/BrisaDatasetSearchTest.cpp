// Finding records: find first/next/prior/last, Locate, Lookup, the master
// link of a detail table, and editing a filtered dataset.

#include "DatasetTesting.h"
#include "brisa/dataset/DataSource.h"
#include "brisa/tables/DataManager.h"

namespace quillo::testing {
namespace {

class BrisaDatasetSearchTest : public DatasetTest {
 protected:
  // Five items in insertion order: Smith 1, Smart 10, Sm 3, Sh 4, Smith 7. The two Smiths let
  // tests tell first from last, and Sm is a prefix of every name but Sh.
  std::unique_ptr<TBrisaTable> Items(const std::vector<TIndexDefinition>& indexes = {}) {
    auto table = Create({{"Name", ftString, 20}, {"Qty", ftInteger, 0}}, indexes);
    for (const auto& [name, qty] : std::vector<std::pair<std::string, int>>{
             {"Smith", 1}, {"Smart", 10}, {"Sm", 3}, {"Sh", 4}, {"Smith", 7}})
      AppendTexts(*table, {name, std::to_string(qty)});
    return table;
  }
};

TEST_F(BrisaDatasetSearchTest, FindMatchesWholeValuesUnlessTheFilterEndsInAStar) {
  auto table = Items();
  int scrolls = 0;
  table->AfterScroll = [&](TDataSet&) { ++scrolls; };
  // A trailing star makes the filter a prefix match, so Smith, Smart, Sm and the second Smith
  // match but Sh does not.
  table->SetFilterText("[Name] = 'Sm*'");
  ASSERT_TRUE(table->FindFirst());
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 1);
  EXPECT_TRUE(table->FindNext());
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 10);
  EXPECT_TRUE(table->FindLast());
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 7);
  EXPECT_TRUE(table->FindPrior());
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 3);
  // Each successful find moved the cursor once: four finds, four scrolls.
  EXPECT_EQ(scrolls, 4);
  EXPECT_TRUE(table->Found());

  table->SetFilterText("[Name] = 'Sm'");
  ASSERT_TRUE(table->FindFirst());
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 3);
  EXPECT_FALSE(table->FindNext());  // nothing more: the record stays
  EXPECT_FALSE(table->Found());
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 3);
  EXPECT_EQ(table->RecordCount(), 5);  // finding does not filter

  // After a delete the find list is made again.
  table->SetFilterText("[Name] = 'Smith'");
  ASSERT_TRUE(table->FindLast());
  table->First();
  table->Delete();  // the last record moves into the first one's slot
  // The find list is rebuilt after the delete, so FindPrior lands on the remaining Smith, Qty 7.
  ASSERT_TRUE(table->FindPrior());
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 7);

  // Without a filter the find operations move like First, Next and Last.
  table->SetFilterText("");
  EXPECT_TRUE(table->FindFirst());
  // Smith 1 was deleted, so the first record is now Smart, Qty 10.
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 10);
  EXPECT_TRUE(table->FindLast());
  // FindLast is already on the last record, so FindNext has nowhere to go.
  EXPECT_FALSE(table->FindNext());
}

TEST_F(BrisaDatasetSearchTest, LocateFindsByWholeOrPartialKeysAndChecksTheKeyValues) {
  // Every check runs twice, once by scanning and once with indexes on Name and Qty. The table is
  // deleted after each pass so the second Create starts empty.
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "indexed" : "scan");
    auto table = indexed ? Items({{"ByName", "Name", "", "", 0}, {"ByQty", "Qty", "", "", 0}})
                         : Items();
    // With no options only the whole value matches: Sm, not Smith or Smart.
    EXPECT_TRUE(table->Locate("Name", "Sm", 0));
    EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 3);
    // Partial and case-insensitive: sMi is a prefix of Smith, and the first Smith, Qty 1, is
    // found.
    EXPECT_TRUE(table->Locate("Name", "sMi", loPartialKey | loCaseInsensitive));
    EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 1);
    // Only as many values as there are fields are used, so "extra" is ignored; Smith with 7 picks
    // the second Smith.
    EXPECT_TRUE(table->Locate("Name;Qty", TVariant(std::vector<TVariant>{"Smith", 7, "extra"}), 0));
    EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 7);
    EXPECT_FALSE(table->Locate("Name", "Nobody", 0));
    // No Name is NULL here, so a NULL key finds nothing.
    EXPECT_FALSE(table->Locate("Name", TVariant(), 0));
    EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 7);  // nothing found: no move
    // Too few values for the listed fields raises, naming the missing value.
    EXPECT_EQ(MessageOf([&] { table->Locate("Name;Qty", TVariant(std::vector<TVariant>{"Sm"}), 0); }),
              "Variant array index out of bounds: key value 1 of 1");
    // An array nested as a key value is refused with its variant type number.
    EXPECT_EQ(MessageOf([&] {
                table->Locate("Name", TVariant(std::vector<TVariant>{TVariant(std::vector<TVariant>{})}), 0);
              }),
              "TBrisaDataset.PrepareAndLocate - Unsupported variant type 6");
    // A float key matches the integer field: 10.0 finds Qty 10.
    EXPECT_TRUE(table->Locate("Qty", 10.0, 0));
    EXPECT_EQ(table->FieldByName("Name").AsString(), "Smart");
    table->Close();
    table->DeleteTable();
  }
}

TEST_F(BrisaDatasetSearchTest, LocateTakesTheFirstInTheCurrentIndexOrder) {
  auto table = Items({{"ByQtyDown", "Qty", "", "Qty", 0}});
  table->SetIndexName("ByQtyDown");
  // With Qty descending the Smiths come 7 before 1, so Locate takes Qty 7.
  EXPECT_TRUE(table->Locate("Name", "Smith", 0));
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 7);
  // By descending Qty the first name starting with Sm is Smart, at 10.
  EXPECT_TRUE(table->Locate("Name", "Sm", loPartialKey));
  EXPECT_EQ(table->FieldByName("Qty").AsInteger(), 10);
}

TEST_F(BrisaDatasetSearchTest, LookupLeavesTheCurrentRecordWhereItWas) {
  auto table = Items();
  table->First();
  table->Next();
  int scrolls = 0;
  table->AfterScroll = [&](TDataSet&) { ++scrolls; };
  // With one result field Lookup returns a single value; with two it returns an array in the order
  // the fields are named.
  EXPECT_EQ(table->Lookup("Name", "Sh", "Qty").AsInteger(), 4);
  const TVariant both = table->Lookup("Qty", 3, "Name;Qty");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both.Items()[0].AsString(), "Sm");
  EXPECT_EQ(both.Items()[1].AsInteger(), 3);
  EXPECT_TRUE(table->Lookup("Name", "Smi", "Qty").IsNull());  // whole values only
  // The cursor stays on Smart, the second record, and no scroll event fired during the lookups.
  EXPECT_EQ(table->FieldByName("Name").AsString(), "Smart");
  EXPECT_EQ(table->RecNo(), 2);
  EXPECT_EQ(scrolls, 0);
}

TEST_F(BrisaDatasetSearchTest, EditingAFilteredDatasetKeepsOnlyMatchingRecordsInKeyOrder) {
  auto table = Items({{"ByName", "Name", "", "", 0}});
  table->SetIndexName("ByName");
  table->SetFilterText("[Qty] > 2");
  table->SetFiltered(true);
  // The filter drops Smith 1, and the index sorts the rest, with Sm before Smart.
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"Sh", "Sm", "Smart", "Smith"}));
  AppendTexts(*table, {"Aaron", "50"});
  // A new record that passes the filter stays current after Post, at its key position, first in
  // the order.
  EXPECT_EQ(table->FieldByName("Name").AsString(), "Aaron");
  AppendTexts(*table, {"Zed", "1"});  // stored, not shown
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"Aaron", "Sh", "Sm", "Smart", "Smith"}));
  ASSERT_TRUE(table->Locate("Name", "Sm", 0));
  table->Edit();
  // Setting Qty to 0 makes Sm fail the filter, so it leaves the view at Post.
  table->FieldByName("Qty").SetAsInteger(0);
  table->Post();
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"Aaron", "Sh", "Smart", "Smith"}));
  // While filtered, RecordCount counts only the shown records: 4 of the 7 stored, which are the
  // five items plus Aaron and Zed.
  EXPECT_EQ(table->RecordCount(), 4);
  table->SetFiltered(false);
  EXPECT_EQ(table->RecordCount(), 7);
}

TEST_F(BrisaDatasetSearchTest, OnFilterRecordIsAskedWhileFetchingAndByLocate) {
  auto table = Items();
  table->OnFilterRecord = [](TDataSet& data, bool& accept) {
    accept = data.FieldByName("Qty").AsInteger() != 3;
  };
  table->SetFilterText("[Name] = 'Sm'");
  table->SetFiltered(true);
  // Column lists only the records the handler accepted while fetching.
  EXPECT_EQ(Column(*table, "Qty"), (std::vector<std::string>{"1", "10", "7"}));
  EXPECT_EQ(table->RecordCount(), 4);  // the handler is only asked while fetching
  // Locate asks the handler too, so the record with Qty 3 that it rejects is not found.
  EXPECT_FALSE(table->Locate("Qty", 3, 0));
}

TEST_F(BrisaDatasetSearchTest, ADetailShowsTheRecordsOfTheMastersCurrentRecord) {
  auto master = Create({{"Id", ftInteger, 0}, {"Title", ftString, 10}}, {}, false, "M");
  for (const char* id : {"1", "2", ""}) {
    master->Append();
    // The third master gets no Id, so its key is NULL.
    if (*id != 0) master->FieldByName("Id").SetAsString(id);
    master->Post();
  }
  auto detail = Create({{"MId", ftInteger, 0}, {"Item", ftString, 10}}, {{"ByM", "MId", "", "", 0}},
                       false, "D");
  for (const auto& [id, item] : std::vector<std::pair<std::string, std::string>>{
           {"1", "a"}, {"2", "b"}, {"1", "c"}, {"", "d"}, {"12", "e"}}) {
    detail->Append();
    if (!id.empty()) detail->FieldByName("MId").SetAsString(id);
    detail->FieldByName("Item").SetAsString(item);
    detail->Post();
  }
  detail->SetIndexName("ByM");
  TDataSource source(nullptr, master.get());
  TDataSource own(nullptr, detail.get());
  // A data source on the detail itself is refused as its master.
  EXPECT_EQ(MessageOf([&] { detail->SetMasterSource(&own); }),
            "TBrisaDataSet.SetDataSource - Invalid DataSource");
  detail->SetMasterSource(&source);
  detail->SetMasterFields("Id");
  master->First();
  // Only the details with MId 1, in ByM order.
  EXPECT_EQ(Column(*detail, "Item"), (std::vector<std::string>{"a", "c"}));
  master->Next();
  EXPECT_EQ(Column(*detail, "Item"), (std::vector<std::string>{"b"}));
  master->Next();  // a NULL master key: the details whose key is NULL
  EXPECT_EQ(Column(*detail, "Item"), (std::vector<std::string>{"d"}));

  master->First();
  detail->Append();
  EXPECT_EQ(detail->FieldByName("MId").AsInteger(), 1);  // a new detail takes the master's key
  detail->FieldByName("Item").SetAsString("f");
  detail->Post();
  // The new detail f joins master 1's list after Post.
  EXPECT_EQ(Column(*detail, "Item"), (std::vector<std::string>{"a", "c", "f"}));

  detail->SetMasterFields("");
  // Clearing the master fields shows every detail again: the five first added plus f.
  EXPECT_EQ(detail->RecordCount(), 6);
}

}  // namespace
}  // namespace quillo::testing
