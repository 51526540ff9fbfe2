#pragma once
// A run of consecutive blocks of a table's blob data file.

#include <cstdint>

namespace quillo {

struct TkoBLOBPart {
  int32_t FirstBlock = 0;
  int32_t BlockCount = 0;
};

}  // namespace quillo
