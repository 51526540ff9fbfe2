#pragma once
// The container's two small growable arrays. Both grow their storage by a
// step that doubles on every growth, up to the maximum step given at
// construction, and never by less than half of what they hold, so a long
// array (the page list of a large file) is not copied over and over.
// Not thread-safe.
//
// TIntegerArray: 32-bit integers (page lists, changed-page flags).
// TSortedPtrArray: (32-bit key, pointer) pairs kept sorted by key, with a
// counter that hands out new keys 1, 2, 3, ... The pointers are not owned.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillo {

// The storage policy both arrays share: room for one more element, growing by a doubling step.
class TGrowthStep {
 public:
  explicit TGrowthStep(size_t maxStep) : step_(1), maxStep_(maxStep < 1 ? 1 : maxStep) {}
  template <class Vector>
  void MakeRoom(Vector& items, size_t needed) {
    size_t capacity = items.capacity();
    if (capacity >= needed) return;
    while (capacity < needed) {
      capacity += capacity / 2 > step_ ? capacity / 2 : step_;
      step_ = step_ * 2 > maxStep_ ? maxStep_ : step_ * 2;
    }
    items.reserve(capacity);
  }

 private:
  size_t step_;
  size_t maxStep_;
};

class TIntegerArray {
 public:
  explicit TIntegerArray(size_t maxStep = 1024) : growth_(maxStep) {}

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t operator[](int32_t index) const { return items_.at(static_cast<size_t>(index)); }
  int32_t& operator[](int32_t index) { return items_.at(static_cast<size_t>(index)); }
  int32_t Last() const { return items_.back(); }
  std::span<const int32_t> Items() const { return items_; }

  void Add(int32_t value);
  void Insert(int32_t index, int32_t value);
  void Delete(int32_t index);
  // Moves one element from position from to position to, shifting those between.
  void Move(int32_t from, int32_t to);
  // New elements are 0.
  void SetCount(int32_t count);
  void Clear() { items_.clear(); }

 private:
  TGrowthStep growth_;
  std::vector<int32_t> items_;
};

class TSortedPtrArray {
 public:
  explicit TSortedPtrArray(size_t maxStep = 1024) : growth_(maxStep) {}

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The pointer stored under key, or nullptr.
  void* Find(int32_t key) const;
  // Adds the pair at its sorted place; a key already present gets the new pointer.
  void Insert(int32_t key, void* pointer);
  // Raises when the array is empty or the key is missing.
  void Delete(int32_t key);
  // 1 on the first call, then 2, 3, ...
  int32_t NewKey() { return ++lastKey_; }
  int32_t KeyAt(int32_t index) const { return items_.at(static_cast<size_t>(index)).key; }
  void* PointerAt(int32_t index) const { return items_.at(static_cast<size_t>(index)).pointer; }

 private:
  struct Item {
    int32_t key;
    void* pointer;
  };
  // The first position whose key is not below key.
  size_t LowerBound(int32_t key) const;

  TGrowthStep growth_;
  std::vector<Item> items_;
  int32_t lastKey_ = 0;
};

}  // namespace quillo
