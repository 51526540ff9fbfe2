/*
 * Implements the heap's allocator. Requests are rounded up to one of 38 unit counts, and each
 * class keeps a free list threaded through the first four bytes of its free blocks. An allocation
 * takes from its class's list, then from the gap between the upward and downward pointers, then
 * splits a larger free block, and finally releases the held-back units as largest-class blocks.
 */
#include "codecs/PpmdHeap.h"

#include <cstring>
#include <new>

namespace quillo::ppmd {
namespace {

struct SizeClasses {
  uint8_t units[kSizeClasses];  // units of each class
  uint8_t index[128];           // class of 1 to 128 units, at [units - 1]
  constexpr SizeClasses() : units(), index() {
    // The steps run 1 four times, then 2, 3 and 4: 1 to 4, then 6, 8, 10, 12, 15, 18, 21, 24, 28,
    // and from there up to 128 in steps of 4.
    for (int i = 0, n = 0; i < kSizeClasses; ++i) {
      n += i < 4 ? 1 : i < 8 ? 2 : i < 12 ? 3 : 4;
      units[i] = static_cast<uint8_t>(n);
    }
    // Maps each count to the smallest class that holds it, so 5 units go to class 4 (6 units).
    for (int u = 1, k = 0; u <= 128; ++u) {
      if (units[k] < u) ++k;
      index[u - 1] = static_cast<uint8_t>(k);
    }
  }
};
constexpr SizeClasses kClasses;
static_assert(kClasses.units[4] == 6 && kClasses.units[8] == 15 && kClasses.units[12] == 28 &&
              kClasses.units[kSizeClasses - 1] == 128);

uint32_t Bytes(uint32_t units) { return units * kUnitSize; }
// Valid only for 1 to 128 units.
int ClassOf(uint32_t units) { return kClasses.index[units - 1]; }

// Units held back at the bottom of the unit area, released as blocks of the
// largest class when the rest has run out.
constexpr uint32_t kReservedUnits = 0x4000;
constexpr uint32_t kLargestClassUnits = kClasses.units[kSizeClasses - 1];
static_assert(kReservedUnits % kLargestClassUnits == 0);

}  // namespace

bool Heap::Reserve(uint32_t bytes) {
  if (base_ && size_ == bytes) return true;
  base_.reset();
  size_ = 0;
  // Offsets must stay 32-bit: the text area and the units of 256 MiB fit.
  if (bytes < (1u << 20) || bytes > (256u << 20)) return false;
  // The model has one unit less than its memory holds.
  units_ = bytes / kUnitSize - 1;
  // One unit in front so that offset 0 stays null, then the text area.
  unitsStart_ = kUnitSize + bytes / 8 / kUnitSize * kUnitSize;
  base_.reset(new (std::nothrow) uint8_t[size_t{unitsStart_} + Bytes(units_)]);
  if (!base_) return false;
  size_ = bytes;
  return true;
}

void Heap::Reset() {
  std::memset(freeList_, 0, sizeof freeList_);
  text_ = kUnitSize;
  loUnit_ = unitsStart_ + Bytes(kReservedUnits);
  hiUnit_ = unitsStart_ + Bytes(units_);
  reserveHeld_ = true;
}

void Heap::InsertNode(uint32_t block, int index) {
  // The old list head goes into the block's first four bytes, so the list needs no memory of its
  // own.
  std::memcpy(base_.get() + block, &freeList_[index], sizeof(uint32_t));
  freeList_[index] = block;
}

void Heap::SplitBlock(uint32_t block, int oldIndex, int newIndex) {
  uint32_t rest = kClasses.units[oldIndex] - kClasses.units[newIndex];
  uint32_t p = block + Bytes(kClasses.units[newIndex]);
  int i = ClassOf(rest);
  // When the remainder is no class size, a block of the next smaller class is filed first: cutting
  // 15 units to 10 leaves 5, filed as 4 plus 1.
  if (kClasses.units[i] != rest) {
    --i;
    InsertNode(p, i);
    p += Bytes(kClasses.units[i]);
    rest -= kClasses.units[i];
  }
  InsertNode(p, ClassOf(rest));
}

uint32_t Heap::AllocUnitsRare(int index) {
  for (int i = index + 1; i < kSizeClasses; ++i) {
    if (freeList_[i]) {
      const uint32_t block = RemoveNode(i);
      SplitBlock(block, i, index);
      return block;
    }
  }
  // The reserve is released once per Reset; after that an exhausted heap returns 0.
  if (!reserveHeld_) return 0;
  reserveHeld_ = false;
  for (uint32_t block = 0; block < kReservedUnits; block += kLargestClassUnits)
    InsertNode(unitsStart_ + Bytes(block), kSizeClasses - 1);
  // Unless the largest class was asked for, the call again finds a released block and splits it.
  return freeList_[index] ? RemoveNode(index) : AllocUnitsRare(index);
}

uint32_t Heap::AllocUnits(uint32_t units) {
  const int index = ClassOf(units);
  if (freeList_[index]) return RemoveNode(index);
  const uint32_t need = Bytes(kClasses.units[index]);
  if (hiUnit_ - loUnit_ >= need) {
    const uint32_t block = loUnit_;
    loUnit_ += need;
    return block;
  }
  return AllocUnitsRare(index);
}

uint32_t Heap::ExpandUnits(uint32_t old, uint32_t oldUnits) {
  const int oldIndex = ClassOf(oldUnits);
  // A block rounded up to its class already has room for oldUnits + 1 units and grows in place.
  if (oldIndex == ClassOf(oldUnits + 1)) return old;
  const uint32_t block = AllocUnits(oldUnits + 1);
  if (block) {
    std::memcpy(base_.get() + block, base_.get() + old, Bytes(oldUnits));
    // The old block is freed only after a successful move; on failure it stays with the caller.
    InsertNode(old, oldIndex);
  }
  return block;
}

uint32_t Heap::ShrinkUnits(uint32_t old, uint32_t oldUnits, uint32_t newUnits) {
  const int oldIndex = ClassOf(oldUnits), newIndex = ClassOf(newUnits);
  if (oldIndex == newIndex) return old;
  if (freeList_[newIndex]) {
    const uint32_t block = RemoveNode(newIndex);
    std::memcpy(base_.get() + block, base_.get() + old, Bytes(newUnits));
    InsertNode(old, oldIndex);
    return block;
  }
  // With no free block of the new class, the tail of the old block is freed and the block stays
  // where it is.
  SplitBlock(old, oldIndex, newIndex);
  return old;
}

void Heap::FreeUnits(uint32_t block, uint32_t units) { InsertNode(block, ClassOf(units)); }

}  // namespace quillo::ppmd
