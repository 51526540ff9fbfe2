#pragma once
// One PPM stream: the 4-byte Info word (order, memory and the variant letter)
// followed by the range coder's output for one chunk of bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/PpmdModel.h"

namespace quillo::ppmd {

constexpr uint32_t kVariantG = 'G' - 'A';

// Info = (order - 1) | (memory MiB - 1) << 4 | variant << 12.
constexpr uint32_t StreamInfo(int order, int memoryMiB) {
  return static_cast<uint32_t>(order - 1) | static_cast<uint32_t>(memoryMiB - 1) << 4 |
         kVariantG << 12;
}

// Codes `size` bytes into out; the stream's length, or 0 when it does not
// fit in `capacity` or the model memory cannot be had.
size_t EncodeStream(Model& model, int order, int memoryMiB, const uint8_t* in, size_t size,
                    uint8_t* out, size_t capacity);

// Decodes one stream of `size` bytes, appending to out but never past
// `limit` bytes. A stream of another variant, or whose model memory cannot be
// had, adds nothing. False when the stream holds more than the limit.
bool DecodeStream(Model& model, const uint8_t* in, size_t size, std::string& out, size_t limit);

}  // namespace quillo::ppmd
