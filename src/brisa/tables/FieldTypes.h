#pragma once
// Which type codes a stored field header may carry (the bytes each takes
// in a record slot: StoredFieldSize).

#include <cstdint>

#include "base/FieldType.h"

namespace quillo {

// Whether a stored field header may carry this type code.
constexpr bool IsStoredFieldType(uint8_t type) {
  return (type >= ftString && type <= ftBytes) || IsBlobType(type) || type == ftWideString ||
         type == ftLargeint;
}

}  // namespace quillo
