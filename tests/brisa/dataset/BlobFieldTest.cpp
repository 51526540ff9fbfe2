/*
 * Tests blob fields on an in-memory people dataset. Values loaded from a stream or set as text
 * survive post, close and reopen. An emptied value reads as NULL, and cancel drops changes. Loads
 * are refused outside edit mode and on read-only data. The memo, formatted memo and graphic types
 * also read back as text. Each test builds its own data through MakePeople and AddPeople.
 */
#include <gtest/gtest.h>

#include "People.h"
#include "base/MemoryStream.h"
#include "brisa/dataset/BlobField.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo::test {
namespace {

// Bytes follow a pattern that depends on position, so a shifted or cut copy compares unequal. The
// value wraps through char: byte 37 is 37*7+3 = 262, stored as 6.
std::string PhotoBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// The static_cast does not check the field's type; it needs Photo to be a blob field in the people
// dataset.
TBlobField& Photo(MemoryDataSet& people) {
  return static_cast<TBlobField&>(people.FieldByName("Photo"));
}

TEST(BlobField, LoadedValuesComeBackAfterPostAndReopen) {
  auto people = MakePeople();
  AddPeople(*people, 2);
  const std::string bytes = PhotoBytes(100000);
  people->Edit();
  TMemoryStream source(bytes);
  source.SetPosition(500);  // loading takes the whole stream, from its start
  Photo(*people).LoadFromStream(source);
  EXPECT_FALSE(Photo(*people).IsNull());
  people->Post();

  people->Close();
  people->Open();
  EXPECT_EQ(Photo(*people).BlobSize(), 100000);
  TMemoryStream target;
  // The prefix already in the target shows that SaveToStream appends at the stream's position and
  // keeps what was there.
  target.WriteBuffer("head", 4);
  Photo(*people).SaveToStream(target);
  EXPECT_EQ(target.Bytes(), "head" + bytes);
  EXPECT_EQ(Photo(*people).AsString(), bytes);
  EXPECT_EQ(Photo(*people).Value(), TVariant(bytes));
  // The second person never got a photo, so the field is NULL and reads as empty text.
  people->Next();
  EXPECT_TRUE(Photo(*people).IsNull());
  EXPECT_EQ(Photo(*people).AsString(), "");
}

TEST(BlobField, AnEmptiedValueIsNull) {
  auto people = MakePeople();
  AddPeople(*people, 1);
  people->Edit();
  Photo(*people).SetAsString("jpeg");
  people->Post();
  EXPECT_EQ(Photo(*people).AsString(), "jpeg");
  people->Edit();
  Photo(*people).SetAsString("");
  people->Post();
  EXPECT_TRUE(Photo(*people).IsNull());
}

TEST(BlobField, CancelledChangesAreLost) {
  auto people = MakePeople();
  AddPeople(*people, 1);
  people->Edit();
  Photo(*people).SetAsString("changed");
  EXPECT_TRUE(people->Modified());
  people->Cancel();
  EXPECT_TRUE(Photo(*people).IsNull());
}

TEST(BlobField, ReadOnlyDataSetsAndBrowsingRefuseWrites) {
  auto people = MakePeople();
  AddPeople(*people, 1);
  TMemoryStream source(std::string("x"));
  // The dataset is browsing, not editing, so the load is refused even before ReadOnly is set.
  EXPECT_THROW(Photo(*people).LoadFromStream(source), EDatabaseError);
  people->ReadOnly = true;
  EXPECT_THROW(Photo(*people).LoadFromStream(source), EDatabaseError);
  // Both refused loads left the value NULL, which reads as an empty string.
  EXPECT_EQ(Photo(*people).AsString(), "");
  try {
    Photo(*people).AsInteger();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Cannot access field 'Photo' as type Integer");
  }
}

TEST(BlobField, MemoKindsReadAsText) {
  MemoryDataSet notes({{"Text", ftMemo}, {"Rich", ftFmtMemo}, {"Picture", ftGraphic}});
  notes.Open();
  notes.Append();
  // Each field gets its own text, so a mix-up between fields would show in the checks below.
  for (int i = 0; i < notes.FieldCount(); ++i)
    notes.Fields(i).SetAsString("value " + std::to_string(i));
  notes.Post();
  const TFieldType types[] = {ftMemo, ftFmtMemo, ftGraphic};
  for (int i = 0; i < notes.FieldCount(); ++i) {
    EXPECT_EQ(notes.Fields(i).AsString(), "value " + std::to_string(i));
    EXPECT_EQ(notes.Fields(i).DataType(), types[i]);
    EXPECT_TRUE(dynamic_cast<TBlobField*>(&notes.Fields(i)));
  }
}

}  // namespace
}  // namespace quillo::test
