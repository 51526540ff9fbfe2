// AES on the processor's AES instructions. Only these functions are compiled
// for them (target attributes), so the program still runs on processors
// without them; HardwareAes() offers them only after asking the processor.

#include <cpuid.h>
#include <immintrin.h>

#include <utility>

#include "codecs/Aes.h"

namespace quillo {
namespace {

#define QUILLO_AESNI __attribute__((target("aes,sse2")))

QUILLO_AESNI __m128i RoundKey(const uint8_t* bytes, int round) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * round));
}

QUILLO_AESNI void EncryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out) {
  __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                            RoundKey(key.encrypt, 0));
  for (int r = 1; r < key.rounds; ++r) b = _mm_aesenc_si128(b, RoundKey(key.encrypt, r));
  b = _mm_aesenclast_si128(b, RoundKey(key.encrypt, key.rounds));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), b);
}

// Decrypts sizeof...(I) blocks side by side, so their instructions overlap in
// the pipeline.
template <size_t... I>
QUILLO_AESNI inline void DecryptGroup(const __m128i* roundKeys, int rounds, const uint8_t* in,
                                      uint8_t* out, std::index_sequence<I...>) {
  __m128i b[sizeof...(I)] = {_mm_xor_si128(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * I)), roundKeys[0])...};
  for (int r = 1; r < rounds; ++r) ((b[I] = _mm_aesdec_si128(b[I], roundKeys[r])), ...);
  ((b[I] = _mm_aesdeclast_si128(b[I], roundKeys[rounds])), ...);
  (_mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * I), b[I]), ...);
}

QUILLO_AESNI void DecryptBlocks(const AesKey& key, const uint8_t* in, uint8_t* out, size_t blocks) {
  constexpr size_t kGroup = 8;
  __m128i roundKeys[kAesMaxRounds + 1] = {};
  for (int r = 0; r <= key.rounds; ++r) roundKeys[r] = RoundKey(key.decrypt, r);
  for (; blocks >= kGroup; blocks -= kGroup, in += kGroup * 16, out += kGroup * 16)
    DecryptGroup(roundKeys, key.rounds, in, out, std::make_index_sequence<kGroup>());
  for (; blocks > 0; --blocks, in += 16, out += 16)
    DecryptGroup(roundKeys, key.rounds, in, out, std::make_index_sequence<1>());
}

bool ProcessorHasAes() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_AES) && (edx & bit_SSE2);
}

}  // namespace

const AesImplementation* HardwareAes() {
  static const AesImplementation hardware{"aes-ni", EncryptBlock, DecryptBlocks};
  static const bool available = ProcessorHasAes();
  return available ? &hardware : nullptr;
}

}  // namespace quillo
