#pragma once
// Compression modes 2 and 3: the input cut into chunks, each stored as an
// int32 little-endian length and one PPM stream.
//   mode 2: chunks of 819200 bytes, order 5, 20 MiB of model memory
//   mode 3: chunks of 1638400 bytes, order 16, 50 MiB

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillo {

struct PpmdMode {
  size_t chunkSize;
  int order;
  int memoryMiB;
};

// The parameters of mode 2 or 3.
PpmdMode PpmdModeOf(uint8_t mode);

// Both borrow a kept model for the call (see PpmdModelPool.h).

// False when the output would pass inSize + inSize / 20 + 50 bytes, the room
// stored blob values are given.
bool PpmdCompress(const uint8_t* in, size_t inSize, std::string& out, const PpmdMode& mode);

// Decodes every record into at most expectedSize bytes; out holds what was
// produced (a stream of another variant adds nothing). Each stream names its
// own order and memory; `mode` only picks the kept model to start from.
// False when a record's length does not fit the input or the records hold
// more than expectedSize.
bool PpmdDecompress(const uint8_t* in, size_t inSize, size_t expectedSize, std::string& out,
                    const PpmdMode& mode);

}  // namespace quillo
