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

}  // namespace quillo
