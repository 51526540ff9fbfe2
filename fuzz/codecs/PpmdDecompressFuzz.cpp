// Any bytes through mode-2/3 decompression with any expected size up to
// 1 MiB: the result is a clean failure or a buffer whose length is the
// reported size, never longer than expected.
// Input: a uint32 little-endian word (low 20 bits the expected size, top bit
// mode 3 instead of 2), then the compressed data.

#include <cstdint>
#include <string>

#include "base/LittleEndian.h"
#include "codecs/Compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  if (size < 4) return 0;
  const uint32_t word = LoadLE<uint32_t>(data);
  const int64_t asked = word & 0xFFFFF;
  const uint8_t mode = (word >> 31) ? clMax : clDefault;
  int64_t expected = asked;
  std::string out;
  const bool ok = koDecompressBuffer(data + 4, size - 4, out, mode, expected);
  if (expected != static_cast<int64_t>(out.size()) || expected > asked) __builtin_trap();
  if (ok != (expected >= 1)) __builtin_trap();
  return 0;
}
