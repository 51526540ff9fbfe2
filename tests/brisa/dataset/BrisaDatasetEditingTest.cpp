// Posting, deleting and cancelling through the dataset, and a show written
// through it and read back as the player reads it.

#include "DatasetTesting.h"
#include "brisa/dataset/DbErrors.h"
#include "brisa/tables/DataManager.h"

namespace quillo::testing {
namespace {

using BrisaDatasetEditingTest = DatasetTest;

// Code is a required string of 10 characters; Note is a memo, which BlobText and blob streams
// read.
const std::vector<TFieldDefinition> kCodes = {{"Code", ftString, 10, true},
                                              {"Note", ftMemo, 0}};

// One unique index on Code, so any second record with an existing code is a key violation at Post.
std::vector<TIndexDefinition> UniqueCode() {
  return {{"ByCode", "Code", "", "", ixUnique}};
}

TEST_F(BrisaDatasetEditingTest, ChecksRunBeforeAnythingIsStored) {
  auto table = Create(kCodes, UniqueCode());
  AppendTexts(*table, {"A1"});
  AppendTexts(*table, {"B2"});
  // The change count is taken before the failing posts, to prove at the end that none of them
  // stored anything.
  const int32_t changes = table->DataManager()->State().tableHeader.ChangeCount;

  table->Append();
  // The required-field check comes first, because the new record has no Code yet.
  EXPECT_EQ(MessageOf([&] { table->Post(); }), "Field 'Code' must have a value");
  table->FieldByName("Code").SetAsString("A1");
  EXPECT_EQ(MessageOf([&] { table->Post(); }),
            "TBrisaDataSet.InternalPost - key violation.\r\nTable name = \"T\".\r\n"
            "Unique index name = \"ByCode\".");
  // A failed Post leaves the dataset in insert mode, so the values can still be corrected or
  // cancelled.
  EXPECT_EQ(table->State(), dsInsert);
  table->Cancel();
  EXPECT_EQ(table->DataManager()->State().tableHeader.ChangeCount, changes);

  table->First();
  table->Edit();
  table->FieldByName("Code").SetAsString("A1");  // its own key: no violation
  table->Post();
  table->Edit();
  table->FieldByName("Code").SetAsString("B2");
  // B2 belongs to another record, so this edit does violate the index.
  EXPECT_NE(MessageOf([&] { table->Post(); }).find("key violation"), std::string::npos);
  table->Cancel();
  // Both failed posts left the stored codes as they were.
  EXPECT_EQ(Column(*table, "Code"), (std::vector<std::string>{"A1", "B2"}));

  table->SetReadOnly(true);
  // The table is opened again after ReadOnly is set, and from then on Edit is refused.
  table->Open();
  EXPECT_EQ(MessageOf([&] { table->Edit(); }), "Cannot modify a read-only dataset");
}

TEST_F(BrisaDatasetEditingTest, WritingOutsideEditingAndToTheAutoIncFieldIsRefusedOrIgnored) {
  auto table = Create({{"Id", ftAutoInc, 0}, {"Code", ftString, 10}});
  AppendTexts(*table, {"x"});  // the autoinc field comes after the table's fields
  EXPECT_EQ(table->FieldByName("Id").AsInteger(), 1);
  // After the Post in AppendTexts the dataset is browsing, so setting a field raises.
  EXPECT_EQ(MessageOf([&] { table->FieldByName("Code").SetAsString("y"); }),
            "Dataset not in edit or insert mode - Native error: 01085");
  table->Edit();
  // A value written to the autoinc field is dropped at Post, and the stored identity stays 1.
  table->FieldByName("Id").SetAsInteger(77);
  table->Post();
  EXPECT_EQ(table->FieldByName("Id").AsInteger(), 1);
}

TEST_F(BrisaDatasetEditingTest, TwoDatasetsInsertingAtOnceGetDistinctIdentities) {
  auto first = Create({{"Id", ftAutoInc, 0}, {"Code", ftString, 10}});
  auto second = Table();
  second->Open();
  first->Append();
  second->Append();  // both hold candidate 1
  first->FieldByName("Code").SetAsString("one");
  second->FieldByName("Code").SetAsString("two");
  // Post order gives the identities: first posts and gets 1, then second gets 2, although both
  // appended before either posted.
  first->Post();
  second->Post();
  EXPECT_EQ(first->FieldByName("Id").AsInteger(), 1);
  EXPECT_EQ(second->FieldByName("Id").AsInteger(), 2);
  EXPECT_EQ(Column(*first, "Code"), (std::vector<std::string>{"one", "two"}));
  // An identity is never given twice, not even after its record is gone.
  second->Last();
  // Deletes "two", which held 2; the counter does not fall back, so the next append gets 3.
  second->Delete();
  AppendTexts(*first, {"three"});
  EXPECT_EQ(first->FieldByName("Id").AsInteger(), 3);
}

TEST_F(BrisaDatasetEditingTest, DeletingKeepsTheOrderOfTheRest) {
  auto table = Create(kCodes, UniqueCode());
  for (const char* code : {"a", "b", "c", "d"}) AppendTexts(*table, {code});
  table->SetIndexName("ByCode");
  table->First();
  table->Next();
  table->Delete();  // "b": the last record "d" moves into its slot
  // After the delete the cursor is on the record that followed "b" in index order.
  EXPECT_EQ(table->FieldByName("Code").AsString(), "c");
  EXPECT_EQ(Column(*table, "Code"), (std::vector<std::string>{"a", "c", "d"}));
  table->SetIndexName("");
  // The empty index name gives the same order a, c, d, so the slot move does not show through it
  // either.
  EXPECT_EQ(Column(*table, "Code"), (std::vector<std::string>{"a", "c", "d"}));
  // Each delete of the current record moves to a neighbour until none remain, which leaves Bof and
  // Eof both set.
  for (int i = 0; i < 3; ++i) table->Delete();
  EXPECT_TRUE(table->Bof() && table->Eof());
  EXPECT_EQ(table->RecordCount(), 0);
}

TEST_F(BrisaDatasetEditingTest, ChangingAKeyMovesTheRecordAndKeepsItCurrent) {
  auto table = Create(kCodes, UniqueCode());
  for (const char* code : {"b", "d", "f"}) AppendTexts(*table, {code});
  table->SetIndexName("ByCode");
  table->First();
  table->Edit();
  table->FieldByName("Code").SetAsString("z");
  // Posting "z" moves the record to the end of ByCode; the cursor follows it, so RecNo is 3 of 3.
  table->Post();
  EXPECT_EQ(table->FieldByName("Code").AsString(), "z");
  EXPECT_EQ(table->RecNo(), 3);
  table->Next();
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(Column(*table, "Code"), (std::vector<std::string>{"d", "f", "z"}));
}

TEST_F(BrisaDatasetEditingTest, BlobChangesAreStoredAtPostAndLostAtCancel) {
  auto table = Create(kCodes);
  table->Append();
  table->FieldByName("Code").SetAsString("k");
  table->FieldByName("Note").SetAsString("first note");
  table->Post();
  table->Edit();
  table->FieldByName("Note").SetAsString("changed");
  // Cancel drops the blob edit, and the note posted earlier is read again.
  table->Cancel();
  EXPECT_EQ(BlobText(*table, "Note"), "first note");
  table->Edit();
  // An emptied memo is stored as NULL and stays NULL after close and reopen.
  table->FieldByName("Note").SetAsString("");
  table->Post();
  EXPECT_TRUE(table->FieldByName("Note").IsNull());
  table->Close();
  table->Open();
  EXPECT_TRUE(table->FieldByName("Note").IsNull());
  EXPECT_EQ(BlobText(*table, "Note"), "");
}

TEST_F(BrisaDatasetEditingTest, AnInMemoryTableIsSavedBackAndAClosedTableDeleted) {
  auto table = Create(kCodes);
  AppendTexts(*table, {"disk"});
  // SaveTable is refused unless the dataset is in in-memory mode.
  EXPECT_EQ(MessageOf([&] { table->SaveTable(); }),
            "TBrisaDataset.InternalSaveTable - table is not in in-memory mode.");
  table->SetInMemory(true);
  AppendTexts(*table, {"memory"});
  // The append made in memory reaches the disk only through SaveTable, which is why it is still
  // there after reopening with in-memory mode off.
  table->SaveTable();
  table->Close();
  table->SetInMemory(false);
  table->Open();
  EXPECT_EQ(Column(*table, "Code"), (std::vector<std::string>{"disk", "memory"}));

  auto other = Table();
  // other is a second dataset on T while table still has it open, so deleting through other is
  // refused as busy; deleting through table is refused as opened.
  EXPECT_EQ(MessageOf([&] { other->DeleteTable(); }),
            "TBrisaDataSet.InternalDeleteTable - Table is busy, table T");
  EXPECT_EQ(MessageOf([&] { table->DeleteTable(); }),
            "Error in TBrisaDataset.InternalDeleteTable - table is opened.");
  // Once no dataset has the table open it can be deleted, and its data file goes with it.
  table->Close();
  EXPECT_TRUE(other->Exists());
  other->DeleteTable();
  EXPECT_FALSE(other->Exists());
  EXPECT_FALSE(std::filesystem::exists(dir / "T.dat"));
}

// A show written the way an authoring program writes it, read back the
// way the player reads it.
TEST_F(BrisaDatasetEditingTest, AShowWrittenThroughTheDatasetReadsBackReadOnly) {
  const std::string container = MakeContainer("show.bsfs");
  std::vector<std::vector<std::string>> slides;
  {
    TBrisaTable table;
    table.SetDatabaseFileName(container);
    table.SetTableName("Data");
    table.CreateTable({{"Options", ftMemo, 0},
                       {"Music", ftBlob, 0},
                       {"Comment", ftString, 255},
                       {"Image", ftGraphic, 0}});
    table.Open();
    // Twenty slides vary every field. Only slide 0 has music, 70000 bytes, and every third slide
    // has no caption. Image sizes grow by 997 bytes per slide, from 1000 up to 1000 + 997*19 =
    // 19943.
    for (int i = 0; i < 20; ++i) {
      std::vector<std::string> slide = {"options " + std::to_string(i),
                                        i == 0 ? std::string(70000, 'm') : "",
                                        i % 3 == 0 ? "" : "caption " + std::to_string(i),
                                        std::string(static_cast<size_t>(1000 + 997 * i), char('A' + i))};
      table.Append();
      for (const char* name : {"Options", "Music", "Image"}) {
        // Picks the field's place in slide by its first letter: Options 0, Music 1, Image 3;
        // Comment, in place 2, is set as text below.
        const size_t k = name[0] == 'O' ? 0 : name[0] == 'M' ? 1 : 3;
        // Empty blob values are not loaded at all, so those fields stay NULL.
        if (slide[k].empty()) continue;
        TMemoryStream value(slide[k]);
        static_cast<TBlobField&>(table.FieldByName(name)).LoadFromStream(value);
      }
      // An empty caption is set as empty text, which the read-back expects to be NULL.
      table.FieldByName("Comment").SetAsString(slide[2]);
      table.Post();
      slides.push_back(slide);
    }
  }
  // Restarting the engine between writing and reading makes the reader take everything from the
  // container, not from anything the engine still held.
  BrisaEngine().Stop();
  BrisaEngine().Start();
  TBrisaTable table;
  table.SetDatabaseFileName(container);
  table.SetTableName("Data");
  table.SetReadOnly(true);
  table.Open();
  size_t i = 0;
  for (table.First(); !table.Eof(); table.Next(), ++i) {
    // ASSERT ends the test before slides would be indexed past its end if the table held extra
    // records.
    ASSERT_LT(i, slides.size());
    EXPECT_EQ(BlobText(table, "Options"), slides[i][0]);
    EXPECT_EQ(BlobText(table, "Music"), slides[i][1]);
    EXPECT_EQ(table.FieldByName("Comment").AsString(), slides[i][2]);
    EXPECT_EQ(table.FieldByName("Comment").IsNull(), slides[i][2].empty());
    std::unique_ptr<TStream> image =
        table.CreateBlobStream(table.FieldByName("Image"), TBlobStreamMode::bmRead);
    std::string bytes(static_cast<size_t>(image->Size()), '\0');
    image->ReadBuffer(bytes.data(), image->Size());
    EXPECT_EQ(bytes, slides[i][3]);
  }
  // Equal counts show that no slide was lost or added.
  EXPECT_EQ(i, slides.size());
}

}  // namespace
}  // namespace quillo::testing
