#include "codecs/ChecksumHashes.h"

#include <bit>

#include "base/LittleEndian.h"
#include "codecs/Checksums.h"

namespace quillo {

void TChecksum::SetDigest(uint32_t value) {
  StoreLE<uint32_t>(digest_, value);
}

void THash_XOR32::Init() {
  state_ = 0;
  SetDigest(0);
}

// An odd count first folds in the word at the first two bytes and then moves
// on by one byte, so the rest is whole words. A single byte has no second
// byte to read and is folded in alone.
void THash_XOR32::Update(const void* buffer, size_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  if (count % 2 == 1) {
    state_ ^= count >= 2 ? LoadLE<uint16_t>(p) : p[0];
    ++p;
    --count;
  }
  for (; count >= 2; p += 2, count -= 2) state_ = std::rotl(state_, 5) ^ LoadLE<uint16_t>(p);
  SetDigest(state_);
}

void THash_XOR32::Finish() {
  SetDigest(state_);
}

void THash_CRC32::Init() {
  state_ = 0xFFFFFFFFu;
  SetDigest(0);
}

void THash_CRC32::Update(const void* buffer, size_t count) {
  state_ = Crc32Update(state_, buffer, count);
}

void THash_CRC32::Finish() {
  SetDigest(~state_);
}

}  // namespace quillo
