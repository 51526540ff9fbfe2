#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestTable.h"
#include "base/Exception.h"
#include "brisa/tables/BufferLog.h"
#include "brisa/tables/EngineArrays.h"

namespace quillo {
namespace {

using testing::FakeSystem;
using testing::TestTable;

// One step of a capacity walk: set Count, then expect Capacity and steps.
struct Step {
  int32_t count;
  int32_t capacity;
  int32_t grow;
  int32_t shrink;
};

void Walk(const std::function<void(int32_t)>& setCount, const std::function<int32_t()>& capacity,
          const std::function<const TArraySizing&()>& sizing, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.count);
    setCount(s.count);
    EXPECT_EQ(capacity(), s.capacity);
    EXPECT_EQ(sizing().GrowStep(), s.grow);
    EXPECT_EQ(sizing().ShrinkStep(), s.shrink);
  }
}

// Growth doubles the grow step first (up to 10000), then adds it; a shrink
// needs more than the shrink step of slack and doubles it; emptying keeps
// the steps of an int array.
TEST(EngineArraysTest, IntArrayCapacityFollowsTheSteps) {
  IntArray a(1000, 1000, 10000);
  Walk([&](int32_t n) { a.SetCount(n); }, [&] { return a.Capacity(); },
       [&]() -> const TArraySizing& { return a.Sizing(); },
       {{1, 2000, 2000, 1000},
        {2000, 2000, 2000, 1000},
        {2001, 6000, 4000, 1000},
        {6001, 14000, 8000, 1000},
        {14001, 24000, 10000, 1000},
        {30000, 34000, 10000, 1000},
        {33000, 34000, 10000, 1000},  // slack 1000: not more than 1000
        {32999, 32999, 10000, 2000},  // slack 1001: shrink, step doubles
        {31000, 32999, 10000, 2000},  // slack 1999
        {30998, 30998, 10000, 4000},
        {0, 0, 10000, 4000},  // freed, steps unchanged
        {1, 10000, 10000, 4000},
        {50000, 50000, 10000, 4000}});  // a jump larger than the step
}

// Emptying the log arrays puts their steps back to the reset values.
TEST(EngineArraysTest, LogArraysResetTheirSteps) {
  BuffersArray buffers;
  buffers.Add({1, 2, 3});
  EXPECT_EQ(buffers.Capacity(), 2000);
  EXPECT_EQ(buffers.Sizing().GrowStep(), 2000);
  EXPECT_EQ(buffers.Sizing().ShrinkStep(), 100);
  EXPECT_EQ(buffers.TotalLength(), 3);
  buffers.Clear();
  EXPECT_EQ(buffers.Capacity(), 0);
  EXPECT_EQ(buffers.TotalLength(), 0);
  EXPECT_EQ(buffers.Sizing().GrowStep(), 10);
  EXPECT_EQ(buffers.Sizing().ShrinkStep(), 10);
  buffers.Add({4});
  EXPECT_EQ(buffers.Capacity(), 20);

  TestTable table(1);
  FakeSystem system;
  BufferLogArray log(table.state, system.Status());
  log.LogRecordImage(0, table.StoredRecord(0));
  EXPECT_EQ(log.Capacity(), 2000);
  log.FlushBuffers();
  EXPECT_EQ(log.Capacity(), 0);
  EXPECT_EQ(log.Sizing().GrowStep(), 100);
  EXPECT_EQ(log.Sizing().ShrinkStep(), 100);
  log.LogRecordImage(0, table.StoredRecord(0));
  EXPECT_EQ(log.Capacity(), 200);
}

std::vector<int32_t> Items(const IntArray& a) {
  std::vector<int32_t> items(a.Count());
  a.CopyTo(0, a.Count(), items.data());
  return items;
}

TEST(EngineArraysTest, IntArrayEditsKeepOrder) {
  IntArray a(1000, 1000, 10000);
  for (int32_t v : {10, 20, 30, 40, 50}) a.Append(v);
  a.Insert(0, 5);
  a.Insert(6, 60);
  a.Insert(3, 25);
  EXPECT_EQ(Items(a), (std::vector<int32_t>{5, 10, 20, 25, 30, 40, 50, 60}));
  a.Delete(0);
  a.Delete(6);
  EXPECT_EQ(Items(a), (std::vector<int32_t>{10, 20, 25, 30, 40, 50}));
  a.Move(1, 4);  // up: the items between shift down
  EXPECT_EQ(Items(a), (std::vector<int32_t>{10, 25, 30, 40, 20, 50}));
  a.Move(5, 0);  // down: the items between shift up
  EXPECT_EQ(Items(a), (std::vector<int32_t>{50, 10, 25, 30, 40, 20}));
  int32_t run[2];
  a.CopyTo(2, 2, run);
  EXPECT_EQ(run[0], 25);
  EXPECT_EQ(run[1], 30);

  EXPECT_THROW(a.Get(6), Exception);
  EXPECT_THROW(a.Insert(8, 1), Exception);
  EXPECT_THROW(a.Delete(-1), Exception);
  EXPECT_THROW(a.CopyTo(5, 2, run), Exception);
  EXPECT_THROW(a.SetCount(-1), Exception);
}

TEST(EngineArraysTest, SortedArrayKeepsKeysAscending) {
  SortedIntArray map;
  for (auto [key, value] : {std::pair{50, 0}, {30, 1}, {90, 2}, {70, 3}, {10, 4}})
    map.Add(key, value);
  ASSERT_EQ(map.Count(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(map.KeyAt(i), 10 + 20 * i);
  EXPECT_EQ(map.Find(70), 3);
  EXPECT_EQ(map.Find(60), -1);
  EXPECT_EQ(map.Find(100), -1);
  EXPECT_EQ(map.Get(90), 2);
  EXPECT_EQ(map.Get(5), -1);
  map.Delete(30);
  EXPECT_EQ(map.Find(50), 1);
  try {
    map.Delete(40);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "TkoSortedIntArray.Delete - element not found, key = 40, itemCount = 4!");
  }
}

TEST(EngineArraysTest, SortedArraySingleEntryRules) {
  SortedIntArray map;
  try {
    map.Delete(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TkoSortedIntArray.Delete - no elements in array!");
  }
  // An equal key goes after the single entry, a smaller one before it.
  map.Add(5, 100);
  map.Add(5, 200);
  EXPECT_EQ(map.ValueAt(0), 100);
  EXPECT_EQ(map.ValueAt(1), 200);
  map.Delete(5);
  map.Add(3, 300);
  EXPECT_EQ(map.KeyAt(0), 3);
  EXPECT_EQ(map.KeyAt(1), 5);
  // A single entry goes whatever key is asked.
  map.Delete(3);
  map.Delete(77);
  EXPECT_EQ(map.Count(), 0);
}

}  // namespace
}  // namespace quillo
