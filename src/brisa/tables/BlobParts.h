#pragma once
// A run of consecutive blocks of the blob data file that holds part of a
// blob value.

#include <cstdint>

namespace quillo {

struct BlobPart {
  int32_t FirstBlock = 0;
  int32_t BlockCount = 0;
};

}  // namespace quillo
