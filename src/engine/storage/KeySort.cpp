/*
 * Sorts a one-field index's record numbers by pulling each record's key out once through the
 * scanner and then sorting (key, record number) pairs. An autoinc key is an unsigned 32-bit value
 * and always ascending. Integer-like types become 64-bit numbers. A string field with a table
 * collation becomes the collation's rank bytes, compared bytewise. NULL keys order first, or last
 * when the order is descending. Any other index returns false before the scanner is called.
 */
#include "engine/storage/KeySort.h"

#include <algorithm>
#include <string>

#include "engine/storage/Collation.h"
#include "engine/storage/FieldTypes.h"
#include "engine/storage/KeyOrder.h"
#include "support/LittleEndian.h"

namespace quillo {
namespace {

// One scanned record: isNull is set when the extractor returns false, and key is then not
// compared.
template <class Key>
struct Keyed {
  bool isNull;
  Key key;
  int32_t recNo;
};

// NULL first, then by key; reversed as a whole for a descending field.
template <class Key>
void SortKeyed(std::vector<Keyed<Key>>& keyed, bool descending) {
  const auto before = [](const Keyed<Key>& a, const Keyed<Key>& b) {
    // Two NULLs compare equal, so their relative order is left to the sort.
    if (a.isNull != b.isNull) return a.isNull;
    return !a.isNull && a.key < b.key;
  };
  // Swapping the arguments reverses the whole order, NULLs included: keys NULL, 3, 1 sort to NULL,
  // 1, 3 ascending and 3, 1, NULL descending.
  if (descending)
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return before(b, a); });
  else
    std::sort(keyed.begin(), keyed.end(), before);
}

template <class Key, class Extract>
void SortBy(const RecordScanner& scan, std::vector<int32_t>& records, bool descending,
            Extract extract) {
  std::vector<Keyed<Key>> keyed;
  // The scanner calls back once per record, and each call appends one default-built entry before
  // its key is filled.
  scan([&](int32_t recNo, const uint8_t* record) {
    Keyed<Key>& entry = keyed.emplace_back();
    entry.recNo = recNo;
    entry.isNull = !extract(record, entry.key);
  });
  SortKeyed(keyed, descending);
  // Any previous content of records is replaced.
  records.resize(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) records[i] = keyed[i].recNo;
}

// The value of an integer-like field as CompareRecordKeys orders it.
bool NumberKey(uint8_t type, const uint8_t* value, int64_t& key) {
  switch (type) {
    case ftSmallint:
      key = LoadLE<int16_t>(value);
      return true;
    case ftInteger:
    case ftTime:
      key = LoadLE<int32_t>(value);
      return true;
    case ftWord:
      key = LoadLE<uint16_t>(value);
      return true;
    case ftBoolean:
      // Any non-zero byte gives 1.
      key = value[0] != 0;
      return true;
    case ftDate:
      // Dates below 1 are raised to 1, so zero and negative dates compare equal to 1.
      key = std::max(LoadLE<int32_t>(value), 1);
      return true;
    case ftLargeint:
      key = LoadLE<int64_t>(value);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SortByExtractedKeys(const IndexHeaderType& index, const TTableState& table,
                         const RecordScanner& scan, std::vector<int32_t>& records) {
  // Multi-field indexes are not served here.
  if (index.FieldNumbers.size() != 1) return false;
  const int32_t field = index.FieldNumbers[0];
  if (field == kAutoIncFieldNo) {
    // Unsigned and always ascending.
    const int32_t at = table.geometry.AutoIncOffset();
    SortBy<int64_t>(scan, records, false, [at](const uint8_t* record, int64_t& key) {
      // Read unsigned, so a value of 2^31 or more orders after all smaller ones.
      key = LoadLE<uint32_t>(record + at);
      return true;
    });
    return true;
  }
  if (field < 0 || static_cast<size_t>(field) >= table.fieldHeaders.size()) return false;
  const TFieldHeader& header = table.fieldHeaders[static_cast<size_t>(field)];
  const int32_t at = table.geometry.FieldOffsets[static_cast<size_t>(field)];
  // A descending first field or an all-descending index gives descending order.
  const bool descending = !index.IsAscending(0) || index.AllDescending;
  const uint8_t type = header.FieldType;
  // Whether the type has a number key at all, asked of a zero value.
  int64_t ignored = 0;
  const uint8_t zero[8] = {};
  // Probing with zero bytes picks the number path without touching a record, because NumberKey
  // returns true only for the types it handles.
  if (NumberKey(type, zero, ignored)) {
    SortBy<int64_t>(scan, records, descending, [&](const uint8_t* record, int64_t& key) {
      return !IsFieldNull(table, record, field) && NumberKey(type, record + at, key);
    });
    return true;
  }
  const TCollation& collation = Collation();
  // Only string fields with a table collation are served; other types return false.
  if (type != ftString || !collation.TableCollation()) return false;
  // With ranks and no ties, strings order as their rank bytes do (the
  // upper-case ranks without case).
  const bool ignoreCase = index.AllCaseInsensitive || index.IsCaseInsensitive(0);
  std::array<uint8_t, 256> map{};
  for (size_t c = 0; c < 256; ++c)
    map[c] = ignoreCase ? collation.UpperRank()[collation.Rank()[c]] : collation.Rank()[c];
  // A negative declared size counts as 0, giving empty keys.
  const auto size = static_cast<size_t>(std::max(header.Size, 0));
  SortBy<std::string>(scan, records, descending, [&](const uint8_t* record, std::string& key) {
    if (IsFieldNull(table, record, field)) return false;
    const uint8_t* text = record + at;
    size_t length = 0;
    while (length < size && text[length] != 0) ++length;
    key.resize(length);
    for (size_t i = 0; i < length; ++i) key[i] = static_cast<char>(map[text[i]]);
    return true;
  });
  return true;
}

}  // namespace quillo
