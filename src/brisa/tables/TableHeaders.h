#pragma once
// The table header and field headers at the start of a table's data file.
//
// Two layouts exist. Layout B (version 4.5, the current one) keeps names in
// 256-byte fields; layout A (versions up to 4.49) in 24-byte (table) and
// 21-byte (field) ones and has 4 reserved bytes before the version. The
// record slots follow the last field header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

class TableFile;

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

// The format version of a data file: the double at offset 40 when it lies
// in (1.11, 4.501) (layout A); else the one at offset 268 when it lies in
// (4.499, 100) (layout B, a newer engine's versions included so that
// they can be refused); else 2.1.
double DetectTableVersion(TableFile& dataFile);

}  // namespace quillo
