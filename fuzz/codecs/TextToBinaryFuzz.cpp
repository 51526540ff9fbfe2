// Text of any kind through TextToBinary in every registered format: it either
// gives bytes or raises EStringFormat. Bytes it gives must convert back to
// text that reads as the same bytes.
// Input: one byte choosing the format, then the text.

#include <cstdint>
#include <string>

#include "codecs/CodecErrors.h"
#include "codecs/StringFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  static const int kFormats[] = {-1, 0, 1, 16, 1016, 4196, 21845, 22616, 7};
  if (size < 1) return 0;
  const int format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string bytes;
  try {
    bytes = TextToBinary(text, format);
  } catch (const EStringFormat&) {
    return 0;
  }
  if (TextToBinary(BinaryToText(bytes, format), format) != bytes) __builtin_trap();
  return 0;
}
