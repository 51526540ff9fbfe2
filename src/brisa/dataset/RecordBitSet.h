#pragma once
// A set of physical record numbers: one bit per record of a table, combined
// a whole word at a time.

#include <bit>
#include <cstdint>
#include <vector>

namespace quillo {

class TRecordBitSet {
 public:
  TRecordBitSet() = default;
  // count records, all in the set (full) or none.
  explicit TRecordBitSet(int32_t count, bool full = false)
      : count_(count < 0 ? 0 : count),
        words_((static_cast<size_t>(count_) + 63) / 64, full ? ~uint64_t{0} : 0) {
    ClearTail();
  }

  int32_t Count() const { return count_; }
  bool Test(int32_t record) const {
    return (words_[static_cast<size_t>(record) / 64] >> (record % 64)) & 1;
  }
  void Set(int32_t record) { words_[static_cast<size_t>(record) / 64] |= uint64_t{1} << (record % 64); }

  // The number of records in the set.
  int32_t Population() const {
    int32_t population = 0;
    for (const uint64_t word : words_) population += std::popcount(word);
    return population;
  }

  // Both sets must be over the same records.
  void And(const TRecordBitSet& other) {
    for (size_t i = 0; i < words_.size(); ++i) words_[i] &= other.words_[i];
  }
  void Or(const TRecordBitSet& other) {
    for (size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
  }
  void Not() {
    for (uint64_t& word : words_) word = ~word;
    ClearTail();
  }

  // Calls visit(record) for every record in the set, in ascending order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (size_t i = 0; i < words_.size(); ++i)
      for (uint64_t word = words_[i]; word != 0; word &= word - 1)
        visit(static_cast<int32_t>(i * 64 + static_cast<size_t>(std::countr_zero(word))));
  }

 private:
  // Bits past the last record stay clear, so Not and Population stay exact.
  void ClearTail() {
    if (count_ % 64 != 0) words_.back() &= (uint64_t{1} << (count_ % 64)) - 1;
  }

  int32_t count_ = 0;
  std::vector<uint64_t> words_;
};

}  // namespace quillo
