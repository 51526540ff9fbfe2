/*
 * Writes and reads one stored index definition. The width of the name and the presence of the
 * options byte depend on the table version. Encode appends the fields in their stored order.
 * Decode reads them through a bounds-checked cursor and builds a local value, so the caller's
 * header changes only when every check passes.
 */
#include "brisa/tables/IndexHeader.h"

#include "base/LittleEndian.h"
#include "brisa/tables/ShortString.h"
#include "brisa/tables/TableHeaders.h"

namespace quillo {
namespace {

size_t NameSize(double version) {
  // 21 name bytes for versions HasShortNames accepts, 256 otherwise.
  return HasShortNames(version) ? 21 : 256;
}
// Tables up to 2.2 store no options byte.
bool HasOptions(double version) {
  // The 0.001 margin absorbs floating-point error: 2.2 itself and anything above 2.199 has
  // options.
  return version + 0.001 > 2.2;
}
size_t BitmapSize(size_t fieldCount) {
  // One bit per key field, rounded up: 9 fields need 2 bytes.
  return (fieldCount + 7) / 8;
}

}  // namespace

IndexHeaderType IndexHeaderType::Make(std::string name, size_t fieldCount) {
  IndexHeaderType header;
  header.Name = std::move(name);
  header.FieldNumbers.assign(fieldCount, 0);
  // 0xFF sets every ascending bit, including the unused high bits of the last byte.
  header.Ascending.assign(BitmapSize(fieldCount), 0xFF);
  header.CaseInsensitive.assign(BitmapSize(fieldCount), 0);
  return header;
}

void EncodeIndexHeader(const IndexHeaderType& header, double tableVersion, std::string& out) {
  // The name goes into a zeroed buffer of the fixed width, so unused bytes stay zero.
  std::string name(NameSize(tableVersion), '\0');
  StoreShortString(reinterpret_cast<uint8_t*>(name.data()), name.size(), header.Name);
  out += name;
  AppendLE<int32_t>(out, header.FieldCount());
  for (int32_t field : header.FieldNumbers) AppendLE<int32_t>(out, field);
  out.append(reinterpret_cast<const char*>(header.Ascending.data()), header.Ascending.size());
  out.append(reinterpret_cast<const char*>(header.CaseInsensitive.data()),
             header.CaseInsensitive.size());
  out += static_cast<char>(header.AllCaseInsensitive);
  out += static_cast<char>(header.AllDescending);
  if (HasOptions(tableVersion)) out += static_cast<char>(header.Options);
}

bool DecodeIndexHeader(const std::string& bytes, size_t& offset, double tableVersion,
                       int32_t tableFieldCount, IndexHeaderType& header) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Compares the remaining byte count before advancing, which needs offset ≤ bytes.size() on
  // entry.
  const auto take = [&](size_t count) {
    if (bytes.size() - offset < count) return false;
    offset += count;
    return true;
  };
  const size_t nameAt = offset;
  if (!take(NameSize(tableVersion))) return false;
  std::string name = LoadShortString(data + nameAt, NameSize(tableVersion));
  if (name.empty()) return false;

  const size_t countAt = offset;
  if (!take(4)) return false;
  const int64_t fieldCount = LoadLE<int32_t>(data + countAt);
  // Computed in int64; a table of 5 fields allows up to 10 × 6 × 6 = 360 key fields.
  const int64_t limit = 10 * (int64_t{tableFieldCount} + 1) * (int64_t{tableFieldCount} + 1);
  if (fieldCount <= 0 || fieldCount > limit) return false;

  IndexHeaderType read = IndexHeaderType::Make(std::move(name), static_cast<size_t>(fieldCount));
  const size_t numbersAt = offset;
  if (!take(static_cast<size_t>(fieldCount) * 4)) return false;
  for (size_t k = 0; k < read.FieldNumbers.size(); ++k) {
    read.FieldNumbers[k] = LoadLE<int32_t>(data + numbersAt + 4 * k);
    // Valid numbers run from -1 (the autoinc column) to tableFieldCount - 1.
    if (read.FieldNumbers[k] < kAutoIncFieldNo || read.FieldNumbers[k] >= tableFieldCount)
      return false;
  }
  const size_t bitmap = BitmapSize(static_cast<size_t>(fieldCount));
  const size_t bitsAt = offset;
  // One check covers both bitmaps and the two flag bytes.
  if (!take(2 * bitmap + 2)) return false;
  read.Ascending.assign(data + bitsAt, data + bitsAt + bitmap);
  read.CaseInsensitive.assign(data + bitsAt + bitmap, data + bitsAt + 2 * bitmap);
  read.AllCaseInsensitive = data[bitsAt + 2 * bitmap];
  read.AllDescending = data[bitsAt + 2 * bitmap + 1];
  if (HasOptions(tableVersion)) {
    const size_t optionsAt = offset;
    if (!take(1)) return false;
    read.Options = data[optionsAt];
  }
  header = std::move(read);
  return true;
}

}  // namespace quillo
