/*
 * Tests MemoryRecordSource, a record cursor over a MemoryTable. It needs the matching database
 * file name and a table name before Open. After that, First, Next and Eof walk the records, and a
 * field from FieldByName follows the cursor. Null values read as empty strings and append nothing
 * to a stream, and table and field names match without regard to case.
 */
#include "show/MemoryRecordSource.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/MemoryStream.h"

namespace quillo {
namespace {

MemoryTable ThreeRecords() {
  // The second record is all nulls, and the third holds two binary bytes, the first of them zero.
  return {"Data",
          {"Comment", "Image"},
          {{"first", "img1"}, {std::nullopt, std::nullopt}, {"third", std::string("\0\xff", 2)}}};
}

std::unique_ptr<MemoryRecordSource> Opened(MemoryTable table) {
  auto source = std::make_unique<MemoryRecordSource>("show.db", std::move(table));
  // The file name must equal the one given to the constructor, or Open throws.
  source->SetDatabaseFileName("show.db");
  source->SetTableName("data");  // table names match without regard to case
  source->Open();
  return source;
}

TEST(MemoryRecordSourceTest, WalksRecordsAndSetsEofOnlyPastTheLast) {
  auto source = Opened(ThreeRecords());
  IRecordField& comment = source->FieldByName("COMMENT");
  std::vector<std::string> seen;
  // The field is fetched once and read at each step, so it must track the cursor.
  for (source->First(); !source->Eof(); source->Next()) seen.push_back(comment.AsString());
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "", "third"}));
  EXPECT_EQ(comment.AsString(), "third");  // the cursor stays on the last record
  // Next on the last record moves past it, and only then is Eof set; First brings the cursor back.
  source->Next();
  EXPECT_TRUE(source->Eof());
  source->First();
  EXPECT_FALSE(source->Eof());
  EXPECT_EQ(comment.AsString(), "first");
}

TEST(MemoryRecordSourceTest, EmptyTableIsAtEofAfterOpen) {
  auto source = Opened({"Data", {"Comment"}, {}});
  EXPECT_TRUE(source->Eof());
  // With no records, a field still reads as an empty string.
  EXPECT_EQ(source->FieldByName("Comment").AsString(), "");
  source->Next();
  EXPECT_TRUE(source->Eof());
}

TEST(MemoryRecordSourceTest, BlobValuesAppendAndStreamFromZero) {
  auto source = Opened(ThreeRecords());
  IRecordField& image = source->FieldByName("Image");
  TMemoryStream target("ab");
  // SaveToStream writes at the target's position, so from position 2 in "ab" the value is
  // appended.
  target.SetPosition(2);
  image.SaveToStream(target);
  EXPECT_EQ(target.Bytes(), "abimg1");
  source->Next();
  image.SaveToStream(target);  // null value: nothing appended
  EXPECT_EQ(target.Size(), 6);
  source->Next();
  // A blob stream over the third record's two bytes starts at position zero.
  auto stream = image.CreateBlobStream();
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(stream->Size(), 2);
}

TEST(MemoryRecordSourceTest, FailuresRaise) {
  MemoryRecordSource source("show.db", ThreeRecords());
  // Calls made before Open throw.
  EXPECT_THROW(source.First(), Exception);  // not open
  source.SetTableName("Data");
  source.SetDatabaseFileName("other.db");
  // A wrong database name or an unknown table makes Open throw, yet the source still opens once
  // both are set right.
  EXPECT_THROW(source.Open(), Exception);
  source.SetDatabaseFileName("show.db");
  source.SetTableName("Music");
  EXPECT_THROW(source.Open(), Exception);
  source.SetTableName("Data");
  source.Open();
  try {
    // A field the table lacks throws, and the message names the field.
    source.FieldByName("Options");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Field 'Options' not found");
  }
}

}  // namespace
}  // namespace quillo
