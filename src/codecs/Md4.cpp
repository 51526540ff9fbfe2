/*
 * Implements MD4 on top of the shared block helpers. Update buffers bytes and runs Transform on
 * each whole 64-byte block; Finish appends 0x80, zeros and the bit length little-endian, then
 * writes the chaining words out as the digest. InitState and Transform are virtual, so the
 * RIPEMD-256 subclass reuses this buffering and padding with its own starting words and rounds.
 */
#include <bit>
#include <cstring>

#include "base/LittleEndian.h"
#include "codecs/HashBlocks.h"
#include "codecs/MessageDigests.h"

namespace quillo {

void THash_MD4::Init() {
  std::memset(buffer_, 0, sizeof buffer_);
  std::memset(digest_, 0, sizeof digest_);
  byteCount_ = 0;
  InitState();
}

void THash_MD4::InitState() {
  const uint32_t initial[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  std::memcpy(state_, initial, sizeof initial);
}

void THash_MD4::Update(const void* buffer, size_t count) {
  // The fill level is taken before the count grows: it is the number of bytes already waiting in
  // buffer_.
  const size_t filled = byteCount_ % kBlockSize;
  byteCount_ += static_cast<uint32_t>(count);
  FeedHashBlocks(buffer_, filled, static_cast<const uint8_t*>(buffer), count,
                 [this](const uint8_t* block) { Transform(block); });
}

void THash_MD4::Finish() {
  // Taken before the padding goes through Update, which advances byteCount_.
  const uint32_t bitCount = byteCount_ << 3;
  uint8_t tail[2 * kBlockSize] = {0x80};
  // For 3 bytes the padding is 53, so 3 + 53 + 8 ends one block; for 60 bytes it is 60, so 60 + 60
  // + 8 ends two.
  const size_t padding = HashPaddingLength(byteCount_);
  StoreLE<uint32_t>(tail + padding, bitCount);
  Update(tail, padding + 8);
  // DigestSize is virtual, so a 32-byte subclass writes eight state words here.
  for (int i = 0; i < DigestSize() / 4; ++i) StoreLE<uint32_t>(digest_ + 4 * i, state_[i]);
}

void THash_MD4::Transform(const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE<uint32_t>(block + 4 * i);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];

  const auto f = [](uint32_t u, uint32_t v, uint32_t w) { return (u & v) | (~u & w); };
  const auto g = [](uint32_t u, uint32_t v, uint32_t w) { return (u & v) | (u & w) | (v & w); };
  const auto h = [](uint32_t u, uint32_t v, uint32_t w) { return u ^ v ^ w; };
  // One step on the register that comes first, then the registers rotate.
  const auto step = [&](auto fn, uint32_t word, uint32_t constant, int shift) {
    const uint32_t t = std::rotl(a + fn(b, c, d) + word + constant, shift);
    // The new value becomes b while the old b, c and d move to c, d and a, so each step's target
    // is always called a.
    a = d, d = c, c = b, b = t;
  };

  static constexpr int kShift[3][4] = {{3, 7, 11, 19}, {3, 5, 9, 13}, {3, 9, 11, 15}};
  // Round two reads the words column by column of a 4 x 4 grid, round three in bit-reversed index
  // order.
  static constexpr int kOrder2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  static constexpr int kOrder3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (int i = 0; i < 16; ++i) step(f, x[i], 0, kShift[0][i % 4]);
  for (int i = 0; i < 16; ++i) step(g, x[kOrder2[i]], 0x5A827999, kShift[1][i % 4]);
  for (int i = 0; i < 16; ++i) step(h, x[kOrder3[i]], 0x6ED9EBA1, kShift[2][i % 4]);

  state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d;
}

}  // namespace quillo
