#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "brisa/tables/PrefixSort.h"

namespace quillo {
namespace {

// Against a stable sort: prefixes that differ in every byte, in a few, and
// many equal ones (whose order must stay as it was).
TEST(PrefixSortTest, OrdersLikeAStableSortOfThePrefixes) {
  std::mt19937_64 random(7);
  for (const uint64_t mask : {~uint64_t{0}, uint64_t{0x00ff00000000ff00}, uint64_t{0x3}}) {
    SCOPED_TRACE(mask);
    std::vector<PrefixEntry> entries;
    for (int32_t i = 0; i < 5000; ++i) entries.push_back({random() & mask, i});
    std::vector<PrefixEntry> expected = entries;
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const PrefixEntry& a, const PrefixEntry& b) { return a.prefix < b.prefix; });
    SortByPrefix(entries);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(entries[i].prefix, expected[i].prefix) << i;
      ASSERT_EQ(entries[i].recNo, expected[i].recNo) << i;
    }
  }
}

TEST(PrefixSortTest, EmptyAndSingleEntriesStay) {
  std::vector<PrefixEntry> none;
  SortByPrefix(none);
  EXPECT_TRUE(none.empty());
  std::vector<PrefixEntry> one{{42, 3}};
  SortByPrefix(one);
  EXPECT_EQ(one[0].recNo, 3);
}

}  // namespace
}  // namespace quillo
