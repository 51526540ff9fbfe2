/*
 * Checks how a dataset is searched, using a staff dataset of five records built by Staff(). Locate
 * and Lookup take a field list separated by semicolons and a key that is one value or an array of
 * values. Locate moves the cursor to the first match and fires the scroll events only on success.
 * Lookup returns values without moving the cursor. Key lists that do not fit the fields throw
 * EDatabaseError and leave the cursor where it was.
 */
#include <gtest/gtest.h>

#include "People.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo::test {
namespace {

// Records go in as Smith 40, Smart 31, smith 25, Jones 40, then a record with no name aged 60. The
// order matters because Locate takes the first match: for example the partial key "Sm" finds Smith
// (40) before Smart (31).
std::unique_ptr<MemoryDataSet> Staff() {
  auto staff = MakePeople("Staff");
  staff->Open();
  const std::pair<const char*, int> rows[] = {
      {"Smith", 40}, {"Smart", 31}, {"smith", 25}, {"Jones", 40}};
  for (auto [name, age] : rows) {
    staff->Append();
    staff->FieldByName("Name").SetAsString(name);
    staff->FieldByName("Age").SetAsInteger(age);
    staff->Post();
  }
  // The NULL name lets a null key (TVariant()) find this record, which is the only one aged 60.
  staff->Append();  // a record without a name
  staff->FieldByName("Age").SetAsInteger(60);
  staff->Post();
  // Every test starts on Smith (40), which the cursor checks in later tests count on.
  staff->First();
  return staff;
}

int AgeOf(MemoryDataSet& staff) {
  return staff.FieldByName("Age").AsInteger();
}

TEST(DataSetSearch, LocateMovesToTheFirstMatch) {
  auto staff = Staff();
  struct Case {
    const char* fields;
    TVariant keys;
    TLocateOptions options;
    int age;  // of the record found, 0 = none
  };
  // Each case is traced from the last record. Without loPartialKey, "Sm" must equal the whole name
  // and finds nothing, so the cursor stays at 60. "sma" needs both options to match "Smart" and
  // yield 31. The keys 31.0 and "25" still find the integer ages, so a key of another type is
  // compared as the field's type.
  const Case cases[] = {
      {"Name", "smith", 0, 25},
      {"name", "SMITH", loCaseInsensitive, 40},
      {"Name", "Sm", loPartialKey, 40},
      {"Name", "Sm", 0, 0},
      {"Name", "sma", loPartialKey | loCaseInsensitive, 31},
      {"Age", 40, 0, 40},
      {"Age", 31.0, 0, 31},
      {"Name;Age", TVariant(std::vector<TVariant>{"Jones", 40}), 0, 40},
      {"Name;Age", TVariant(std::vector<TVariant>{"Jones", 41}), 0, 0},
      {"Name", TVariant(), 0, 60},
      {"Age", "25", 0, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " " +
                 (c.keys.IsNull() || c.keys.IsArray() ? "" : c.keys.AsString()));
    // Starting on the last record (60) makes a miss visible: the cursor must still read 60
    // afterwards.
    staff->Last();
    const int before = AgeOf(*staff);
    EXPECT_EQ(staff->Locate(c.fields, c.keys, c.options), c.age != 0);
    EXPECT_EQ(AgeOf(*staff), c.age != 0 ? c.age : before);
  }
}

TEST(DataSetSearch, LocateScrollsOnceAndOnlyWhenFound) {
  auto staff = Staff();
  std::vector<std::string> log;
  // Each handler logs the name of the record that is current when it runs, so the log tells which
  // record each event saw.
  staff->BeforeScroll = [&](TDataSet& d) {
    log.push_back("before " + d.FieldByName("Name").AsString());
  };
  staff->AfterScroll = [&](TDataSet& d) {
    log.push_back("after " + d.FieldByName("Name").AsString());
  };
  // A miss fires neither scroll event.
  EXPECT_FALSE(staff->Locate("Name", "Nobody", 0));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(staff->Locate("Name", "Jones", 0));
  // One successful Locate fires BeforeScroll once, still on Smith, then AfterScroll once, on
  // Jones.
  EXPECT_EQ(log, (std::vector<std::string>{"before Smith", "after Jones"}));
  // Jones is fourth, so Next reaching the nameless record (60) shows the real cursor moved, not
  // just the field values.
  staff->Next();  // the cursor follows the record found
  EXPECT_EQ(AgeOf(*staff), 60);
}

// The filter hides both records aged 40, so Jones is not found even though it is stored.
TEST(DataSetSearch, LocateSeesOnlyRecordsTheFilterAccepts) {
  auto staff = Staff();
  staff->OnFilterRecord = [](TDataSet& d, bool& accept) {
    accept = d.FieldByName("Age").AsInteger() != 40;
  };
  staff->SetFiltered(true);
  EXPECT_FALSE(staff->Locate("Name", "Jones", 0));
  EXPECT_TRUE(staff->Locate("Age", 25, 0));
}

// After Next the cursor is on Smart (31); every Lookup below must leave it there.
TEST(DataSetSearch, LookupLeavesTheCurrentRecordAlone) {
  auto staff = Staff();
  staff->Next();
  EXPECT_EQ(staff->Lookup("Name", "Jones", "Age"), TVariant(40));
  EXPECT_EQ(AgeOf(*staff), 31);
  // A semicolon list of result fields returns an array of values in that order.
  EXPECT_EQ(staff->Lookup("Age", 25, "Name;Age"), TVariant(std::vector<TVariant>{"smith", 25}));
  EXPECT_TRUE(staff->Lookup("Name", "Nobody", "Age").IsNull());
  EXPECT_THROW(staff->Lookup("Name", "Jones", "Salary"), EDatabaseError);
  // A match whose result field is NULL returns NULL, the same as no match.
  EXPECT_TRUE(staff->Lookup("Age", 60, "Name").IsNull());  // found, but the name is NULL
  EXPECT_EQ(AgeOf(*staff), 31);
  staff->Next();
  EXPECT_EQ(AgeOf(*staff), 25);

  // On an open dataset with no records, Lookup returns NULL and the dataset stays at both Bof and
  // Eof.
  auto empty = MakePeople();
  empty->Open();
  EXPECT_TRUE(empty->Lookup("Name", "x", "Age").IsNull());
  EXPECT_TRUE(empty->Bof() && empty->Eof());
}

// Two fields with a single key is refused, and the message is prefixed with the dataset name
// "Staff".
TEST(DataSetSearch, BadKeysAreRefused) {
  auto staff = Staff();
  try {
    staff->Locate("Name;Age", "Jones", 0);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Staff: Too few key values for fields 'Name;Age'");
  }
  EXPECT_THROW(staff->Locate("Salary", 1, 0), EDatabaseError);
  // An empty field list is refused too.
  EXPECT_THROW(staff->Locate("", 1, 0), EDatabaseError);
  EXPECT_EQ(AgeOf(*staff), 40);
  staff->Next();
  EXPECT_EQ(AgeOf(*staff), 31);  // the cursor is where it was
}

// With no find expression, FindFirst fails and Found stays false. The filter text and filter
// options are returned exactly as set.
TEST(DataSetSearch, FindWithoutAFindExpressionFindsNothing) {
  auto staff = Staff();
  EXPECT_FALSE(staff->FindFirst());
  EXPECT_FALSE(staff->Found());
  staff->SetFilterText("[Name] = 'x'");
  EXPECT_EQ(staff->Filter(), "[Name] = 'x'");
  staff->SetFilterOptions(foCaseInsensitive);
  EXPECT_EQ(staff->FilterOptions(), foCaseInsensitive);
}

}  // namespace
}  // namespace quillo::test
