/*
 * Derives a record slot's layout from its field sizes, and checks beforehand that those sizes fit
 * the 16-bit sizes the layout uses.
 */
#include "brisa/tables/RecordGeometry.h"

#include <algorithm>

namespace quillo {
namespace {

// Tables before 1.24 keep a fixed 8-byte null bitmap.
constexpr double kVariableBitmapVersion = 1.24;
constexpr int32_t kMinTrailerSize = 32;

int32_t NullBitmapSizeFor(size_t fieldCount, double version) {
  // Example: 10 fields need (10 + 7) / 8 = 2 bitmap bytes.
  if (version < kVariableBitmapVersion) return 8;
  return static_cast<int32_t>((fieldCount + 7) / 8);
}

}  // namespace

TRecordGeometry ComputeRecordGeometry(const std::vector<TFieldHeader>& fields, double version) {
  TRecordGeometry g;
  int32_t offset = 0;
  uint16_t dataSize = 0;
  for (const TFieldHeader& field : fields) {
    g.FieldOffsets.push_back(offset);
    offset += field.Size;
    dataSize = static_cast<uint16_t>(dataSize + static_cast<uint16_t>(field.Size));
  }
  g.DataSize = dataSize;
  g.NullBitmapSize = NullBitmapSizeFor(fields.size(), version);
  // The 17 bytes are the 4-byte autoinc value and the 13-byte CRC. Example: fields of 10, 20 and 4
  // bytes in version 1.24 give DataSize 34, bitmap 1, trailer max(18, 32) = 32, RecordSize 66 and
  // BufferSize 74.
  const int32_t trailer = std::max(g.NullBitmapSize + 17, kMinTrailerSize);
  g.RecordSize = g.DataSize + trailer;
  g.BufferSize = static_cast<uint16_t>(g.RecordSize + 8);
  return g;
}

bool IsSoundRecordLayout(const std::vector<TFieldHeader>& fields, double version) {
  int64_t total = 0;
  for (const TFieldHeader& field : fields) {
    if (field.Size < 0) return false;
    total += field.Size;
    if (total > 0xFFFF) return false;
  }
  const int64_t trailer =
      std::max<int64_t>(NullBitmapSizeFor(fields.size(), version) + 17, kMinTrailerSize);
  return total + trailer + 8 <= 0xFFFF;
}

}  // namespace quillo
