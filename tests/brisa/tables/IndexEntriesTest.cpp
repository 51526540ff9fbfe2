#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "brisa/tables/IndexEntries.h"

namespace quillo {
namespace {

constexpr size_t kChunk = IndexEntries::kMaxChunk;

// The entries read three ways: by position, by iteration and copied out.
void ExpectSame(const IndexEntries& entries, const std::vector<int32_t>& want) {
  ASSERT_EQ(entries.size(), want.size());
  EXPECT_EQ(entries.empty(), want.empty());
  EXPECT_EQ(entries.to_vector(), want);
  EXPECT_EQ(std::vector<int32_t>(entries.begin(), entries.end()), want);
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(entries[i], want[i]) << "position " << i;
}

std::vector<int32_t> Counting(size_t count, int32_t from = 0) {
  std::vector<int32_t> values(count);
  for (size_t i = 0; i < count; ++i) values[i] = from + static_cast<int32_t>(i);
  return values;
}

// Random inserts, erases, sets and reads against a plain vector: the list
// grows to several chunks and shrinks to nothing twice, splitting and
// merging chunks on the way; reads in between leave the remembered chunk
// somewhere else than the next change.
TEST(IndexEntriesTest, FollowsAVectorThroughRandomChanges) {
  std::mt19937 random(20240611);
  const auto below = [&](size_t limit) {
    return std::uniform_int_distribution<size_t>(0, limit - 1)(random);
  };
  for (const size_t start : {size_t{0}, 3 * kChunk + 17}) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::vector<int32_t> want = Counting(start, 1000000);
    IndexEntries entries;
    entries = want;
    int32_t next = 0;
    for (const size_t target : {6 * kChunk, size_t{0}, 4 * kChunk, size_t{0}}) {
      while (want.size() != target) {
        const bool growing = want.size() < target;
        const size_t roll = below(100);
        if (roll < 20 && !want.empty()) {
          const size_t at = below(want.size());
          want[at] = -next;
          entries.set(at, -next);
          ++next;
        } else if ((roll < 80) == growing) {
          const size_t at = below(want.size() + 1);
          want.insert(want.begin() + static_cast<ptrdiff_t>(at), next);
          entries.insert(at, next);
          ++next;
        } else if (!want.empty()) {
          const size_t at = below(want.size());
          want.erase(want.begin() + static_cast<ptrdiff_t>(at));
          entries.erase(at);
        }
        if (!want.empty()) {
          const size_t at = below(want.size());
          ASSERT_EQ(entries[at], want[at]) << "position " << at << " of " << want.size();
          ASSERT_EQ(*entries.begin_at(at), want[at]);
        }
        if (next % 997 == 0) ExpectSame(entries, want);
      }
      ExpectSame(entries, want);
    }
  }
}

// Appends fill chunks before starting a new one; inserts in front, at the
// end and just before a chunk boundary, then erases from both ends to
// nothing, after which the list is as good as new.
TEST(IndexEntriesTest, FillsAndEmptiesAtTheEnds) {
  IndexEntries entries;
  std::vector<int32_t> want;
  ExpectSame(entries, want);
  EXPECT_TRUE(entries.begin() == entries.end());
  EXPECT_TRUE(entries.begin_at(0) == entries.end());

  for (int32_t value = 0; value < static_cast<int32_t>(2 * kChunk); ++value) {
    entries.push_back(value);
    want.push_back(value);
  }
  ExpectSame(entries, want);
  const struct {
    size_t at;
    int32_t value;
  } inserts[] = {{2 * kChunk, -1}, {0, -2}, {0, -3}, {kChunk, -4}, {kChunk + 1, -5}, {1, -6}};
  for (const auto& insert : inserts) {
    SCOPED_TRACE(insert.at);
    entries.insert(insert.at, insert.value);
    want.insert(want.begin() + static_cast<ptrdiff_t>(insert.at), insert.value);
    ExpectSame(entries, want);
  }
  EXPECT_EQ(std::vector<int32_t>(entries.begin_at(kChunk - 1), entries.begin_at(kChunk + 3)),
            std::vector<int32_t>(want.begin() + kChunk - 1, want.begin() + kChunk + 3));
  EXPECT_TRUE(entries.begin_at(want.size()) == entries.end());

  for (bool front = true; !want.empty(); front = !front) {
    const size_t at = front ? 0 : want.size() - 1;
    entries.erase(at);
    want.erase(want.begin() + static_cast<ptrdiff_t>(at));
    ASSERT_EQ(entries.size(), want.size());
    if (!want.empty()) {
      ASSERT_EQ(entries[want.size() / 2], want[want.size() / 2]);
    }
  }
  ExpectSame(entries, want);
  EXPECT_TRUE(entries.begin() == entries.end());
  entries.insert(0, 7);
  entries.insert(0, 6);
  entries.insert(2, 8);
  ExpectSame(entries, {6, 7, 8});
}

// Erasing from one end of full chunks leaves a short chunk beside a full
// one, which the two share out evenly.
TEST(IndexEntriesTest, ErasesFromEitherEndOfFullChunks) {
  for (const bool front : {true, false}) {
    SCOPED_TRACE(front ? "front" : "back");
    std::vector<int32_t> want = Counting(3 * kChunk);
    IndexEntries entries;
    entries = want;
    while (!want.empty()) {
      const size_t at = front ? 0 : want.size() - 1;
      entries.erase(at);
      want.erase(want.begin() + static_cast<ptrdiff_t>(at));
      if (want.size() % 100 == 0) ExpectSame(entries, want);
      if (!want.empty()) {
        ASSERT_EQ(entries[want.size() / 3], want[want.size() / 3]);
      }
    }
    ExpectSame(entries, want);
  }
}

// Assigning replaces whatever was there, at sizes around one chunk; the
// result takes changes everywhere.
TEST(IndexEntriesTest, AssignsFromAVector) {
  for (const size_t size : {size_t{0}, size_t{1}, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk}) {
    SCOPED_TRACE(size);
    IndexEntries entries;
    entries = Counting(5, 100);
    std::vector<int32_t> want = Counting(size);
    entries = want;
    ExpectSame(entries, want);
    entries.insert(size, -1);
    entries.insert(size / 2, -2);
    entries.insert(0, -3);
    want.insert(want.end(), -1);
    want.insert(want.begin() + static_cast<ptrdiff_t>(size / 2), -2);
    want.insert(want.begin(), -3);
    ExpectSame(entries, want);
    entries.clear();
    ExpectSame(entries, {});
    entries.push_back(4);
    ExpectSame(entries, {4});
  }
}

}  // namespace
}  // namespace quillo
