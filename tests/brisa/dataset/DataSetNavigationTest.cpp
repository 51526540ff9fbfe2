/*
 * Tests for TDataSet navigation on the in-memory people dataset: moving with First, Next, Prior,
 * Last, MoveBy and SetRecNo, together with the Bof and Eof flags and 1-based record numbers.
 * Further tests check scroll events, bookmarks, filtering through OnFilterRecord, Refresh, errors
 * on a closed dataset, field lookup by name, the control-disabling count, and how exceptions reach
 * the application handler. WalkForward collects names from First to Eof so that orders can be
 * compared as whole lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "People.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo::test {
namespace {

// Next on the last record only sets Eof, so afterwards the cursor stays on the last record.
std::vector<std::string> WalkForward(MemoryDataSet& people) {
  std::vector<std::string> names;
  for (people.First(); !people.Eof(); people.Next()) names.push_back(Current(people));
  return names;
}

TEST(DataSetNavigation, EmptyDataSetIsBofAndEofWhateverMoves) {
  auto people = MakePeople();
  people->Open();
  // Member-function pointers let each move run the same checks. On an empty dataset, every move
  // leaves both Bof and Eof set.
  for (auto move : {&TDataSet::First, &TDataSet::Next, &TDataSet::Last, &TDataSet::Prior}) {
    (people.get()->*move)();
    EXPECT_TRUE(people->Bof());
    EXPECT_TRUE(people->Eof());
    EXPECT_TRUE(people->IsEmpty());
  }
  EXPECT_EQ(people->RecordCount(), 0);
  EXPECT_EQ(people->RecNo(), 0);
  EXPECT_TRUE(people->FieldByName("Name").IsNull());
  EXPECT_EQ(people->FieldByName("Name").AsString(), "");
  // An empty dataset has no current record, so it gives an empty bookmark.
  EXPECT_EQ(people->GetBookmark(), "");
}

// Next past the only record sets Eof without moving, and Prior then sets Bof on the same record.
TEST(DataSetNavigation, OneRecordNextSetsEofWithoutMoving) {
  auto people = MakePeople();
  AddPeople(*people, 1);
  EXPECT_TRUE(people->Bof());
  EXPECT_FALSE(people->Eof());
  EXPECT_EQ(Current(*people), "P0");
  people->Next();
  EXPECT_TRUE(people->Eof());
  EXPECT_FALSE(people->Bof());
  EXPECT_EQ(Current(*people), "P0");
  people->Prior();
  EXPECT_TRUE(people->Bof());
  EXPECT_EQ(Current(*people), "P0");
}

TEST(DataSetNavigation, WalksForwardAndBackwardWithRecordNumbers) {
  auto people = MakePeople();
  AddPeople(*people, 4);
  EXPECT_EQ(WalkForward(*people), (std::vector<std::string>{"P0", "P1", "P2", "P3"}));
  EXPECT_EQ(Current(*people), "P3");

  std::vector<std::string> backwards;
  std::vector<int> numbers;
  for (people->Last(); !people->Bof(); people->Prior()) {
    backwards.push_back(Current(*people));
    numbers.push_back(people->RecNo());
  }
  EXPECT_EQ(backwards, (std::vector<std::string>{"P3", "P2", "P1", "P0"}));
  // Record numbers count from 1, so P3 is record 4.
  EXPECT_EQ(numbers, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(people->RecordCount(), 4);
}

TEST(DataSetNavigation, MoveByStopsAtEitherEnd) {
  auto people = MakePeople();
  AddPeople(*people, 5);
  // From P0, which is record 1, moving by 3 reaches record 4. Moving by 10 then goes only one
  // step, to P4, and sets Eof. Another step returns 0. Moving by −10 returns −4 and stops at P0
  // with Bof set.
  EXPECT_EQ(people->MoveBy(3), 3);
  EXPECT_EQ(people->RecNo(), 4);
  EXPECT_EQ(people->MoveBy(10), 1);
  EXPECT_TRUE(people->Eof());
  EXPECT_EQ(Current(*people), "P4");
  EXPECT_EQ(people->MoveBy(1), 0);
  EXPECT_EQ(people->MoveBy(-10), -4);
  EXPECT_TRUE(people->Bof());
  EXPECT_EQ(Current(*people), "P0");
}

TEST(DataSetNavigation, SetRecNoIgnoresNumbersOutOfRange) {
  auto people = MakePeople();
  AddPeople(*people, 3);
  people->SetRecNo(3);
  EXPECT_EQ(Current(*people), "P2");
  // 0, −1 and 4 are outside 1..3, and 3 is already current, so the cursor stays on P2 in every
  // case.
  for (int bad : {0, -1, 4, 3}) {
    people->SetRecNo(bad);
    EXPECT_EQ(Current(*people), "P2") << bad;
  }
}

TEST(DataSetNavigation, ScrollEventsSurroundEveryMove) {
  auto people = MakePeople();
  AddPeople(*people, 2);
  std::vector<std::string> log;
  people->BeforeScroll = [&](TDataSet& d) {
    log.push_back("before " + d.FieldByName("Name").AsString());
  };
  people->AfterScroll = [&](TDataSet& d) {
    log.push_back("after " + d.FieldByName("Name").AsString());
  };
  people->Next();
  people->Next();  // at the end: the events still come, the record stays
  // The first Next goes from P0 to P1. The second Next, at the end, still fires both events but
  // stays on P1.
  EXPECT_EQ(log, (std::vector<std::string>{"before P0", "after P1", "before P1", "after P1"}));
}

TEST(DataSetNavigation, BookmarksReturnCompareAndGoStale) {
  auto people = MakePeople();
  AddPeople(*people, 4);
  const TBookmark first = people->GetBookmark();
  people->MoveBy(2);
  const TBookmark third = people->GetBookmark();
  // A bookmark here is 4 bytes. Five bytes (“12345”) is refused with EDatabaseError.
  ASSERT_EQ(third.size(), 4u);
  people->First();
  people->GotoBookmark(third);
  EXPECT_EQ(Current(*people), "P2");
  EXPECT_FALSE(people->Bof());
  EXPECT_FALSE(people->Eof());

  EXPECT_EQ(people->CompareBookmarks(first, third), -1);
  EXPECT_EQ(people->CompareBookmarks(third, first), 1);
  EXPECT_EQ(people->CompareBookmarks(third, third), 0);
  // An empty bookmark sorts after any other, and two empty bookmarks compare equal.
  EXPECT_EQ(people->CompareBookmarks("", first), 1);
  EXPECT_EQ(people->CompareBookmarks(first, ""), -1);
  EXPECT_EQ(people->CompareBookmarks("", ""), 0);

  people->GotoBookmark("");  // nothing happens
  EXPECT_EQ(Current(*people), "P2");
  EXPECT_THROW(people->GotoBookmark("12345"), EDatabaseError);

  EXPECT_TRUE(people->BookmarkValid(third));
  people->Delete();
  // Deleting the bookmarked record makes its bookmark invalid, and going to it then throws.
  EXPECT_FALSE(people->BookmarkValid(third));
  EXPECT_FALSE(people->BookmarkValid(""));
  EXPECT_THROW(people->GotoBookmark(third), EDatabaseError);
}

TEST(DataSetNavigation, FilterRecordHidesRejectedRecords) {
  auto people = MakePeople();
  AddPeople(*people, 5);
  // The handler runs in the dsFilter state. Ages are multiples of 10, so it accepts P0, P2 and P4,
  // whose ages are multiples of 20.
  people->OnFilterRecord = [](TDataSet& d, bool& accept) {
    EXPECT_EQ(d.State(), dsFilter);
    accept = d.FieldByName("Age").AsInteger() % 20 == 0;
  };
  EXPECT_EQ(WalkForward(*people),
            (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4"}));  // not filtered yet
  // Turning the filter on moves the cursor to the first accepted record.
  people->SetFiltered(true);
  EXPECT_EQ(Current(*people), "P0");
  EXPECT_EQ(WalkForward(*people), (std::vector<std::string>{"P0", "P2", "P4"}));

  people->OnFilterRecord = [](TDataSet&, bool& accept) { accept = false; };
  people->First();
  EXPECT_TRUE(people->Eof());
  EXPECT_TRUE(people->Bof());
  EXPECT_EQ(people->RecordCount(), 5);  // the handler is asked only while fetching
}

TEST(DataSetNavigation, RefreshKeepsTheCurrentRecord) {
  auto people = MakePeople();
  AddPeople(*people, 3);
  people->Next();
  people->Refresh();
  EXPECT_EQ(Current(*people), "P1");
}

// Errors from a closed dataset are prefixed with its name. Close drops the default fields (0
// left), and Open makes them again (4).
TEST(DataSetNavigation, ClosedDataSetRefusesWorkAndNamesItself) {
  auto named = MakePeople("People");
  EXPECT_EQ(named->State(), dsInactive);
  try {
    named->RecordCount();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Cannot perform this operation on a closed dataset");
  }
  AddPeople(*named, 1);
  named->Close();
  EXPECT_FALSE(named->Active());
  EXPECT_EQ(named->FieldCount(), 0);  // default fields go with the cursor
  named->Open();
  EXPECT_EQ(named->FieldCount(), 4);
  EXPECT_EQ(Current(*named), "P0");
}

TEST(DataSetNavigation, FieldsAreFoundByNameInAnyCase) {
  auto people = MakePeople("People");
  people->Open();
  // Field names are matched regardless of case.
  EXPECT_EQ(&people->FieldByName("age"), &people->Fields(1));
  EXPECT_EQ(people->FieldByName("Born").FieldNo(), 3);
  EXPECT_EQ(people->FindField("Nope"), nullptr);
  try {
    people->FieldByName("Nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Field 'Nope' not found");
  }
  auto unnamed = MakePeople();
  unnamed->Open();
  try {
    unnamed->FieldByName("Nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Field 'Nope' not found");
  }
}

// Each DisableControls needs a matching EnableControls: after two disables and one enable,
// controls are still disabled.
TEST(DataSetNavigation, ControlsDisableAsACount) {
  auto people = MakePeople();
  people->DisableControls();
  people->DisableControls();
  people->EnableControls();
  EXPECT_TRUE(people->ControlsDisabled());
  people->EnableControls();
  people->EnableControls();
  EXPECT_FALSE(people->ControlsDisabled());
}

// With no handler set, InternalHandleException rethrows the exception in flight. Once a handler is
// set, that exception is passed to it as an exception_ptr instead.
TEST(DataSetNavigation, ExceptionsGoToTheApplicationHandler) {
  auto people = MakePeople();
  try {
    throw Exception("boom");
  } catch (...) {
    EXPECT_THROW(people->InternalHandleException(), Exception);  // no handler: raised again
  }
  std::string seen;
  TDataSet::SetApplicationExceptionHandler([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      seen = e.Message();
    }
  });
  try {
    throw Exception("boom");
  } catch (...) {
    people->InternalHandleException();
  }
  // The handler is static and captures a local, so it is cleared before the test ends.
  TDataSet::SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(seen, "boom");
}

}  // namespace
}  // namespace quillo::test
