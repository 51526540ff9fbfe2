#pragma once
// The growable arrays of the table storage. Every one keeps Count and
// Capacity and resizes by one rule (TArraySizing):
//   - Count 0 frees everything and, for arrays that have them, puts the steps
//     back to their reset values;
//   - a Count above Capacity doubles GrowStep (capped at MaxStep), then
//     Capacity = max(Count, Capacity + GrowStep);
//   - a smaller Count shrinks Capacity to it only when Capacity - Count
//     exceeds ShrinkStep, and then doubles ShrinkStep (capped at MaxStep).
// Not thread-safe: the owning table's lock guards them.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quillo {

struct TArraySteps {
  int32_t Grow;
  int32_t Shrink;
  int32_t Max;
};

class TArraySizing {
 public:
  // Without reset steps, emptying the array leaves the steps as they are.
  explicit TArraySizing(TArraySteps initial, std::optional<TArraySteps> afterReset = std::nullopt)
      : steps_(initial), afterReset_(afterReset) {}

  // Applies the rule for a new Count (not negative) and returns the new Capacity.
  int32_t Resize(int32_t capacity, int32_t count, int32_t newCount);

  int32_t GrowStep() const { return steps_.Grow; }
  int32_t ShrinkStep() const { return steps_.Shrink; }
  int32_t MaxStep() const { return steps_.Max; }

 private:
  TArraySteps steps_;
  std::optional<TArraySteps> afterReset_;
};

// Raises when a count is negative or an index is outside 0 .. limit - 1.
void CheckArrayCount(const char* where, int64_t count);
void CheckArrayIndex(const char* where, int64_t index, int64_t limit);

// Items kept by the rule above. Items past Count are default values; items
// dropped by a smaller Count are released at once.
template <class T>
class TEngineArray {
 public:
  explicit TEngineArray(TArraySizing sizing) : sizing_(sizing) {}

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return static_cast<int32_t>(items_.size()); }
  const TArraySizing& Sizing() const { return sizing_; }

  void SetCount(int32_t newCount) {
    CheckArrayCount("SetCount", newCount);
    for (int32_t i = newCount; i < count_; ++i) items_[i] = T{};
    const int32_t capacity = sizing_.Resize(Capacity(), count_, newCount);
    if (capacity != Capacity()) Reallocate(capacity, std::min(count_, newCount));
    count_ = newCount;
  }

  T& operator[](int32_t index) { return items_[index]; }
  const T& operator[](int32_t index) const { return items_[index]; }
  T* Data() { return items_.data(); }
  const T* Data() const { return items_.data(); }

  // Appends an item and returns its index.
  int32_t Append(T item) {
    SetCount(count_ + 1);
    items_[count_ - 1] = std::move(item);
    return count_ - 1;
  }

 private:
  // Storage of exactly this many items, keeping the first kept ones.
  void Reallocate(int32_t capacity, int32_t kept) {
    std::vector<T> fresh;
    fresh.reserve(static_cast<size_t>(capacity));
    for (int32_t i = 0; i < kept; ++i) fresh.push_back(std::move(items_[i]));
    fresh.resize(static_cast<size_t>(capacity));
    items_.swap(fresh);
  }

  TArraySizing sizing_;
  std::vector<T> items_;
  int32_t count_ = 0;
};

// A list of int32 values.
class IntArray {
 public:
  IntArray(int32_t growStep, int32_t shrinkStep, int32_t maxStep)
      : items_(TArraySizing({growStep, shrinkStep, maxStep})) {}

  int32_t Count() const { return items_.Count(); }
  int32_t Capacity() const { return items_.Capacity(); }
  const TArraySizing& Sizing() const { return items_.Sizing(); }
  void SetCount(int32_t count) { items_.SetCount(count); }

  int32_t Get(int32_t index) const;
  void Set(int32_t index, int32_t value);
  int32_t operator[](int32_t index) const { return Get(index); }
  const int32_t* Data() const { return items_.Data(); }

  void Append(int32_t value) { items_.Append(value); }
  // Later items move up by one.
  void Insert(int32_t index, int32_t value);
  // Later items move down by one.
  void Delete(int32_t index);
  // Moves one item; the items between shift by one to fill its place.
  void Move(int32_t from, int32_t to);
  // Copies count items from index on into dest.
  void CopyTo(int32_t index, int32_t count, int32_t* dest) const;

 private:
  TEngineArray<int32_t> items_;
};

// Keys kept in ascending order with a value beside each.
class SortedIntArray {
 public:
  SortedIntArray() : keys_(1000, 1000, 10000), values_(1000, 1000, 10000) {}

  int32_t Count() const { return keys_.Count(); }
  int32_t Capacity() const { return keys_.Capacity(); }
  int32_t KeyAt(int32_t index) const { return keys_[index]; }
  int32_t ValueAt(int32_t index) const { return values_[index]; }

  // The index of key, or -1.
  int32_t Find(int32_t key) const;
  // The value of key, or -1.
  int32_t Get(int32_t key) const;
  // Inserts where the search for key lands; with a single entry the new one
  // goes after it unless its key is smaller.
  void Add(int32_t key, int32_t value);
  // Removes key; a single entry is removed whatever its key.
  void Delete(int32_t key);
  void Clear();

 private:
  // The index of key when present, else the index of the first larger key.
  int32_t Search(int32_t key) const;

  IntArray keys_;
  IntArray values_;
};

}  // namespace quillo
