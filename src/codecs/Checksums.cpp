#include "codecs/Checksums.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/LittleEndian.h"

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

namespace {

uint32_t Crc32UpdateSliced(uint32_t crc, const uint8_t* p, size_t count) {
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

#if defined(__x86_64__)
// Carry-less multiplication folding (Gopal et al., "Fast CRC computation for
// generic polynomials using PCLMULQDQ", Intel 2009), for the reflected
// polynomial: four 128-bit lanes are folded forward 64 bytes at a time, then
// into one lane, then reduced to 32 bits by Barrett reduction. count is a
// multiple of 16, at least 64.
#define QUILLO_FOLDING __attribute__((target("pclmul,sse4.1")))

QUILLO_FOLDING __m128i Load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The lane moved forward by the distance k stands for, plus the next bytes.
QUILLO_FOLDING __m128i Fold(__m128i lane, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)),
      next);
}

QUILLO_FOLDING uint32_t Crc32UpdateFolded(uint32_t crc, const uint8_t* p,
                                                                     size_t count) {
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);  // x^(4*128+32), x^(4*128-32)
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);  // x^(128+32), x^(128-32)
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);              // x^64
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);  // mu, P
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  for (p += 64, count -= 64; count >= 64; p += 64, count -= 64) {
    x1 = Fold(x1, k1k2, Load(p));
    x2 = Fold(x2, k1k2, Load(p + 16));
    x3 = Fold(x3, k1k2, Load(p + 32));
    x4 = Fold(x4, k1k2, Load(p + 48));
  }
  x1 = Fold(Fold(Fold(x1, k3k4, x2), k3k4, x3), k3k4, x4);
  for (; count >= 16; p += 16, count -= 16) x1 = Fold(x1, k3k4, Load(p));
  // 128 to 64 bits, then to 32, each time with 32 zero bits appended.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                     _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  const __m128i remainder = x1;
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, remainder), 1));
}

#undef QUILLO_FOLDING

bool CanFold() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}
#endif

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
#if defined(__x86_64__)
  if (count >= 64 && CanFold()) {
    const size_t folded = count & ~size_t{15};
    crc = Crc32UpdateFolded(crc, p, folded);
    p += folded;
    count -= folded;
  }
#endif
  return Crc32UpdateSliced(crc, p, count);
}

namespace {

constexpr uint32_t kAdlerModulus = 65521;
// The most bytes summed before both sums must be reduced: with both below
// the modulus, 255 n (n + 1) / 2 + (n + 1) (65521 - 1) stays below 2^32.
constexpr size_t kAdlerRun = 5552;
constexpr size_t kAdlerChunk = 32;

#if defined(__x86_64__)
#define QUILLO_AVX2 __attribute__((target("avx2")))

QUILLO_AVX2 uint64_t LaneTotal(__m256i lanes) {
  alignas(32) uint32_t words[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(words), lanes);
  uint64_t total = 0;
  for (const uint32_t word : words) total += word;
  return total;
}

// Adds 32-byte chunks (at most a run's worth) to both sums and reduces them.
// Over a chunk, s2 gains 32 times s1 as it stood before the chunk plus each
// byte weighted by 32 down to 1; so the lanes keep the bytes' sums, the sums
// as they stood before each chunk, and the weighted sums.
QUILLO_AVX2 void AdlerChunks(uint32_t& s1, uint32_t& s2, const uint8_t* p, size_t chunks) {
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                       14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  __m256i byteSums = zero, earlierSums = zero, weighted = zero;
  for (size_t i = 0; i < chunks; ++i, p += kAdlerChunk) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    earlierSums = _mm256_add_epi32(earlierSums, byteSums);
    byteSums = _mm256_add_epi32(byteSums, _mm256_sad_epu8(bytes, zero));
    weighted = _mm256_add_epi32(weighted,
                                _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
  }
  const uint64_t sum2 = s2 + uint64_t{s1} * kAdlerChunk * chunks +
                        kAdlerChunk * LaneTotal(earlierSums) + LaneTotal(weighted);
  s1 = static_cast<uint32_t>((s1 + LaneTotal(byteSums)) % kAdlerModulus);
  s2 = static_cast<uint32_t>(sum2 % kAdlerModulus);
}

#undef QUILLO_AVX2

bool CanSumChunks() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}
#endif

}  // namespace

uint32_t Adler32Update(uint32_t adler, const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  while (count > 0) {
    size_t run = std::min(count, kAdlerRun);
#if defined(__x86_64__)
    if (run >= kAdlerChunk && CanSumChunks()) {
      const size_t chunks = run / kAdlerChunk;
      AdlerChunks(s1, s2, p, chunks);
      p += chunks * kAdlerChunk;
      count -= chunks * kAdlerChunk;
      run -= chunks * kAdlerChunk;
    }
#endif
    for (size_t i = 0; i < run; ++i) {
      s1 += p[i];
      s2 += s1;
    }
    p += run;
    count -= run;
    s1 %= kAdlerModulus;
    s2 %= kAdlerModulus;
  }
  return s2 << 16 | s1;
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
