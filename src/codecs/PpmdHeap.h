#pragma once
// The PPM model's memory: one block addressed by 32-bit offsets (0 is null).
// A text area at the bottom keeps the coded bytes, which the model uses for
// provisional successors. Above it lie the model's units, 12 bytes each,
// handed out through 38 size classes: the first 0x4000 units are held back
// until the rest runs out, units grow upwards above them and contexts
// downwards from the top. Only the units count against the model's memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace quillo::ppmd {

constexpr uint32_t kUnitSize = 12;
constexpr int kSizeClasses = 38;

class Heap {
 public:
  // (Re)allocates for `bytes` of model memory (1 to 256 MiB) and a text
  // area of an eighth of that; keeps the block when the size is unchanged.
  // False when the memory cannot be had.
  bool Reserve(uint32_t bytes);
  // Empties the heap: no text, no units, the held-back units held again.
  void Reset();
  // The model memory reserved; 0 before the first Reserve.
  uint32_t Size() const { return size_; }

  uint8_t* Base() const { return base_.get(); }
  template <class T>
  T* At(uint32_t offset) const {
    return reinterpret_cast<T*>(base_.get() + offset);
  }
  uint32_t OffsetOf(const void* p) const {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base_.get());
  }

  // Appends one text byte; false when the text area is full.
  bool PutText(uint8_t symbol);
  void UnputText() { --text_; }
  uint32_t TextEnd() const { return text_; }
  // Whether an offset lies in the text area (0, null, does too).
  bool IsText(uint32_t offset) const { return offset < unitsStart_; }

  // Each returns 0 when the heap is exhausted.
  uint32_t AllocContext();
  uint32_t AllocUnits(uint32_t units);
  uint32_t ExpandUnits(uint32_t old, uint32_t oldUnits);  // to oldUnits + 1
  uint32_t ShrinkUnits(uint32_t old, uint32_t oldUnits, uint32_t newUnits);
  void FreeUnits(uint32_t block, uint32_t units);

 private:
  uint32_t AllocUnitsRare(int index);
  uint32_t RemoveNode(int index);
  void InsertNode(uint32_t block, int index);
  void SplitBlock(uint32_t block, int oldIndex, int newIndex);

  std::unique_ptr<uint8_t[]> base_;
  uint32_t size_ = 0;   // the model memory asked for
  uint32_t units_ = 0;  // units it holds
  uint32_t text_ = 0, unitsStart_ = 0, loUnit_ = 0, hiUnit_ = 0;
  bool reserveHeld_ = false;
  uint32_t freeList_[kSizeClasses] = {};
};

// The hot paths, inline.

inline bool Heap::PutText(uint8_t symbol) {
  if (text_ >= unitsStart_) return false;
  base_[text_++] = symbol;
  return text_ < unitsStart_;
}

inline uint32_t Heap::RemoveNode(int index) {
  const uint32_t block = freeList_[index];
  std::memcpy(&freeList_[index], base_.get() + block, sizeof(uint32_t));
  return block;
}

inline uint32_t Heap::AllocContext() {
  if (hiUnit_ != loUnit_) return hiUnit_ -= kUnitSize;
  if (freeList_[0]) return RemoveNode(0);
  return AllocUnitsRare(0);
}

}  // namespace quillo::ppmd
