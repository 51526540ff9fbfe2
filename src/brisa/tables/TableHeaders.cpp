/*
 * Converts a table's header and field headers between their structs and the bytes of layout A or
 * layout B, and works out a data file's version by probing where each layout keeps its Version.
 * Each encoder and decoder takes its offsets from the version it is given, so a caller first
 * learns the version and then decodes with it. Encoders zero the whole header before storing
 * fields, so reserved bytes come out as zero.
 */
#include "brisa/tables/TableHeaders.h"

#include <cstring>

#include "base/LittleEndian.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/ShortString.h"

namespace quillo {
namespace {

// Where each table header field lies in one layout.
struct TableLayout {
  size_t nameSize, fieldCount, recordCount, version, autoIncKind, compression, encrypted, changeLow,
      changeCount;
};
// In layout A the 24-byte name field starts at offset 4, which puts FieldCount at 28; bytes 36 to
// 39 belong to no field.
constexpr TableLayout kTableLayoutA{24, 28, 32, 40, 48, 49, 50, 51, 52};
constexpr TableLayout kTableLayoutB{256, 260, 264, 268, 276, 277, 278, 279, 280};

// Versions up to 4.499 select layout A; for example, 4.5 selects layout B, whose Version lies at
// offset 268.
constexpr const TableLayout& TableLayoutFor(double version) {
  return HasShortNames(version) ? kTableLayoutA : kTableLayoutB;
}

constexpr size_t FieldNameSize(double version) {
  return HasShortNames(version) ? 21 : 256;
}

constexpr size_t kVersionOffsetA = 40;
constexpr size_t kVersionOffsetB = 268;
// Beyond any engine's version: bytes that merely happen to form a double.
constexpr double kImplausibleVersion = 100.0;

}  // namespace

void EncodeTableHeader(const TTableHeader& header, double version, uint8_t* out) {
  const TableLayout& at = TableLayoutFor(version);
  // Zeroing first leaves every byte that no field store touches at zero, such as the reserved
  // bytes 36 to 39 of layout A.
  std::memset(out, 0, TableHeaderSize(version));
  StoreLE<int32_t>(out, header.LastAutoIncValue);
  StoreShortString(out + 4, at.nameSize, header.AutoIncName);
  StoreLE<int32_t>(out + at.fieldCount, header.FieldCount);
  StoreLE<int32_t>(out + at.recordCount, header.RecordCount);
  StoreLE<double>(out + at.version, header.Version);
  out[at.autoIncKind] = header.AutoIncKind;
  out[at.compression] = header.BLOBCompression;
  out[at.encrypted] = header.Encrypted;
  // Only the low byte is kept here; for example, ChangeCount 0x1234 stores 0x34.
  out[at.changeLow] = static_cast<uint8_t>(header.ChangeCount);
  StoreLE<int32_t>(out + at.changeCount, header.ChangeCount);
}

TTableHeader DecodeTableHeader(const uint8_t* in, double version) {
  const TableLayout& at = TableLayoutFor(version);
  TTableHeader header;
  header.LastAutoIncValue = LoadLE<int32_t>(in);
  header.AutoIncName = LoadShortString(in + 4, at.nameSize);
  header.FieldCount = LoadLE<int32_t>(in + at.fieldCount);
  header.RecordCount = LoadLE<int32_t>(in + at.recordCount);
  header.Version = LoadLE<double>(in + at.version);
  header.AutoIncKind = in[at.autoIncKind];
  header.BLOBCompression = in[at.compression];
  header.Encrypted = in[at.encrypted];
  header.ChangeCount = LoadLE<int32_t>(in + at.changeCount);
  return header;
}

void EncodeFieldHeader(const TFieldHeader& field, double version, uint8_t* out) {
  const size_t name = FieldNameSize(version);
  std::memset(out, 0, FieldHeaderSize(version));
  StoreShortString(out, name, field.Name);
  out[name] = field.FieldType;
  // Two reserved bytes follow the type byte; in layout A, name size 21 puts FieldType at 21 and
  // Size at 24.
  StoreLE<int32_t>(out + name + 3, field.Size);
  out[name + 7] = field.Required;
}

TFieldHeader DecodeFieldHeader(const uint8_t* in, double version) {
  const size_t name = FieldNameSize(version);
  TFieldHeader field;
  field.Name = LoadShortString(in, name);
  field.FieldType = in[name];
  field.Size = LoadLE<int32_t>(in + name + 3);
  field.Required = in[name + 7];
  return field;
}

double DetectTableVersion(EngineFile& dataFile) {
  uint8_t bytes[8];
  const auto readAt = [&](size_t offset) {
    dataFile.Seek(static_cast<int32_t>(offset), SeekOrigin::Beginning);
    return dataFile.Read(bytes, sizeof bytes) == sizeof bytes;
  };
  // The offset-40 probe runs first, and its range ends below kNewerEngineVersion, so only values
  // above 1.11 and below 4.501 found there are accepted.
  if (readAt(kVersionOffsetA)) {
    const double v = LoadLE<double>(bytes);
    if (v > 1.11 && v < kNewerEngineVersion) return v;
  }
  // The size test skips files too short to reach offset 268, and readAt still rejects a read of
  // fewer than 8 bytes.
  if (dataFile.Size() > static_cast<int32_t>(kVersionOffsetB + 4) && readAt(kVersionOffsetB)) {
    const double w = LoadLE<double>(bytes);
    // A newer engine's version is taken too, so that opening can refuse it.
    if (w > kLastShortNameVersion && w < kImplausibleVersion) return w;
  }
  // Neither probe gave a value in its range, so the file is treated as unmarked.
  return kUnmarkedVersion;
}

}  // namespace quillo
