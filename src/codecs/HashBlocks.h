#pragma once
// What the MD4 family and SHA-256 share: bytes gather in a 64-byte block,
// every whole block goes to the hash's transform, and completion appends
// 0x80, zeros up to 8 bytes short of a block end, and the 8-byte length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillo {

inline constexpr size_t kHashBlockSize = 64;

// Adds count bytes to a message whose block already holds filled bytes:
// completes that block, hands every whole block to transform, and keeps
// the rest in block.
template <class Transform>
void FeedHashBlocks(uint8_t (&block)[kHashBlockSize], size_t filled, const uint8_t* data,
                    size_t count, Transform&& transform) {
  if (filled > 0) {
    const size_t take = std::min(count, kHashBlockSize - filled);
    std::memcpy(block + filled, data, take);
    data += take;
    count -= take;
    if (filled + take < kHashBlockSize) return;
    transform(block);
  }
  for (; count >= kHashBlockSize; data += kHashBlockSize, count -= kHashBlockSize) transform(data);
  if (count > 0) std::memcpy(block, data, count);
}

// Bytes of 0x80 and zeros that complete a message of byteCount bytes before
// its 8-byte length (at most two blocks in all).
constexpr size_t HashPaddingLength(uint64_t byteCount) {
  const size_t filled = byteCount % kHashBlockSize;
  return (filled < kHashBlockSize - 8 ? kHashBlockSize : 2 * kHashBlockSize) - 8 - filled;
}

}  // namespace quillo
