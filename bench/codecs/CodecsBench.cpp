// The codecs on 1 MiB buffers, each beside a peer measured in the same run:
// mode-0 AES-256 beside OpenSSL's AES-256-CBC (OpenSslBench.cpp, where
// OpenSSL is there), our CRC-32 beside zlib's.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

#include "BenchBuffers.h"
#include "codecs/Checksums.h"
#include "codecs/Cipher.h"
#include "codecs/Compression.h"
#include "codecs/MessageDigests.h"

namespace quillo {
namespace {

// Text-like data that compresses the way blob values do.
std::string CompressibleBytes() {
  // Seed 2 keeps this text the same on every run and apart from RandomBytes' seed-1 stream.
  std::mt19937 random(2);
  static const char* const kWords[] = {"slide ",   "caption ", "<Options ", "Font=",      "Arial ",
                                       "Size=12 ", "Color=",   "$00FF00 ",  "Time=5000 ", "/> "};
  std::string text;
  while (text.size() < kBufferSize) text += kWords[random() % 10];
  // The last word appended may run past 1 MiB; cutting back to exactly kBufferSize keeps Finish's
  // byte count true.
  text.resize(kBufferSize);
  return text;
}

// A fresh cipher per buffer, as every use in the engine does.
void Mode0Encrypt(benchmark::State& state, const AesImplementation& aes) {
  // Works in place, so each pass encrypts the last pass's output; the length, and so the work,
  // stays 1 MiB.
  std::string data = RandomBytes();
  for (auto _ : state) {
    // Built inside the loop, so setting up the cipher's key is timed on every pass.
    TCipher_Rijndael cipher("password", aes);
    cipher.EncryptBuffer(data.data(), data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  Finish(state);
}

// Decrypts random bytes in place; the output is never checked, only the time taken.
void Mode0Decrypt(benchmark::State& state, const AesImplementation& aes) {
  std::string data = RandomBytes();
  for (auto _ : state) {
    TCipher_Rijndael cipher("password", aes);
    cipher.DecryptBuffer(data.data(), data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  Finish(state);
}

// The four mode-0 rows share two loops and differ only in the AES implementation passed, BestAes()
// or PortableAes().
void BM_Mode0Encrypt(benchmark::State& state) {
  Mode0Encrypt(state, BestAes());
}
void BM_Mode0Decrypt(benchmark::State& state) {
  Mode0Decrypt(state, BestAes());
}
void BM_Mode0EncryptPortable(benchmark::State& state) {
  Mode0Encrypt(state, PortableAes());
}
void BM_Mode0DecryptPortable(benchmark::State& state) {
  Mode0Decrypt(state, PortableAes());
}
void BM_Crc32(benchmark::State& state) {
  const std::string data = RandomBytes();
  for (auto _ : state) benchmark::DoNotOptimize(Crc32(data.data(), data.size()));
  Finish(state);
}

// zlib's crc32 seeded with 0 over the same buffer; 1 MiB fits in uInt.
void BM_ZlibCrc32(benchmark::State& state) {
  const std::string data = RandomBytes();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  Finish(state);
}

void BM_RipeMD256(benchmark::State& state) {
  const std::string data = RandomBytes();
  // One hash object serves all passes; Init resets it at the start of each.
  THash_RipeMD256 hash;
  for (auto _ : state) {
    hash.Init();
    hash.Update(data.data(), data.size());
    hash.Finish();
    benchmark::DoNotOptimize(hash.Digest());
  }
  Finish(state);
}

void BM_Mode1Compress(benchmark::State& state) {
  const std::string data = CompressibleBytes();
  std::string out;
  // out is reused across passes; the returned result goes to DoNotOptimize so the call is kept.
  for (auto _ : state)
    benchmark::DoNotOptimize(koCompressBuffer(data.data(), data.size(), out, clFastest));
  Finish(state);
}

void BM_Mode1Decompress(benchmark::State& state) {
  const std::string data = CompressibleBytes();
  std::string packed, out;
  // Packed once, outside the timed loop, so only decompression is measured.
  koCompressBuffer(data.data(), data.size(), packed, clFastest);
  for (auto _ : state) {
    int64_t size = kBufferSize;
    benchmark::DoNotOptimize(
        koDecompressBuffer(packed.data(), packed.size(), out, clFastest, size));
  }
  Finish(state);
}

// Registration order sets the order of the rows in the report.
BENCHMARK(BM_Mode0Encrypt);
BENCHMARK(BM_Mode0Decrypt);
BENCHMARK(BM_Mode0EncryptPortable);
BENCHMARK(BM_Mode0DecryptPortable);
BENCHMARK(BM_Crc32);
BENCHMARK(BM_ZlibCrc32);
BENCHMARK(BM_RipeMD256);
BENCHMARK(BM_Mode1Compress);
BENCHMARK(BM_Mode1Decompress);

}  // namespace
}  // namespace quillo
