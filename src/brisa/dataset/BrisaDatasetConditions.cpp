// One condition of a search expression: its value in the field's record
// encoding, whether a record satisfies it, and all records that do, found
// by binary search in an index where one leads with the field.

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/TextCase.h"
#include "base/Utf16.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/ConditionIndex.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/dataset/DateTime.h"
#include "brisa/dataset/DbErrors.h"
#include "brisa/dataset/RecordBitSet.h"
#include "brisa/dataset/TextValues.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo {

namespace {

// Prefix of every exception PrepareValueBuffer raises; the text after it says what was wrong.
const char* const kPrepare = "Error in TBrisaDataSet.PrepareValueBuffer - ";

bool IsTextType(uint8_t type) {
  return type == ftString || type == ftWideString;
}

bool IsLike(TSearchOperator operation) {
  return operation == soLike || operation == soNotLike;
}

// text as an integer from low to high, else the conversion error.
int64_t IntegerInRange(const std::string& text, int64_t low, int64_t high, const std::string& field) {
  const int64_t value = TextToInteger(text);
  // Both bounds are inclusive: for an ftWord field "65535" passes and "65536" raises EConvertError
  // naming the field.
  if (value < low || value > high)
    throw EConvertError("Value " + text + " is out of range for field '" + field + "'");
  return value;
}

// Decodes little-endian UTF-16 units from at most size bytes, stopping at the first zero unit; an
// odd last byte is ignored, so size 5 reads only the units at bytes 0 and 2.
std::u16string WideText(const uint8_t* value, int32_t size) {
  std::u16string text;
  for (int32_t i = 0; i + 1 < size; i += 2) {
    const auto unit = LoadLE<uint16_t>(value + i);
    if (unit == 0) break;
    text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

// Whether a sign c of value minus record satisfies the operator.
bool Satisfies(TSearchOperator operation, int c) {
  // c is value minus record, so the relations read reversed: with value 10 and record 7, c > 0,
  // which satisfies soLess and soLessEqual because the record is below the value.
  switch (operation) {
    case soEqual:
      return c == 0;
    case soNotEqual:
      return c != 0;
    case soLessEqual:
      return c >= 0;
    case soGreaterEqual:
      return c <= 0;
    case soLess:
      return c > 0;
    case soGreater:
      return c < 0;
    // Like operators land here as false; IsRecordMatches handles them before ever calling this.
    default:
      return false;
  }
}

}  // namespace

// Picks the first index that can answer a condition by binary search. It must lead with the
// condition's field and be ascending on it, and for a text field it must ignore case exactly when
// the options do. Like conditions and a field with no such index give -1.
int32_t IndexForCondition(TBrisaDataManager& table, const TSearchOperation& condition,
                          TFilterOptions options) {
  if (IsLike(condition.Operation)) return -1;
  const bool ignoreCase = (options & foCaseInsensitive) != 0;
  const bool text =
      condition.FieldNo >= 0 &&
      IsTextType(table.State().fieldHeaders[static_cast<size_t>(condition.FieldNo)].FieldType);
  TIndexList& indexes = table.Indexes();
  for (size_t i = 0; i < indexes.Count(); ++i) {
    const IndexHeaderType& header = indexes[i].header;
    if (header.FieldNumbers.empty() || header.FieldNumbers[0] != condition.FieldNo) continue;
    // An index on the autoinc column qualifies whatever its direction; any other field needs an
    // ascending first key and an index that is not all descending.
    if (condition.FieldNo != kAutoIncFieldNo && (!header.IsAscending(0) || header.AllDescending))
      continue;
    // An index whose case rule differs from the options would group keys differently from
    // CompareFieldValues, so its ranges would not match what the scan finds.
    if (text && (header.AllCaseInsensitive || header.IsCaseInsensitive(0)) != ignoreCase) continue;
    return static_cast<int32_t>(i);
  }
  return -1;
}

void TBrisaDataset::PrepareValueBuffer(TSearchOperation& condition,
                                       const std::optional<std::string>& value,
                                       TFilterOptions options) {
  TDatasetLock lock(*this);
  CheckOpen("PrepareValueBuffer", "table is not open.");
  const TRecordGeometry& geometry = dataManager_->State().geometry;
  const int32_t fieldNo = condition.FieldNo;
  // Accepted numbers run from kAutoIncFieldNo up to the last table field; numbers below 0 in that
  // range have no field header and are treated as the autoinc column.
  if (fieldNo < kAutoIncFieldNo || fieldNo >= FieldCountOfTable())
    throw Exception(std::string(kPrepare) + "invalid field number.");
  const TFieldHeader* header =
      fieldNo >= 0 ? &dataManager_->State().fieldHeaders[static_cast<size_t>(fieldNo)] : nullptr;
  const uint8_t type = header != nullptr ? header->FieldType : uint8_t{ftAutoInc};
  if (IsLike(condition.Operation) && !IsTextType(type))
    throw Exception(std::string(kPrepare) +
                    "'like / not like' operation call with not string field!");

  std::vector<uint8_t>& buffer = condition.Value;
  // The value is a whole zeroed record image, so the comparison functions read the field at the
  // same offset they use in stored records.
  buffer.assign(static_cast<size_t>(geometry.RecordSize), 0);
  // The image's autoinc slot starts one past the table's last autoinc value; an autoinc condition
  // overwrites it below.
  StoreLE<int32_t>(buffer.data() + geometry.AutoIncOffset(),
                   dataManager_->State().tableHeader.LastAutoIncValue + 1);
  condition.Pattern.reset();
  const bool empty = !value || value->empty();
  // Missing or empty text turns "=" into "is null" and "<>" into "is not null", so Name = '' finds
  // records whose Name is NULL.
  const bool isNull = condition.Operation == soIsNull || (condition.Operation == soEqual && empty);
  const bool isNotNull =
      condition.Operation == soIsNotNull || (condition.Operation == soNotEqual && empty);
  uint8_t* bitmap = buffer.data() + geometry.NullBitmapOffset();
  // For the null forms every null bit is set, making the field NULL; otherwise all bits are
  // cleared, so the value written below counts.
  std::memset(bitmap, isNull || isNotNull ? 0xFF : 0, static_cast<size_t>(geometry.NullBitmapSize));
  if (isNull || isNotNull) {
    // Since NULL compares below every value, "=" against the all-NULL image matches only NULL
    // fields and "<>" only non-NULL ones.
    condition.Operation = isNull ? soEqual : soNotEqual;
    return;
  }
  if (!value) throw Exception(std::string(kPrepare) + "value expected.");
  const std::string& text = *value;
  // The autoinc column accepts 0 to the largest 32-bit unsigned value and is stored unsigned over
  // the placeholder written above.
  if (header == nullptr) {
    const auto id = IntegerInRange(text, 0, std::numeric_limits<uint32_t>::max(),
                                   dataManager_->State().tableHeader.AutoIncName);
    StoreLE<uint32_t>(buffer.data() + geometry.AutoIncOffset(), static_cast<uint32_t>(id));
    return;
  }
  const bool ignoreCase = (options & foCaseInsensitive) != 0;
  uint8_t* at = buffer.data() + geometry.FieldOffsets[static_cast<size_t>(fieldNo)];
  const std::string& name = header->Name;
  switch (type) {
    case ftString: {
      // At most Size - 1 bytes are kept, so the zeroed buffer always leaves a terminating zero; a
      // field of Size 11 keeps the first 10 bytes of the text.
      const std::string kept = text.substr(0, static_cast<size_t>(std::max(0, header->Size - 1)));
      std::memcpy(at, kept.data(), kept.size());
      // The like pattern is built from the truncated text, the same text the comparison operators
      // would see.
      if (IsLike(condition.Operation))
        condition.Pattern = std::make_shared<TLikePattern>(kept, ignoreCase);
      break;
    }
    case ftSmallint:
      StoreLE<int16_t>(at, static_cast<int16_t>(IntegerInRange(text, INT16_MIN, INT16_MAX, name)));
      break;
    case ftInteger:
      StoreLE<int32_t>(at, static_cast<int32_t>(IntegerInRange(text, INT32_MIN, INT32_MAX, name)));
      break;
    case ftWord:
      StoreLE<uint16_t>(at, static_cast<uint16_t>(IntegerInRange(text, 0, UINT16_MAX, name)));
      break;
    case ftBoolean:
      // Only "true" in any ASCII case stores 1; every other text, "1" included, stores 0.
      at[0] = SameTextAscii(text, "true") ? 1 : 0;
      break;
    case ftFloat:
    case ftCurrency:
      // Currency is held as a double, like float.
      StoreLE<double>(at, TextToFloat(text));
      break;
    case ftDate:
      StoreLE<int32_t>(at, DateTimeToTimeStamp(TextToDateTime(text)).Date);
      break;
    case ftTime:
      StoreLE<int32_t>(at, DateTimeToTimeStamp(TextToDateTime(text)).Time);
      break;
    case ftDateTime: {
      const TTimeStamp stamp = DateTimeToTimeStamp(TextToDateTime(text));
      // Date-times are stored as milliseconds: days times MsPerDay plus the milliseconds of the
      // day.
      StoreLE<double>(at, static_cast<double>(stamp.Date) * MsPerDay + stamp.Time);
      break;
    }
    case ftWideString: {
      std::u16string wide = Utf8ToUtf16(text);
      // Keeps at most (Size - 2) / 2 UTF-16 units, leaving room for a zero unit; Size 22 keeps 10
      // units.
      wide.resize(std::min(wide.size(), static_cast<size_t>(std::max(0, (header->Size - 2) / 2))));
      for (size_t i = 0; i < wide.size(); ++i) StoreLE<uint16_t>(at + 2 * i, wide[i]);
      if (IsLike(condition.Operation))
        condition.Pattern = std::make_shared<TLikePattern>(wide, ignoreCase);
      break;
    }
    case ftLargeint:
      StoreLE<int64_t>(at, TextToInteger(text));
      break;
    // Any other type, blob fields among them, cannot be a condition.
    default:
      throw Exception(std::string(kPrepare) + "unsupported field type!");
  }
}

bool TBrisaDataset::IsRecordMatches(const TSearchOperation& condition, TFilterOptions options,
                                    const uint8_t* record) {
  const int32_t fieldNo = condition.FieldNo;
  // A like condition never matches on the autoinc column, without a prepared pattern, or on a NULL
  // field, so "not like" does not match NULL either.
  if (IsLike(condition.Operation)) {
    if (fieldNo < 0 || condition.Pattern == nullptr ||
        IsFieldNull(dataManager_->State(), record, fieldNo))
      return false;
    const TFieldHeader& header = dataManager_->State().fieldHeaders[static_cast<size_t>(fieldNo)];
    const uint8_t* at =
        record + dataManager_->State().geometry.FieldOffsets[static_cast<size_t>(fieldNo)];
    // Wide text is decoded up to its zero unit; narrow text goes to the pattern as the field's
    // full Size bytes.
    const bool matches =
        header.FieldType == ftWideString
            ? condition.Pattern->Matches(WideText(at, header.Size))
            : condition.Pattern->Matches(
                  std::string_view(reinterpret_cast<const char*>(at), static_cast<size_t>(header.Size)));
    // "not like" is the inverse of the pattern result.
    return matches == (condition.Operation == soLike);
  }
  // Passing the value first and the record second gives the sign Satisfies expects; Partial passes
  // through to the comparison.
  const int c = CompareFieldValues(dataManager_->State(), fieldNo, condition.Value.data(), record,
                                   (options & foCaseInsensitive) != 0, condition.Partial);
  return Satisfies(condition.Operation, c);
}

std::optional<TIndexRuns> TBrisaDataset::MatchedRuns(const TSearchOperation& condition,
                                                     TFilterOptions options) {
  TDatasetLock lock(*this);
  CheckOpen("GetMatchedRecordsArray", "table is not open.");
  const int32_t index = IndexForCondition(*dataManager_, condition, options);
  if (index < 0) return std::nullopt;
  TIndexList& indexes = dataManager_->Indexes();
  const auto at = static_cast<size_t>(index);
  // Makes sure the chosen index is built before searching it, asking for progress reports only
  // when OnBuildIndexesProgress is set.
  indexes.BuildIndex(at, static_cast<bool>(OnBuildIndexesProgress));
  // The first entry not below the value, and the first above it.
  const auto [lower, upper] = indexes.EqualRange(at, condition.Value.data(), condition.Partial);
  const auto size = static_cast<int32_t>(indexes[at].records.size());
  TIndexRuns found{index, {}};
  // With 10 entries, lower 3 and upper 5: "=" is [3,5); "<>" is [0,3) and [5,10); "<" is [0,3);
  // "<=" is [0,5); ">" is [5,10); ">=" is [3,10).
  switch (condition.Operation) {
    case soEqual:
      found.Add(lower, upper);
      break;
    case soNotEqual:
      found.Add(0, lower);
      found.Add(upper, size);
      break;
    case soLess:
      found.Add(0, lower);
      break;
    case soLessEqual:
      found.Add(0, upper);
      break;
    case soGreater:
      found.Add(upper, size);
      break;
    // Like operators never get here, because IndexForCondition returns -1 for them.
    default:  // soGreaterEqual
      found.Add(lower, size);
      break;
  }
  return found;
}

void TBrisaDataset::GetMatchedRecordsArray(const TSearchOperation& condition,
                                           TFilterOptions options, std::vector<int32_t>& records,
                                           bool firstOnly) {
  TDatasetLock lock(*this);
  records.clear();
  if (const std::optional<TIndexRuns> found = MatchedRuns(condition, options)) {
    ListRecords(*found, records, firstOnly);
    return;
  }
  // Without an index, a full search scans the table in bulk. A first-only search reads records one
  // at a time so it can stop at the first match.
  if (!firstOnly) {
    // The whole table in long runs straight from the file.
    dataManager_->ScanRecords([&](int32_t record, const uint8_t* image) {
      if (IsRecordMatches(condition, options, image)) records.push_back(record);
    });
    return;
  }
  // Physical order, from record 0 up to the table's record count.
  const int32_t count = dataManager_->RecordCount();
  for (int32_t record = 0; record < count; ++record) {
    if (!IsRecordMatches(condition, options, StoredRecord(record))) continue;
    records.push_back(record);
    break;
  }
}

void TBrisaDataset::ListRecords(const TIndexRuns& found, std::vector<int32_t>& records,
                                bool firstOnly) {
  TDatasetLock lock(*this);
  // Each entry of the index is a physical record number, so copying entries yields records in
  // index order.
  const IndexEntries& order = dataManager_->Indexes()[static_cast<size_t>(found.index)].records;
  for (const auto& [from, to] : found.runs) {
    const auto first = static_cast<size_t>(from);
    // With firstOnly, only the entry at the start of the first run is copied, and the loop returns
    // after it.
    records.insert(records.end(), order.begin_at(first),
                   order.begin_at(firstOnly ? first + 1 : static_cast<size_t>(to)));
    if (firstOnly) return;
  }
}

TRecordBitSet TBrisaDataset::RecordsOf(const TIndexRuns& found) {
  TDatasetLock lock(*this);
  // The bit set is sized by the table's record count, so every physical record number from an
  // index entry fits in it.
  TRecordBitSet records(dataManager_->RecordCount());
  const IndexEntries& order = dataManager_->Indexes()[static_cast<size_t>(found.index)].records;
  for (const auto& [from, to] : found.runs) {
    auto entry = order.begin_at(static_cast<size_t>(from));
    // The entry iterator advances in step with the position, covering each run from its start up
    // to, but not including, its end.
    for (int32_t at = from; at < to; ++at, ++entry) records.Set(*entry);
  }
  return records;
}

}  // namespace quillo
