/*
 * Implements the array sizing rule, the range checks that raise on bad counts and indexes, and the
 * int32 list and sorted key/value operations. IntArray resizes its TEngineArray, then shifts items
 * with memmove. SortedIntArray keeps two IntArrays in step at the positions a lower-bound binary
 * search finds.
 */
#include "brisa/tables/EngineArrays.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Exception.h"

namespace quillo {

int32_t TArraySizing::Resize(int32_t capacity, int32_t count, int32_t newCount) {
  if (newCount == 0) {
    // Grow and Shrink go back to their reset values; Max stays.
    if (afterReset_) steps_ = {afterReset_->Grow, afterReset_->Shrink, steps_.Max};
    return 0;
  }
  if (newCount > capacity) {
    // With capacity 1000, Grow 1000 and Max 10000, a newCount of 1001 makes Grow 2000 and capacity
    // max(1001, 3000) = 3000.
    steps_.Grow = std::min(steps_.Grow * 2, steps_.Max);
    return std::max(newCount, capacity + steps_.Grow);
  }
  // With capacity 3000, count 2500 and Shrink 1000, a newCount of 1500 leaves a gap of 1500, so
  // capacity becomes 1500 and Shrink becomes 2000.
  if (newCount < count && capacity - newCount > steps_.Shrink) {
    steps_.Shrink = std::min(steps_.Shrink * 2, steps_.Max);
    return newCount;
  }
  return capacity;
}

void CheckArrayCount(const char* where, int64_t count) {
  if (count < 0 || count > INT32_MAX)
    throw Exception(std::string("Engine array ") + where + " - invalid count " +
                    std::to_string(count) + ".");
}

void CheckArrayIndex(const char* where, int64_t index, int64_t limit) {
  if (index < 0 || index >= limit)
    throw Exception(std::string("Engine array ") + where + " - index " + std::to_string(index) +
                    " out of bounds (count = " + std::to_string(limit) + ").");
}

int32_t IntArray::Get(int32_t index) const {
  CheckArrayIndex("Get", index, Count());
  return items_[index];
}

void IntArray::Set(int32_t index, int32_t value) {
  CheckArrayIndex("Set", index, Count());
  items_[index] = value;
}

void IntArray::Insert(int32_t index, int32_t value) {
  // The limit of Count + 1 lets index equal Count, which appends.
  CheckArrayIndex("Insert", index, int64_t{Count()} + 1);
  // Count grows first so the shift has room; Count() - 1 - index is then the number of items at or
  // after index before the insert.
  items_.SetCount(Count() + 1);
  int32_t* data = items_.Data();
  std::memmove(data + index + 1, data + index, sizeof(int32_t) * (Count() - 1 - index));
  data[index] = value;
}

void IntArray::Delete(int32_t index) {
  CheckArrayIndex("Delete", index, Count());
  int32_t* data = items_.Data();
  // The shift comes before shrinking, because SetCount resets the dropped last slot.
  std::memmove(data + index, data + index + 1, sizeof(int32_t) * (Count() - 1 - index));
  items_.SetCount(Count() - 1);
}

void IntArray::Move(int32_t from, int32_t to) {
  CheckArrayIndex("Move", from, Count());
  CheckArrayIndex("Move", to, Count());
  int32_t* data = items_.Data();
  // For example, from 1 to 3 turns [a,b,c,d] into [a,c,d,b].
  if (from < to)
    std::rotate(data + from, data + from + 1, data + to + 1);
  else
    std::rotate(data + to, data + from, data + from + 1);
}

void IntArray::CopyTo(int32_t index, int32_t count, int32_t* dest) const {
  CheckArrayCount("CopyTo", count);
  // A zero count returns before the index checks, so any index passes.
  if (count == 0) return;
  CheckArrayIndex("CopyTo", index, Count());
  CheckArrayIndex("CopyTo", int64_t{index} + count - 1, Count());
  std::memcpy(dest, items_.Data() + index, sizeof(int32_t) * count);
}

int32_t SortedIntArray::Search(int32_t key) const {
  const int32_t* keys = keys_.Data();
  int32_t low = 0;
  int32_t high = Count();
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (keys[middle] < key)
      low = middle + 1;
    else
      high = middle;
  }
  // Equal keys yield the first of them, so Add puts a new duplicate before the existing ones.
  return low;
}

int32_t SortedIntArray::Find(int32_t key) const {
  const int32_t index = Search(key);
  return index < Count() && keys_[index] == key ? index : -1;
}

int32_t SortedIntArray::Get(int32_t key) const {
  const int32_t index = Find(key);
  return index < 0 ? -1 : values_[index];
}

void SortedIntArray::Add(int32_t key, int32_t value) {
  // With one entry, an equal key goes after it (index 1), where Search would give 0.
  const int32_t index = Count() == 1 ? (key < keys_[0] ? 0 : 1) : Search(key);
  keys_.Insert(index, key);
  values_.Insert(index, value);
}

void SortedIntArray::Delete(int32_t key) {
  if (Count() == 0) throw Exception("TkoSortedIntArray.Delete - no elements in array!");
  // With one entry, index 0 is removed without comparing its key.
  const int32_t index = Count() == 1 ? 0 : Find(key);
  if (index < 0)
    throw Exception("TkoSortedIntArray.Delete - element not found, key = " + std::to_string(key) +
                    ", itemCount = " + std::to_string(Count()) + "!");
  keys_.Delete(index);
  values_.Delete(index);
}

void SortedIntArray::Clear() {
  keys_.SetCount(0);
  values_.SetCount(0);
}

}  // namespace quillo
