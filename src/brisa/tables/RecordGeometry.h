#pragma once
// Where things lie in a record slot: the field values at their offsets
// (DataSize bytes), then the int32 autoinc value, the null bitmap, the
// 13-byte record CRC and reserved bytes up to RecordSize.

#include <cstdint>
#include <vector>

#include "brisa/tables/TableHeaders.h"

namespace quillo {

struct TRecordGeometry {
  std::vector<int32_t> FieldOffsets;  // per field header, in file order
  uint16_t DataSize = 0;
  int32_t NullBitmapSize = 0;
  int32_t RecordSize = 0;
  uint16_t BufferSize = 0;  // one record's working buffer: RecordSize + 8

  int32_t AutoIncOffset() const { return DataSize; }
  int32_t NullBitmapOffset() const { return DataSize + 4; }
  int32_t CrcOffset() const { return DataSize + 4 + NullBitmapSize; }
};

inline constexpr int32_t kRecordCrcSize = 13;

// The geometry of records with these fields in a table of this version.
// Field sizes must not be negative (check before calling).
TRecordGeometry ComputeRecordGeometry(const std::vector<TFieldHeader>& fields, double version);

// True when the fields' sizes make records that the engine can hold: no
// negative size, and every value inside DataSize with the whole working
// buffer below 64 KiB (so the 16-bit sizes do not wrap).
bool IsSoundRecordLayout(const std::vector<TFieldHeader>& fields, double version);

}  // namespace quillo
