#pragma once
// The bytes each field type takes in a record slot, and which type codes a
// stored field header may carry.

#include <cstdint>

#include "platform/classes/FieldType.h"

namespace quillo {

// Whether a stored field header may carry this type code.
constexpr bool IsStoredFieldType(uint8_t type) {
  return (type >= ftString && type <= ftBytes) || IsBlobType(type) || type == ftWideString ||
         type == ftLargeint;
}

// Bytes a field of this type and declared size takes in a record slot; -1
// for a type a table cannot hold. (An autoinc field past the first is
// stored as an integer.) A wide string of n characters takes n UTF-16 units
// and a zero unit.
constexpr int32_t StoredFieldSize(uint8_t type, int32_t declaredSize) {
  switch (type) {
    case ftString:
      return declaredSize + 1;
    case ftWideString:
      return 2 * declaredSize + 2;
    case ftBytes:
      return declaredSize;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftLargeint:
      return 8;
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
      return 0;
    default:
      return -1;
  }
}

}  // namespace quillo
