#pragma once
// The table header and field headers at the start of a table's data file
// (".dat"). All integers little-endian; a name is a length byte, at most
// field size - 1 characters (255 at most), zeros to the field's end.
//
// Two layouts exist, told apart by the version (DetectTableVersion): layout A
// (versions up to 4.499) keeps names in short fields, layout B (above 4.499;
// 4.5 is current) in 256-byte ones.
//
// Table header (TTableHeader), at offset 0; 56 bytes in layout A, 284 in B.
// Offsets in layout A and in layout B:
//   A    B    size A/B  field
//   0    0    4         LastAutoIncValue  highest autoinc value stored so far
//   4    4    24/256    AutoIncName       name of the autoinc column
//   28   260  4         FieldCount        field headers that follow
//   32   264  4         RecordCount       record slots after the field headers
//   36   -    4         reserved (layout A only), written as zero, ignored on reading
//   40   268  8         Version           double
//   48   276  1         AutoIncKind       0xF0 visible column, 0xFC hidden; others taken as 0xF0
//   49   277  1         BLOBCompression   compression mode of blob values, 0 to 3 (Compression.h)
//   50   278  1         Encrypted         nonzero: record data and blob values enciphered
//   51   279  1         low byte of ChangeCount; written, ignored on reading
//   52   280  4         ChangeCount       raised by each change; the index file keeps the
//                                         one it was written at
//
// Field header (TFieldHeader), FieldCount of them in field order right after
// the table header; 32 bytes in layout A, 267 in B. Offsets in A and B:
//   A    B    size A/B  field
//   0    0    21/256    Name
//   21   256  1         FieldType         type code (base/FieldType.h)
//   22   257  2         reserved, zero
//   24   259  4         Size              bytes the value takes in a record slot, 0 for blobs
//   28   263  1         Required          1: a value is required
//   29   264  3         reserved, zero
//
// Then the record slots: RecordCount of RecordSize bytes from DataOffset =
// table header size + FieldCount * field header size (slot layout:
// BufferLog.h). Bytes past the last slot are ignored; a writable open cuts
// them off.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

class EngineFile;

// The format version this engine writes.
inline constexpr double kInternalCurrentVersion = 4.5;
// A version at or above this belongs to a newer engine.
inline constexpr double kNewerEngineVersion = 4.501;
// Versions at or below this keep names in the short fields of layout A.
inline constexpr double kLastShortNameVersion = 4.499;
// Tables below this are converted when opened.
inline constexpr double kConvertedVersion = 2.199;
// The version assumed when none can be found in a data file.
inline constexpr double kUnmarkedVersion = 2.1;

inline constexpr uint8_t kVisibleAutoInc = 0xF0;
inline constexpr uint8_t kHiddenAutoInc = 0xFC;

struct TTableHeader {
  int32_t LastAutoIncValue = 0;
  std::string AutoIncName;
  int32_t FieldCount = 0;
  int32_t RecordCount = 0;
  double Version = kInternalCurrentVersion;
  uint8_t AutoIncKind = kHiddenAutoInc;
  uint8_t BLOBCompression = 0;
  uint8_t Encrypted = 0;
  int32_t ChangeCount = 0;
};

struct TFieldHeader {
  std::string Name;
  uint8_t FieldType = 0;
  int32_t Size = 0;
  uint8_t Required = 0;
};

constexpr bool HasShortNames(double version) {
  return version <= kLastShortNameVersion;
}

inline constexpr size_t kTableHeaderSizeA = 56;
inline constexpr size_t kTableHeaderSizeB = 284;
inline constexpr size_t kFieldHeaderSizeA = 32;
inline constexpr size_t kFieldHeaderSizeB = 267;

constexpr size_t TableHeaderSize(double version) {
  return HasShortNames(version) ? kTableHeaderSizeA : kTableHeaderSizeB;
}
constexpr size_t FieldHeaderSize(double version) {
  return HasShortNames(version) ? kFieldHeaderSizeA : kFieldHeaderSizeB;
}

// Encode into / decode from TableHeaderSize(version) bytes in the layout
// of version. Decoding takes every stored field, the version included.
void EncodeTableHeader(const TTableHeader& header, double version, uint8_t* out);
TTableHeader DecodeTableHeader(const uint8_t* in, double version);
void EncodeFieldHeader(const TFieldHeader& field, double version, uint8_t* out);
TFieldHeader DecodeFieldHeader(const uint8_t* in, double version);

// The format version of a data file: the double at offset 40 (layout A's
// Version) when it lies in (1.11, 4.501); else the one at offset 268
// (layout B's) when it lies in (4.499, 100), a newer engine's versions
// included so that they can be refused; else 2.1.
double DetectTableVersion(EngineFile& dataFile);

}  // namespace quillo
