#pragma once
// Field type codes: the class library's field types, also the codes a
// table stores in its field headers.

#include <cstdint>

namespace quillo {

enum TFieldType : uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftWideString = 24,
  ftLargeint = 25,
};

// Blob fields keep their values outside the record, read and written as streams.
constexpr bool IsBlobType(uint8_t type) {
  return type >= ftBlob && type <= ftFmtMemo;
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
