// The dataset's cursor, field values and blob streams.

#include <cstring>

#include "DatasetTesting.h"
#include "base/LittleEndian.h"
#include "brisa/dataset/DbErrors.h"
#include "brisa/tables/DataManager.h"

namespace quillo::testing {
namespace {

using BrisaDatasetTest = DatasetTest;

// A short name and a graphic blob; the blob serves the stream tests.
const std::vector<TFieldDefinition> kNameAndPicture = {{"Name", ftString, 20},
                                                       {"Picture", ftGraphic, 0}};

TEST_F(BrisaDatasetTest, ThePlayersWalkReadsTheKnownShowInOrder) {
  auto table = Table("Data");
  // The table is opened straight from the directory of show files, not from a container, and
  // read-only, as the player opens it.
  table->SetDatabaseName(MakeShowDirectory());
  table->SetReadOnly(true);
  table->Open();
  EXPECT_EQ(table->RecordCount(), 6);
  struct Expected {
    const char* comment;  // nullptr: NULL
    int64_t options, music, image;  // 0: NULL
  } expected[] = {
      {nullptr, 476, 3320, 0},
      {"Sunrise over the lake", 0, 0, 5522},
      {"Zweite Folie \x96 \xe4\xf6\xfc \xe9t\xe9", 169, 0, 2513},
      {nullptr, 213, 0, 613},
      {"A & B <quoted> \"text\"", 404, 0, 11868},
      {"Last slide", 168, 0, 678},
  };
  // recNo counts the records seen; after the increment it equals the 1-based RecNo the dataset
  // reports.
  int recNo = 0;
  for (table->First(); !table->Eof(); table->Next()) {
    SCOPED_TRACE(recNo);
    ASSERT_LT(recNo, 6);
    const Expected& e = expected[recNo++];
    EXPECT_EQ(table->RecNo(), recNo);
    EXPECT_EQ(table->FieldByName("Comment").IsNull(), e.comment == nullptr);
    EXPECT_EQ(table->FieldByName("Comment").AsString(), e.comment ? e.comment : "");
    EXPECT_EQ(BlobText(*table, "Options").size(), static_cast<size_t>(e.options));
    EXPECT_EQ(BlobText(*table, "Music").size(), static_cast<size_t>(e.music));
    // The player's way: a read stream on the picture.
    std::unique_ptr<TStream> image =
        table->CreateBlobStream(table->FieldByName("Image"), TBlobStreamMode::bmRead);
    EXPECT_EQ(image->Size(), e.image);
    image.reset();
    // A read stream of size 0 goes with a NULL field.
    EXPECT_EQ(table->FieldByName("Image").IsNull(), e.image == 0);
  }
  EXPECT_EQ(recNo, 6);
  EXPECT_EQ(table->FieldByName("Comment").AsString(), "Last slide") << "Next on the last keeps it";
}

TEST_F(BrisaDatasetTest, AnEmptyTableHasNoCurrentRecord) {
  auto table = Create(kNameAndPicture);
  EXPECT_TRUE(table->Bof());
  EXPECT_TRUE(table->Eof());
  table->First();
  table->Next();
  table->Last();
  EXPECT_TRUE(table->Bof() && table->Eof());
  EXPECT_EQ(table->RecordCount(), 0);
  // With no current record RecNo is 0.
  EXPECT_EQ(table->RecNo(), 0);
  std::unique_ptr<TStream> stream =
      table->CreateBlobStream(table->FieldByName("Picture"), TBlobStreamMode::bmRead);
  char byte = 0;
  // Read returns the number of bytes read, 0 here.
  EXPECT_EQ(stream->Read(&byte, 1), 0);
  EXPECT_EQ(stream->Size(), 0);
}

TEST_F(BrisaDatasetTest, WalkingOneAndManyRecords) {
  auto table = Create(kNameAndPicture);
  AppendTexts(*table, {"only"});
  table->First();
  EXPECT_FALSE(table->Eof());
  // Next on the only record sets Eof but keeps that record current.
  table->Next();
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->FieldByName("Name").AsString(), "only");
  for (const char* name : {"b", "c", "d"}) AppendTexts(*table, {name});
  EXPECT_EQ(Column(*table, "Name"), (std::vector<std::string>{"only", "b", "c", "d"}));
  table->Last();
  EXPECT_EQ(table->FieldByName("Name").AsString(), "d");
  table->Prior();
  EXPECT_EQ(table->FieldByName("Name").AsString(), "c");
  // MoveBy returns how far it really moved. From c, the third record, -5 stops at the first after
  // two steps, so the result is -2.
  EXPECT_EQ(table->MoveBy(-5), -2);
  EXPECT_TRUE(table->Bof());
  EXPECT_EQ(table->FieldByName("Name").AsString(), "only");
}

TEST_F(BrisaDatasetTest, ValuesAreStoredInTheRecordEncodingOfTheirType) {
  auto table = Create({{"S", ftString, 5},
                       {"W", ftWideString, 3},
                       {"I", ftInteger, 0},
                       {"Small", ftSmallint, 0},
                       {"B", ftBoolean, 0},
                       {"F", ftFloat, 0},
                       {"D", ftDate, 0},
                       {"T", ftTime, 0},
                       {"DT", ftDateTime, 0},
                       {"L", ftLargeint, 0}});
  table->Append();
  table->FieldByName("S").SetAsString("abcde");      // exactly the declared size
  table->FieldByName("W").SetAsString("xyz\xc3\xa9");  // one unit too long: cut to 3
  table->FieldByName("I").SetAsInteger(-2);
  table->FieldByName("Small").SetAsInteger(300);
  table->FieldByName("B").SetAsBoolean(true);
  table->FieldByName("F").SetAsFloat(1.5);
  table->FieldByName("D").SetAsString("2001-02-03");
  table->FieldByName("T").SetAsString("01:02:03.004");
  table->FieldByName("DT").SetAsString("1899-12-31T00:00:01");
  table->FieldByName("L").SetAsLargeInt(int64_t{1} << 40);
  table->Post();

  TBrisaDataManager& manager = *table->DataManager();
  const std::vector<int32_t> at = manager.State().geometry.FieldOffsets;
  const auto* record = manager.RecordImage(0);
  // The 6 bytes read are the 5 characters plus a terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + at[0]), 6), std::string("abcde\0", 6));
  // W holds 16-bit little-endian units: x, y and z, then a 2-byte zero terminator, 8 bytes in all;
  // the é was cut.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + at[1]), 8),
            std::string("x\0y\0z\0\0\0", 8));
  EXPECT_EQ(LoadLE<int32_t>(record + at[2]), -2);
  EXPECT_EQ(LoadLE<int16_t>(record + at[3]), 300);
  // Only a nonzero byte is checked for true.
  EXPECT_NE(record[at[4]], 0);
  EXPECT_EQ(LoadLE<double>(record + at[5]), 1.5);
  EXPECT_EQ(LoadLE<int32_t>(record + at[6]), 730519);  // 2001-02-03 counted from 0001-01-01 as day 1
  EXPECT_EQ(LoadLE<int32_t>(record + at[6] + 4), 0);
  // Time is kept as milliseconds since midnight: 1*3600000 + 2*60000 + 3*1000 + 4 = 3723004.
  EXPECT_EQ(LoadLE<int32_t>(record + at[7]), 3723004);
  // A date-time is a double of milliseconds: 1899-12-31 is day 693595 in the same day count, times
  // 86400000 ms per day, plus 1000 ms for 00:00:01.
  EXPECT_EQ(LoadLE<double>(record + at[8]), 693595.0 * 86400000 + 1000);
  // 1 << 40 is beyond 32 bits, so all 8 bytes of the field must hold it.
  EXPECT_EQ(LoadLE<int64_t>(record + at[9]), int64_t{1} << 40);
  // The autoinc value has its own offset after the declared fields; the first record got 1.
  EXPECT_EQ(LoadLE<int32_t>(record + manager.State().geometry.AutoIncOffset()), 1);

  table->Close();
  table->Open();
  EXPECT_EQ(table->FieldByName("S").AsString(), "abcde");
  // The cut value reads back as the 3 units that fit.
  EXPECT_EQ(table->FieldByName("W").AsString(), "xyz");
  EXPECT_EQ(table->FieldByName("D").AsString(), "2001-02-03");
  EXPECT_EQ(table->FieldByName("DT").AsString(), "1899-12-31T00:00:01");

  // Empty texts and day 0 are NULL.
  table->Edit();
  table->FieldByName("S").SetAsString("");
  table->FieldByName("W").SetAsString("");
  table->Post();
  EXPECT_TRUE(table->FieldByName("S").IsNull());
  EXPECT_TRUE(table->FieldByName("W").IsNull());
  uint8_t* stored = table->DataManager()->Records()->GetRecord(0);
  StoreLE<int32_t>(stored + at[6], 0);  // a day 0 with its null bit clear
  // Refresh rereads the changed record image, and day 0 reads as NULL even though its null bit is
  // clear.
  table->Refresh();
  EXPECT_TRUE(table->FieldByName("D").IsNull());
}

TEST_F(BrisaDatasetTest, AnotherDatasetsNewRecordAppearsAtTheNextFetch) {
  auto reader = Create(kNameAndPicture);
  for (const char* name : {"a", "b"}) AppendTexts(*reader, {name});
  reader->First();
  auto writer = Table();
  writer->Open();
  AppendTexts(*writer, {"c"});
  // The reader's current record stays a, but RecordCount already includes the writer's c.
  EXPECT_EQ(reader->FieldByName("Name").AsString(), "a");
  EXPECT_EQ(reader->RecordCount(), 3);
  reader->Next();
  EXPECT_EQ(reader->FieldByName("Name").AsString(), "b");
  reader->Next();
  // The next fetch past b reaches c, which the writer added.
  EXPECT_EQ(reader->FieldByName("Name").AsString(), "c");
}

TEST_F(BrisaDatasetTest, BookmarksFollowRecordsAndDieWithThem) {
  auto table = Create(kNameAndPicture);
  for (const char* name : {"a", "b", "c"}) AppendTexts(*table, {name});
  table->First();
  const TBookmark first = table->GetBookmark();
  table->Next();
  const TBookmark second = table->GetBookmark();
  table->Last();
  table->GotoBookmark(second);
  EXPECT_EQ(table->FieldByName("Name").AsString(), "b");
  // A bookmark of an earlier record compares as less.
  EXPECT_EQ(table->CompareBookmarks(first, second), -1);
  EXPECT_EQ(table->CompareBookmarks(second, first), 1);
  // An empty bookmark compares greater than any real one, and two empty ones are equal.
  EXPECT_EQ(table->CompareBookmarks({}, first), 1);
  EXPECT_EQ(table->CompareBookmarks(first, {}), -1);
  EXPECT_EQ(table->CompareBookmarks({}, {}), 0);

  table->Delete();  // "b"
  // The bookmark of the deleted record is no longer valid and going to it raises; the others keep
  // working.
  EXPECT_FALSE(table->BookmarkValid(second));
  EXPECT_TRUE(table->BookmarkValid(first));
  EXPECT_EQ(MessageOf([&] { table->GotoBookmark(second); }), "Record not found");
}

TEST_F(BrisaDatasetTest, SetRecNoOutsideTheRecordsDoesNothing) {
  auto table = Create(kNameAndPicture);
  for (const char* name : {"a", "b", "c"}) AppendTexts(*table, {name});
  table->First();
  int scrolls = 0;
  table->AfterScroll = [&](TDataSet&) { ++scrolls; };
  // 0, -1 and 4 lie outside 1..3, and 1 is already current, so none of these move or scroll.
  for (int recNo : {0, -1, 4, 1}) table->SetRecNo(recNo);
  EXPECT_EQ(scrolls, 0);
  table->SetRecNo(3);
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(table->FieldByName("Name").AsString(), "c");
  EXPECT_EQ(table->RecNo(), 3);
}

TEST_F(BrisaDatasetTest, ARejectingFilterHandlerHidesRecordsButNotTheirCount) {
  auto table = Create(kNameAndPicture);
  for (const char* name : {"a", "b", "c"}) AppendTexts(*table, {name});
  table->OnFilterRecord = [](TDataSet& data, bool& accept) {
    accept = data.FieldByName("Name").AsString() == "b";
  };
  table->SetFiltered(true);
  EXPECT_EQ(Column(*table, "Name"), std::vector<std::string>{"b"});
  table->OnFilterRecord = [](TDataSet&, bool& accept) { accept = false; };
  table->First();
  EXPECT_TRUE(table->Eof());
  // With a handler that rejects everything, First finds nothing, yet RecordCount still counts all
  // 3.
  EXPECT_EQ(table->RecordCount(), 3);
}

TEST_F(BrisaDatasetTest, BlobStreamsServeTheCurrentRecordOnly) {
  auto table = Create(kNameAndPicture);
  table->Append();
  table->FieldByName("Name").SetAsString("x");
  {
    TMemoryStream picture(std::string(3000, 'p'));
    static_cast<TBlobField&>(table->FieldByName("Picture")).LoadFromStream(picture);
  }
  table->Post();
  AppendTexts(*table, {"y"});
  table->First();
  // Two streams one after the other both read from the start.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(BlobText(*table, "Picture"), std::string(3000, 'p'));
  std::unique_ptr<TStream> stream =
      table->CreateBlobStream(table->FieldByName("Picture"), TBlobStreamMode::bmRead);
  char byte = 0;
  // A read stream refuses writes.
  EXPECT_EQ(MessageOf([&] { stream->Write(&byte, 1); }),
            "Error in TBrisaBlobStream.Write - blob stream is read only!");
  table->Next();
  // Once the cursor has moved, the old stream raises instead of reading the new record's blob.
  EXPECT_NE(MessageOf([&] { stream->Read(&byte, 1); }).find("has left the record"), std::string::npos);
  stream.reset();
  // The current record, y, has no picture.
  EXPECT_TRUE(table->FieldByName("Picture").IsNull());

  table->SetReadOnly(true);
  table->Open();
  // On a read-only dataset a write stream cannot even be created.
  EXPECT_EQ(MessageOf([&] {
              table->CreateBlobStream(table->FieldByName("Picture"), TBlobStreamMode::bmWrite);
            }),
            "Error in TBrisaDataset.CreateBlobStream - Dataset is read only!");
}

}  // namespace
}  // namespace quillo::testing
