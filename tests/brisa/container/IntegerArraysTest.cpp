/*
 * Checks two containers through their public calls. TIntegerArray must keep element order through
 * insert, delete, move and count changes, and raise std::out_of_range for bad indices.
 * TSortedPtrArray must keep key/pointer pairs ordered by key, hand out keys from NewKey and report
 * a failed Delete through Exception messages.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "brisa/container/IntegerArrays.h"

namespace quillo {
namespace {

std::vector<int32_t> Values(const TIntegerArray& array) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < array.Count(); ++i) values.push_back(array[i]);
  return values;
}

TEST(IntegerArrayTest, EditsKeepOrder) {
  TIntegerArray array(4);
  for (int32_t v = 0; v < 100; ++v) array.Add(v);
  array.Insert(0, -1);
  // Index 50 holds the value 49 here, because the -1 inserted at the front shifts every value one
  // place to the right.
  array.Delete(50);
  array.Move(0, 3);  // -1 moves behind 0, 1, 2
  // Index 99 is the last element (there are 100 after one insert and one delete), so the value 99
  // moves.
  array.Move(99, 1);
  std::vector<int32_t> expected = {0, 99, 1, 2, -1};
  for (int32_t v = 3; v < 99; ++v)
    if (v != 49) expected.push_back(v);
  EXPECT_EQ(Values(array), expected);
  array.SetCount(2);
  // Growing again fills the new slots with zeros, not with the values that were cut off.
  array.SetCount(4);
  EXPECT_EQ(Values(array), (std::vector<int32_t>{0, 99, 0, 0}));
  EXPECT_THROW(array.Delete(4), std::out_of_range);
  EXPECT_THROW(array.Insert(5, 1), std::out_of_range);
  TIntegerArray empty;
  EXPECT_THROW(empty.Delete(0), std::out_of_range);
}

TEST(SortedPtrArrayTest, KeepsPairsSortedByKey) {
  TSortedPtrArray array(2);
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(array.NewKey(), 1);
  EXPECT_EQ(array.NewKey(), 2);
  array.Insert(30, &c);
  array.Insert(10, &a);
  array.Insert(20, &b);
  EXPECT_EQ(array.KeyAt(0), 10);
  EXPECT_EQ(array.KeyAt(2), 30);
  EXPECT_EQ(array.Find(20), &b);
  EXPECT_EQ(array.Find(25), nullptr);
  array.Delete(20);
  EXPECT_EQ(array.Count(), 2);
  try {
    array.Delete(20);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TSortedPtrArray.Delete - element not found, key = 20, itemCount = 2!");
  }
  array.Delete(10);
  array.Delete(30);
  EXPECT_THROW(
      try { array.Delete(30); } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TSortedPtrArray.Delete - no elements in array!");
        throw;
      },
      Exception);
}

}  // namespace
}  // namespace quillo
