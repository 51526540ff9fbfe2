// AES on the processor's AES instructions, and a wide variant whose
// decryption works on 256-bit registers (VAES). Only these functions are
// compiled for those instructions (target attributes), so the program still
// runs on processors without them; each variant is offered only after asking
// the processor.

#include <cpuid.h>
#include <immintrin.h>

#include <utility>

#include "codecs/Aes.h"

namespace quillo {
namespace {

#define QUILLO_AESNI __attribute__((target("aes,sse2")))

QUILLO_AESNI inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUILLO_AESNI inline void Store(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

struct RoundKeys {
  __m128i k[kAesMaxRounds + 1];
  int rounds;
};

QUILLO_AESNI inline RoundKeys LoadKeys(const uint8_t* bytes, int rounds) {
  RoundKeys keys{};
  keys.rounds = rounds;
  for (int r = 0; r <= rounds; ++r) keys.k[r] = Load(bytes + 16 * r);
  return keys;
}

QUILLO_AESNI inline __m128i Encrypt(const RoundKeys& keys, __m128i b) {
  b = _mm_xor_si128(b, keys.k[0]);
  for (int r = 1; r < keys.rounds; ++r) b = _mm_aesenc_si128(b, keys.k[r]);
  return _mm_aesenclast_si128(b, keys.k[keys.rounds]);
}

// Decrypts sizeof...(I) blocks side by side, so that their instructions
// overlap in the pipeline.
template <size_t... I>
QUILLO_AESNI inline void DecryptGroup(const RoundKeys& keys, __m128i* b,
                                      std::index_sequence<I...>) {
  ((b[I] = _mm_xor_si128(b[I], keys.k[0])), ...);
  for (int r = 1; r < keys.rounds; ++r) ((b[I] = _mm_aesdec_si128(b[I], keys.k[r])), ...);
  ((b[I] = _mm_aesdeclast_si128(b[I], keys.k[keys.rounds])), ...);
}

QUILLO_AESNI void EncryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out) {
  Store(out, Encrypt(LoadKeys(key.encrypt, key.rounds), Load(in)));
}

QUILLO_AESNI void DecryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out) {
  __m128i b[1] = {Load(in)};
  DecryptGroup(LoadKeys(key.decrypt, key.rounds), b, std::make_index_sequence<1>());
  Store(out, b[0]);
}

QUILLO_AESNI void EncryptMode0(const AesKey& key, uint8_t* feedback, const uint8_t* in,
                               uint8_t* out, size_t blocks) {
  const RoundKeys keys = LoadKeys(key.encrypt, key.rounds);
  __m128i f = Load(feedback);
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    const __m128i q = Encrypt(keys, _mm_xor_si128(Load(in), f));
    Store(out, q);
    f = _mm_xor_si128(f, q);
  }
  Store(feedback, f);
}

// Every plain block needs only cipher blocks, so groups of them are decrypted
// together and chained afterwards. Each cipher block is read again before its
// plain block is stored, which keeps in-place use correct.
template <size_t Group>
QUILLO_AESNI inline void DecryptMode0Group(const RoundKeys& keys, __m128i& f, const uint8_t* in,
                                           uint8_t* out) {
  __m128i b[Group];
  for (size_t i = 0; i < Group; ++i) b[i] = Load(in + 16 * i);
  DecryptGroup(keys, b, std::make_index_sequence<Group>());
  for (size_t i = 0; i < Group; ++i) {
    const __m128i q = Load(in + 16 * i);
    Store(out + 16 * i, _mm_xor_si128(b[i], f));
    f = _mm_xor_si128(f, q);
  }
}

QUILLO_AESNI void DecryptMode0(const AesKey& key, uint8_t* feedback, const uint8_t* in,
                               uint8_t* out, size_t blocks) {
  constexpr size_t kGroup = 8;
  const RoundKeys keys = LoadKeys(key.decrypt, key.rounds);
  __m128i f = Load(feedback);
  for (; blocks >= kGroup; blocks -= kGroup, in += 16 * kGroup, out += 16 * kGroup)
    DecryptMode0Group<kGroup>(keys, f, in, out);
  for (; blocks > 0; --blocks, in += 16, out += 16) DecryptMode0Group<1>(keys, f, in, out);
  Store(feedback, f);
}

#define QUILLO_VAES __attribute__((target("aes,sse2,avx2,vaes")))

// The wide decryption: 256-bit registers hold two blocks each, so one
// instruction does a round of two blocks. Blocks 2j and 2j + 1 of a pair chain
// from F and F xor Q(2j).
template <size_t... I>
QUILLO_VAES inline void DecryptWideGroup(const __m256i* keys, int rounds, __m256i* b,
                                         std::index_sequence<I...>) {
  ((b[I] = _mm256_xor_si256(b[I], keys[0])), ...);
  for (int r = 1; r < rounds; ++r) ((b[I] = _mm256_aesdec_epi128(b[I], keys[r])), ...);
  ((b[I] = _mm256_aesdeclast_epi128(b[I], keys[rounds])), ...);
}

QUILLO_VAES void DecryptMode0Wide(const AesKey& key, uint8_t* feedback, const uint8_t* in,
                                  uint8_t* out, size_t blocks) {
  constexpr size_t kPairs = 8;
  __m256i keys[kAesMaxRounds + 1] = {};
  for (int r = 0; r <= key.rounds; ++r)
    keys[r] = _mm256_broadcastsi128_si256(Load(key.decrypt + 16 * r));
  __m128i f = Load(feedback);
  for (; blocks >= 2 * kPairs; blocks -= 2 * kPairs, in += 32 * kPairs, out += 32 * kPairs) {
    __m256i b[kPairs];
    for (size_t i = 0; i < kPairs; ++i)
      b[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * i));
    DecryptWideGroup(keys, key.rounds, b, std::make_index_sequence<kPairs>());
    for (size_t i = 0; i < kPairs; ++i) {
      const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * i));
      const __m128i qFirst = _mm256_castsi256_si128(q);
      const __m128i qSecond = _mm256_extracti128_si256(q, 1);
      const __m256i pairFeedback = _mm256_set_m128i(_mm_xor_si128(f, qFirst), f);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i),
                          _mm256_xor_si256(b[i], pairFeedback));
      f = _mm_xor_si128(f, _mm_xor_si128(qFirst, qSecond));
    }
  }
  Store(feedback, f);
  DecryptMode0(key, feedback, in, out, blocks);
}

#undef QUILLO_VAES
#undef QUILLO_AESNI

bool ProcessorHasAes() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_AES) && (edx & bit_SSE2);
}

// VAES and AVX2, and an operating system that saves the 256-bit registers.
bool ProcessorHasWideAes() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!ProcessorHasAes() || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return false;
  unsigned savedLow = 0, savedHigh = 0;
  __asm__ volatile("xgetbv" : "=a"(savedLow), "=d"(savedHigh) : "c"(0));
  if ((savedLow & 6) != 6) return false;  // SSE and AVX register state
  return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) && (ecx & bit_VAES);
}

}  // namespace

const AesImplementation* HardwareAes() {
  static const AesImplementation hardware{"aes-ni", EncryptBlock, DecryptBlock, EncryptMode0,
                                          DecryptMode0};
  static const bool available = ProcessorHasAes();
  return available ? &hardware : nullptr;
}

const AesImplementation* WideHardwareAes() {
  static const AesImplementation wide{"vaes", EncryptBlock, DecryptBlock, EncryptMode0,
                                      DecryptMode0Wide};
  static const bool available = ProcessorHasWideAes();
  return available ? &wide : nullptr;
}

}  // namespace quillo
