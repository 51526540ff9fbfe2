// Any bytes through mode-1 decompression with any expected size: the result
// is a clean failure or a buffer whose length is the reported size, and it
// never allocates beyond what the input can hold.
// Input: the expected size as 8 bytes little-endian, then the compressed data.

#include <cstdint>
#include <string>

#include "base/LittleEndian.h"
#include "codecs/Compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  if (size < 8) return 0;
  int64_t expected = LoadLE<int64_t>(data);
  const int64_t asked = expected;
  std::string out;
  const bool ok = koDecompressBuffer(data + 8, size - 8, out, clFastest, expected);
  if (ok != (expected >= 1) || expected != static_cast<int64_t>(out.size())) __builtin_trap();
  if (asked <= 0 && ok) __builtin_trap();
  return 0;
}
