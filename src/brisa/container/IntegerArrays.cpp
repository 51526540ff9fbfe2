/*
 * Implements the changing operations of the two growable arrays: index-checked insert, delete,
 * move and resize on the integer array, and keyed find, insert and delete on the sorted pointer
 * array. Every operation that can add elements first asks the shared TGrowthStep to reserve
 * capacity and only then calls the vector operation, so that policy, not the vector's own, decides
 * how far storage grows. The sorted array finds every position through one binary search
 * (LowerBound), which keeps keys ordered and never stores a key twice.
 */
#include "brisa/container/IntegerArrays.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/Exception.h"

namespace quillo {

namespace {

// The limit is inclusive. Insert passes the size, so the end position is allowed, while Delete and
// Move pass size - 1. With 3 items, Insert takes 0..3 and Delete takes 0..2. A negative index
// raises std::out_of_range.
size_t CheckedIndex(int32_t index, size_t limit) {
  if (index < 0 || static_cast<size_t>(index) > limit)
    throw std::out_of_range("array index " + std::to_string(index) + " out of range");
  return static_cast<size_t>(index);
}

}  // namespace

void TIntegerArray::Add(int32_t value) {
  growth_.MakeRoom(items_, items_.size() + 1);
  items_.push_back(value);
}

void TIntegerArray::Insert(int32_t index, int32_t value) {
  const size_t at = CheckedIndex(index, items_.size());
  growth_.MakeRoom(items_, items_.size() + 1);
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), value);
}

void TIntegerArray::Delete(int32_t index) {
  // The empty check must come first: on an empty vector size() - 1 would wrap round to the largest
  // size_t, and any non-negative index would pass CheckedIndex.
  if (items_.empty()) throw std::out_of_range("array is empty");
  const size_t at = CheckedIndex(index, items_.size() - 1);
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(at));
}

void TIntegerArray::Move(int32_t from, int32_t to) {
  if (items_.empty()) throw std::out_of_range("array is empty");
  const size_t source = CheckedIndex(from, items_.size() - 1);
  const size_t target = CheckedIndex(to, items_.size() - 1);
  const auto begin = items_.begin();
  // Both branches rotate one element across the span. With [a,b,c,d], Move(1,3) rotates [1,4)
  // around 2, giving [a,c,d,b]. Move(3,1) rotates [1,4) around 3, giving [a,d,b,c]. When from
  // equals to, the else branch rotates an empty span, so nothing changes.
  if (source < target)
    std::rotate(begin + static_cast<ptrdiff_t>(source), begin + static_cast<ptrdiff_t>(source) + 1,
                begin + static_cast<ptrdiff_t>(target) + 1);
  else
    std::rotate(begin + static_cast<ptrdiff_t>(target), begin + static_cast<ptrdiff_t>(source),
                begin + static_cast<ptrdiff_t>(source) + 1);
}

void TIntegerArray::SetCount(int32_t count) {
  // When shrinking, MakeRoom returns at once because the capacity already covers the count, and
  // resize drops the tail.
  if (count < 0) throw std::out_of_range("negative array count");
  growth_.MakeRoom(items_, static_cast<size_t>(count));
  items_.resize(static_cast<size_t>(count), 0);
}

// The comparator sets an item's key against a bare key. This is correct only while items_ stays
// sorted by key, which Insert's placement keeps.
size_t TSortedPtrArray::LowerBound(int32_t key) const {
  return static_cast<size_t>(
      std::lower_bound(items_.begin(), items_.end(), key,
                       [](const Item& item, int32_t k) { return item.key < k; }) -
      items_.begin());
}

void* TSortedPtrArray::Find(int32_t key) const {
  const size_t at = LowerBound(key);
  return at < items_.size() && items_[at].key == key ? items_[at].pointer : nullptr;
}

void TSortedPtrArray::Insert(int32_t key, void* pointer) {
  const size_t at = LowerBound(key);
  // A duplicate key only replaces the pointer. The count does not change and no room is asked for.
  if (at < items_.size() && items_[at].key == key) {
    items_[at].pointer = pointer;
    return;
  }
  growth_.MakeRoom(items_, items_.size() + 1);
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), Item{key, pointer});
}

void TSortedPtrArray::Delete(int32_t key) {
  // Unlike TIntegerArray, failures here raise quillo's Exception, not std::out_of_range.
  if (items_.empty()) throw Exception("TSortedPtrArray.Delete - no elements in array!");
  const size_t at = LowerBound(key);
  if (at == items_.size() || items_[at].key != key)
    throw Exception("TSortedPtrArray.Delete - element not found, key = " + std::to_string(key) +
                    ", itemCount = " + std::to_string(items_.size()) + "!");
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace quillo
