// Choosing the current index and the key order of searches.

#include "DatasetTesting.h"
#include "base/LittleEndian.h"
#include "brisa/tables/DataManager.h"

namespace quillo::testing {
namespace {

using BrisaDatasetIndexTest = DatasetTest;

const std::vector<TFieldDefinition> kPeople = {{"Name", ftString, 20}, {"Age", ftInteger, 0}};

// A table of people with automatic indexes and one on (Age, Name).
std::vector<TIndexDefinition> AgeThenName() {
  return {{"ByAgeName", "Age;Name", "", "", 0}};
}

TEST_F(BrisaDatasetIndexTest, IndexFieldNamesChoosesTheFirstFittingIndex) {
  auto table = Create(kPeople, AgeThenName(), true);
  struct Case {
    const char* names;
    const char* index;
  } cases[] = {
      {"Name", "@Name"},  // the case-sensitive one, not "@@Name"
      {"Age", "@Age"},
      {"Age;Name", "ByAgeName"},
      {" Age , Name ", "ByAgeName"},
      {"age,,name", "ByAgeName"},
  };
  for (const Case& c : cases) {
    table->SetIndexFieldNames(c.names);
    EXPECT_EQ(table->DataManager()->Indexes()[table->CurrentIndex()].header.Name, c.index)
        << c.names;
  }
  // A list that no index fits raises, and the current index is then 0, which the definitions test
  // shows is the unique autoinc index.
  EXPECT_EQ(MessageOf([&] { table->SetIndexFieldNames("Nope"); }),
            "Index for fields \"Nope\" does not exist.");
  EXPECT_EQ(table->CurrentIndex(), 0u);
}

TEST_F(BrisaDatasetIndexTest, IndexNameChangesTheOrderAndKeepsTheCurrentRecord) {
  auto table = Create(kPeople, AgeThenName(), true);
  for (auto [name, age] : {std::pair{"carl", "30"}, {"anna", "50"}, {"bert", "40"}})
    AppendTexts(*table, {name, age});
  table->First();
  table->Next();  // anna
  // Switching to @Name keeps anna current; she is first by name, so RecNo becomes 1.
  table->SetIndexName("@Name");
  EXPECT_EQ(table->FieldByName("Name").AsString(), "anna");
  EXPECT_EQ(table->RecNo(), 1);
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"anna", "bert", "carl"}));
  table->SetIndexName("byagename");  // other letter case: same index
  const size_t byAge = table->CurrentIndex();
  table->SetIndexName("BYAGENAME");
  EXPECT_EQ(table->CurrentIndex(), byAge);
  // A missing index name raises but changes neither the current index nor IndexName, which keeps
  // the letter case it was set with.
  EXPECT_EQ(MessageOf([&] { table->SetIndexName("Missing"); }),
            "Error in TBrisaDataSet.OpenIndex - index \"Missing\" not found!");
  EXPECT_EQ(table->CurrentIndex(), byAge);
  EXPECT_EQ(table->IndexName(), "BYAGENAME");
  // ByAgeName orders by Age first: carl 30, bert 40, anna 50.
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"carl", "bert", "anna"}));
}

TEST_F(BrisaDatasetIndexTest, NullsComeFirstAscendingAndLastDescending) {
  // AgeDown names Age as its descending field, as the last check of this test shows.
  auto table = Create(kPeople, {{"AgeDown", "Age", "", "Age", 0}}, true);
  for (auto [name, age] : {std::pair{"a", "2"}, {"b", ""}, {"c", "1"}})
    AppendTexts(*table, {name, age});
  table->SetIndexFieldNames("Age");
  // b has no age; ascending puts the NULL first, then ages 1 and 2.
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"b", "c", "a"}));
  table->SetIndexName("AgeDown");
  // Descending reverses the whole order, so the NULL comes last.
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(table->IndexDefs()[table->CurrentIndex()].DescFields, "Age");
}

TEST_F(BrisaDatasetIndexTest, SearchIndexFindsTheFirstOrLastOfEqualKeys) {
  auto table = Create(kPeople, {}, true);
  for (auto [name, age] : {std::pair{"a", "7"}, {"b", "5"}, {"c", "7"}, {"d", "7"}, {"e", "9"}})
    AppendTexts(*table, {name, age});
  table->SetIndexFieldNames("Age");
  const size_t index = table->CurrentIndex();
  TBrisaDataManager& manager = *table->DataManager();
  // A search key is a whole zeroed record image, and only Age's slot is filled in for each search.
  std::vector<uint8_t> key(static_cast<size_t>(manager.State().geometry.RecordSize), 0);
  const auto searchFor = [&](int32_t age, bool exact, bool last) {
    StoreLE<int32_t>(key.data() + manager.State().geometry.FieldOffsets[1], age);
    return table->SearchIndex(key.data(), index, exact, last, 1);
  };
  // Ages in index order: 5 7 7 7 9 (the null bit of Name is clear and
  // the names are empty in the key, but only Age is compared).
  EXPECT_EQ(searchFor(7, true, false), 1);
  EXPECT_EQ(searchFor(7, true, true), 3);
  // An exact search for a missing age finds nothing.
  EXPECT_EQ(searchFor(6, true, false), -1);
  // Without exact, a missing key gives the place where it would go: 6 lands on the first 7 at 1,
  // and 1, below all, lands at 0.
  EXPECT_EQ(searchFor(6, false, false), 1);
  EXPECT_EQ(searchFor(1, false, false), 0);
  // 99 is above every age, yet the result is 4, the last position, not 5.
  EXPECT_EQ(searchFor(99, false, false), 4);
  EXPECT_EQ(searchFor(99, true, false), -1);
}

TEST_F(BrisaDatasetIndexTest, IndexDefinitionsDescribeEveryIndex) {
  auto table = Create(kPeople, AgeThenName(), true);
  const TIndexDefs& defs = table->IndexDefs();
  ASSERT_GE(defs.size(), 4u);
  // The first definition is on the autoinc field and unique.
  EXPECT_EQ(defs[0].Fields, table->DataManager()->State().tableHeader.AutoIncName);
  EXPECT_TRUE(defs[0].Unique);
  const auto position = [&](const std::string& name) {
    for (size_t i = 0; i < defs.size(); ++i)
      if (defs[i].Name == name) return static_cast<int32_t>(i);
    return -1;
  };
  const TIndexDef& ageName = defs[static_cast<size_t>(position("ByAgeName"))];
  EXPECT_EQ(ageName.Fields, "Age;Name");
  const TIndexDef& noCase = defs[static_cast<size_t>(position("@@Name"))];
  EXPECT_TRUE(noCase.CaseInsensitive);
  EXPECT_EQ(noCase.CaseInsFields, "Name");
  // Field names match regardless of letter case; the third argument picks the case-sensitive @Name
  // when true and the case-insensitive @@Name when false.
  EXPECT_EQ(table->FindIndexForFields("name", "*", false), position("@@Name"));
  EXPECT_EQ(table->FindIndexForFields("name", "*", true), position("@Name"));
  EXPECT_EQ(table->FindIndexForFields("Age", "Age", true), -1);
  // An empty field list matches no index.
  EXPECT_EQ(table->FindIndexForFields("", "*", true), -1);
}

}  // namespace
}  // namespace quillo::testing
