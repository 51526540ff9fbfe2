// Field definitions from the table's field headers, and field values read
// from and written into record buffers.

#include <algorithm>
#include <cstring>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/dataset/DateTime.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/EngineError.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {

namespace {

// The size of a field definition: characters of a string, bytes of ftBytes.
int32_t DefinitionSize(const TFieldHeader& header) {
  // A string with Size 21 is 20 characters, and a wide string with Size 42 is 20 characters; other
  // types get size 0.
  switch (header.FieldType) {
    case ftString:
      return header.Size - 1;
    case ftWideString:
      return (header.Size - 2) / 2;
    case ftBytes:
      return header.Size;
    default:
      return 0;
  }
}

// Whether a value in the record encoding of its type stands for NULL.
bool IsNullValue(uint8_t type, const uint8_t* value) {
  // Empty strings, a zero date and a date-time below one day of milliseconds are NULL; values of
  // other types never are.
  switch (type) {
    case ftString:
      return value[0] == 0;
    case ftWideString:
      return value[0] == 0 && value[1] == 0;
    case ftDate:
      return LoadLE<int32_t>(value) == 0;
    case ftDateTime:
      return LoadLE<double>(value) < MsPerDay;
    default:
      return false;
  }
}

// The bytes a value writes: the zero ending a full-length string stays.
int32_t WrittenSize(const TFieldHeader& header) {
  // Strings and wide strings write all but their last one or two bytes. A 21-byte string field
  // writes at most 20, so its final zero, set by InternalInitRecord, stays.
  switch (header.FieldType) {
    case ftString:
      return header.Size - 1;
    case ftWideString:
      return header.Size - 2;
    default:
      return header.Size;
  }
}

}  // namespace

void TBrisaDataset::InternalInitFieldDefs() {
  FieldDefs().Clear();
  for (const TFieldHeader& header : dataManager_->State().fieldHeaders)
    FieldDefs().Add(header.Name, static_cast<TFieldType>(header.FieldType),
                    std::max(0, DefinitionSize(header)), header.Required != 0);
  const TTableHeader& table = dataManager_->State().tableHeader;
  // The visible autoinc field comes after all table fields, so its FieldNo is the field count plus
  // one. GetFieldData, SetFieldData and GetIsIndexField test for that number.
  if (table.AutoIncKind == kVisibleAutoInc) FieldDefs().Add(table.AutoIncName, ftAutoInc, 0, false);
}

// Reads only the dataset's own record buffer and the table's layout, which
// does not change while the table is open: no lock is needed, and field
// reads are the most frequent operation of all.
bool TBrisaDataset::GetFieldData(const TField& field, void* buffer) {
  const char* source = ActiveRecordBuffer();
  if (source == nullptr || !cursorOpen_) return false;
  if (!field.IsDataField()) {
    // Calculated fields live after the 8-byte bookmark area. A first byte of 0 means no value;
    // otherwise the value follows it.
    const char* area = source + RecordSize() + 8 + field.Offset();
    if (area[0] == 0) return false;
    if (buffer != nullptr) std::memcpy(buffer, area + 1, static_cast<size_t>(field.DataSize()));
    return true;
  }
  const int32_t i = field.FieldNo() - 1;
  const int32_t fieldCount = FieldCountOfTable();
  // The autoinc value is never NULL.
  if (i == fieldCount) {
    if (buffer != nullptr)
      std::memcpy(buffer, source + dataManager_->State().geometry.AutoIncOffset(), 4);
    return true;
  }
  // A number beyond the autoinc slot, or a set null bit, means there is no value.
  if (i < 0 || i > fieldCount || IsNullBit(source, i)) return false;
  // A null buffer only asks whether a value exists.
  if (buffer == nullptr) return true;
  const TFieldHeader& header = dataManager_->State().fieldHeaders[static_cast<size_t>(i)];
  // Blob contents are not in the record image; only their null bit is.
  if (IsBlobType(header.FieldType)) return true;
  // At most the smaller of the stored size and the field size is copied.
  const size_t size = static_cast<size_t>(std::min(header.Size, field.DataSize()));
  std::memcpy(buffer, source + dataManager_->State().geometry.FieldOffsets[static_cast<size_t>(i)],
              size);
  const auto* value = static_cast<const uint8_t*>(buffer);
  // A date or date-time holding its NULL encoding reads as no value, even with its null bit clear.
  return !((header.FieldType == ftDate || header.FieldType == ftDateTime) &&
           IsNullValue(header.FieldType, value));
}

void TBrisaDataset::SetFieldData(TField& field, const void* buffer) {
  TDatasetLock lock(*this);
  const TDataSetState state = State();
  // Writes are allowed only in these states; any other state throws the not-editing error.
  switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
      break;
    default:
      throw BTblException(kErrNotEditing, Name());
  }
  char* target = ActiveRecordBuffer();
  if (target == nullptr || !cursorOpen_) return;
  if (!field.IsDataField()) {
    char* area = target + RecordSize() + 8 + field.Offset();
    // The flag byte records whether the calculated field has a value.
    area[0] = buffer != nullptr ? 1 : 0;
    if (buffer != nullptr) std::memcpy(area + 1, buffer, static_cast<size_t>(field.DataSize()));
    return;
  }
  const int32_t i = field.FieldNo() - 1;
  // A field number below 1 is ignored.
  if (i < 0) return;
  const int32_t fieldCount = FieldCountOfTable();
  if (i > fieldCount) throw Exception("Error in TBrisaDataSet.SetFieldData - FieldNo > fieldCount.");
  if (i == fieldCount) {
    // The autoinc value is the engine's to give.
    if (dataManager_->State().tableHeader.AutoIncKind != kVisibleAutoInc) return;
  } else {
    field.Validate(buffer);
    const TFieldHeader& header = dataManager_->State().fieldHeaders[static_cast<size_t>(i)];
    const auto* value = static_cast<const uint8_t*>(buffer);
    // A null pointer or the type's NULL encoding sets the null bit; a blob is NULL only for a null
    // pointer.
    const bool isNull = value == nullptr || (!IsBlobType(header.FieldType) &&
                                             IsNullValue(header.FieldType, value));
    SetNullBit(target, i, isNull);
    // Blob values are not copied into the record here.
    if (!isNull && !IsBlobType(header.FieldType)) {
      const int32_t size = std::min(WrittenSize(header), field.DataSize());
      std::memcpy(target + dataManager_->State().geometry.FieldOffsets[static_cast<size_t>(i)],
                  value, static_cast<size_t>(std::max(0, size)));
    }
  }
  // Change notification is skipped in the calculated, filter and new-value states.
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue) FieldChanged(field);
}

bool TBrisaDataset::GetIsIndexField(const TField& field) {
  TDatasetLock lock(*this);
  if (!cursorOpen_ || !field.IsDataField()) return false;
  const int32_t i = field.FieldNo() - 1;
  // The autoinc field appears as kAutoIncFieldNo in index field lists.
  const int32_t key = i == FieldCountOfTable() ? kAutoIncFieldNo : i;
  const std::vector<int32_t>& keys = dataManager_->Indexes()[currentIndex_].header.FieldNumbers;
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace quillo
