#include "codecs/Checksums.h"

#include <array>

#include "support/LittleEndian.h"

namespace quillo {
namespace {

// Tables for CRC-32 by slices of 16 bytes: table k advances the register
// over a byte followed by k zero bytes.
constexpr size_t kSlice = 16;

constexpr std::array<std::array<uint32_t, 256>, kSlice> MakeCrc32Tables() {
  std::array<std::array<uint32_t, 256>, kSlice> tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (size_t k = 1; k < kSlice; ++k)
    for (size_t n = 0; n < 256; ++n)
      tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
  return tables;
}

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xA001u ^ (c >> 1) : c >> 1;
    table[n] = static_cast<uint16_t>(c);
  }
  return table;
}

constexpr auto kCrc32 = MakeCrc32Tables();
constexpr auto kCrc16 = MakeCrc16Table();

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (; count >= kSlice; p += kSlice, count -= kSlice) {
    const uint32_t first = crc ^ LoadLE<uint32_t>(p);
    uint32_t next = 0;
    for (size_t i = 0; i < 4; ++i) next ^= kCrc32[kSlice - 1 - i][(first >> (8 * i)) & 0xFF];
    for (size_t i = 4; i < kSlice; ++i) next ^= kCrc32[kSlice - 1 - i][p[i]];
    crc = next;
  }
  for (; count > 0; ++p, --count) crc = kCrc32[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t Crc32(const void* data, size_t count) {
  return ~Crc32Update(0xFFFFFFFFu, data, count);
}

uint16_t Crc16Arc(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i)
    crc = static_cast<uint16_t>(kCrc16[(crc ^ p[i]) & 0xFF] ^ (crc >> 8));
  return crc;
}

uint32_t Xor32Words(const void* data, size_t count) {
  // A 64-bit little-endian word is two 32-bit words, low one first, and XOR
  // does not care about order: the XOR of the 64-bit words, folded in half,
  // is the XOR of the 32-bit words. Four independent lanes over 32 bytes let
  // the loads and XORs overlap (and compilers turn them into vector code).
  const auto* p = static_cast<const uint8_t*>(data);
  const size_t words = count / 4;
  const size_t blocks = words / 8;
  uint64_t lane[4] = {};
  for (size_t b = 0; b < blocks; ++b, p += 32)
    for (size_t k = 0; k < 4; ++k) lane[k] ^= LoadLE<uint64_t>(p + 8 * k);
  const uint64_t wide = lane[0] ^ lane[1] ^ lane[2] ^ lane[3];
  uint32_t sum = static_cast<uint32_t>(wide) ^ static_cast<uint32_t>(wide >> 32);
  for (size_t i = blocks * 8; i < words; ++i, p += 4) sum ^= LoadLE<uint32_t>(p);
  return sum;
}

}  // namespace quillo
