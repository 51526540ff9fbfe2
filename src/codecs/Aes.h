#pragma once
// The AES block cipher (FIPS-197) for 128-, 192- and 256-bit keys, in
// implementations that give identical bytes: a portable one on 32-bit words
// with lookup tables, and ones on the processor's AES instructions, chosen at
// run time when the processor has them. Keys are immutable after expansion
// and may be shared between threads.

#include <cstddef>
#include <cstdint>

namespace quillo {

constexpr size_t kAesBlockSize = 16;
constexpr int kAesMaxRounds = 14;

// Expanded round keys as bytes in cipher order: `encrypt` for the forward
// cipher, `decrypt` for the equivalent inverse cipher (round keys in reverse,
// the inner ones passed through InvMixColumns). 480 bytes for the two.
struct AesKey {
  int rounds = 0;
  alignas(16) uint8_t encrypt[(kAesMaxRounds + 1) * kAesBlockSize] = {};
  alignas(16) uint8_t decrypt[(kAesMaxRounds + 1) * kAesBlockSize] = {};
};

// Expands a key of 16, 24 or 32 bytes (10, 12 or 14 rounds).
void ExpandAesKey(const uint8_t* key, size_t size, AesKey& out);

// One AES implementation. Besides single blocks it runs chaining mode 0 over
// whole blocks, with the feedback register F carried in and out:
//   encrypt: Q = E(P xor F), F := Q xor F;   decrypt: P = D(Q) xor F, F := Q xor F
// Input and output are the same memory or do not overlap.
struct AesImplementation {
  const char* name;
  void (*encryptBlock)(const AesKey& key, const uint8_t* in, uint8_t* out);
  void (*decryptBlock)(const AesKey& key, const uint8_t* in, uint8_t* out);
  void (*encryptMode0)(const AesKey& key, uint8_t* feedback, const uint8_t* in, uint8_t* out,
                       size_t blocks);
  void (*decryptMode0)(const AesKey& key, uint8_t* feedback, const uint8_t* in, uint8_t* out,
                       size_t blocks);
};

const AesImplementation& PortableAes();
// The AES-instruction implementation, or null when the processor lacks them.
const AesImplementation* HardwareAes();
// As HardwareAes, but decrypting two blocks per instruction on 256-bit
// registers (VAES); null when the processor or the system lacks them.
const AesImplementation* WideHardwareAes();
// The widest hardware implementation available, else the portable one.
const AesImplementation& BestAes();

}  // namespace quillo
