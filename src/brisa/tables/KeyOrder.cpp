/*
 * Orders record images field by field for the indexes. CompareRecordKeys walks an index's key
 * fields and applies each field's direction and case. CompareFieldValues handles the autoinc
 * column and NULLs, which sort before any value, and passes non-NULL values to CompareValues,
 * which reads each field type from unaligned little-endian bytes.
 */
#include "brisa/tables/KeyOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/LittleEndian.h"
#include "brisa/tables/Collation.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {
namespace {

template <class T>
int Order(T a, T b) {
  // Uses only operator<, giving -1, 0 or 1.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Units are read byte by byte: record images carry no alignment.
std::u16string WideValue(const uint8_t* value, int32_t size) {
  std::u16string text(static_cast<size_t>(size) / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = LoadLE<uint16_t>(value + 2 * i);
  return text;
}

// partial: strings compare only as many characters as a's text holds.
int CompareValues(uint8_t type, const uint8_t* a, const uint8_t* b, int32_t size, bool ignoreCase,
                  bool partial = false) {
  switch (type) {
    case ftString: {
      const std::string_view sa(reinterpret_cast<const char*>(a), static_cast<size_t>(size));
      const std::string_view sb(reinterpret_cast<const char*>(b), static_cast<size_t>(size));
      if (partial) {
        // a's text ends at its first NUL or at the field's size; b is compared only that far.
        const size_t n = std::min(sa.find('\0'), sa.size());
        return ignoreCase ? CompareTextN(sa, sb, n) : CompareN(sa, sb, n);
      }
      return ignoreCase ? CompareText(sa, sb) : Compare(sa, sb);
    }
    case ftSmallint:
      return Order(LoadLE<int16_t>(a), LoadLE<int16_t>(b));
    case ftInteger:
    case ftTime:
      return Order(LoadLE<int32_t>(a), LoadLE<int32_t>(b));
    case ftWord:
      return Order(LoadLE<uint16_t>(a), LoadLE<uint16_t>(b));
    case ftBoolean:
      return Order(a[0] != 0, b[0] != 0);
    case ftFloat:
    case ftCurrency:
      return Order(LoadLE<double>(a), LoadLE<double>(b));
    case ftDate:
      // Day numbers below 1 all compare as 1: 0 and -5 are equal.
      return Order(std::max(LoadLE<int32_t>(a), 1), std::max(LoadLE<int32_t>(b), 1));
    case ftDateTime:
      // Day number * 86400000 + milliseconds: whole milliseconds order by day, then time.
      return Order(std::llround(LoadLE<double>(a)), std::llround(LoadLE<double>(b)));
    case ftWideString: {
      const std::u16string wa = WideValue(a, size);
      std::u16string wb = WideValue(b, size);
      // b is cut to a's length, up to a's first NUL.
      if (partial) wb.resize(std::min(wb.size(), std::min(wa.find(u'\0'), wa.size())));
      return CompareWide(wa, wb, ignoreCase);
    }
    case ftLargeint:
      return Order(LoadLE<int64_t>(a), LoadLE<int64_t>(b));
    default:
      return 0;  // BCD (and anything unindexable) never decides the order
  }
}

}  // namespace

bool IsIndexableType(uint8_t type) {
  return (type >= ftString && type <= ftDateTime) || type == ftWideString || type == ftLargeint;
}

bool IsFieldNull(const TTableState& table, const uint8_t* record, int32_t fieldNo) {
  const uint8_t* bitmap = record + table.geometry.NullBitmapOffset();
  // Bits run from the lowest bit of each byte: field 10 is bit 2 of byte 1.
  return (bitmap[fieldNo / 8] >> (fieldNo % 8)) & 1;
}

int CompareFieldValues(const TTableState& table, int32_t fieldNo, const uint8_t* a,
                       const uint8_t* b, bool ignoreCase, bool partial) {
  if (fieldNo == kAutoIncFieldNo) {
    const int32_t at = table.geometry.AutoIncOffset();
    // The autoinc value is read as unsigned 32 bits at its own offset, and it is never NULL.
    return Order(LoadLE<uint32_t>(a + at), LoadLE<uint32_t>(b + at));
  }
  const bool nullA = IsFieldNull(table, a, fieldNo);
  const bool nullB = IsFieldNull(table, b, fieldNo);
  // A NULL sorts before any value, and two NULLs are equal.
  if (nullA || nullB) return Order(!nullA, !nullB);
  const TFieldHeader& header = table.fieldHeaders[static_cast<size_t>(fieldNo)];
  const int32_t at = table.geometry.FieldOffsets[static_cast<size_t>(fieldNo)];
  return CompareValues(header.FieldType, a + at, b + at, header.Size, ignoreCase, partial);
}

int CompareRecordKeys(const IndexHeaderType& index, const TTableState& table, const uint8_t* a,
                      const uint8_t* b, int32_t keyFields) {
  // A negative keyFields compares every key field; a larger one is cut to the field count.
  const size_t count =
      keyFields < 0 ? index.FieldNumbers.size()
                    : std::min<size_t>(static_cast<size_t>(keyFields), index.FieldNumbers.size());
  for (size_t k = 0; k < count; ++k) {
    const int32_t field = index.FieldNumbers[k];
    int result = CompareFieldValues(table, field, a, b,
                                    index.AllCaseInsensitive || index.IsCaseInsensitive(k), false);
    // The first field that differs decides, with its sign reversed for descending fields; autoinc
    // always stays ascending.
    if (field != kAutoIncFieldNo && (!index.IsAscending(k) || index.AllDescending)) result = -result;
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace quillo
