/*
 * Manages a dataset's field list: lookup by case-insensitive name, adding persistent fields while
 * the dataset is closed, building default fields from the field definitions when it opens, and
 * filling calculated and lookup fields for a record buffer. OpenFields must run before records are
 * read, since it binds each data field to its definition's number and lays out calculated fields
 * in the calculated-field area whose size GetCalcFields checks; DestroyDefaultFields undoes the
 * default part. The two DataConvert overloads move text between a field's native buffer and UTF-16
 * as little-endian two-byte units.
 */
#include <algorithm>

#include "base/TextCase.h"
#include "brisa/dataset/DataSet.h"
#include "brisa/dataset/FieldFactory.h"

namespace quillo {

// Linear search comparing names with ASCII case folding, so "Name" and "NAME" find the same field;
// the first match wins.
TField* TDataSet::FindField(std::string_view name) const {
  for (const auto& field : fields_)
    if (SameTextAscii(field->FieldName(), name)) return field.get();
  return nullptr;
}

// Unlike FindField, a missing name is an error here rather than nullptr.
TField& TDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (!field) DatabaseError("Field '" + std::string(name) + "' not found");
  return *field;
}

// Fields added here are marked persistent, which keeps them through DestroyDefaultFields and stops
// OpenFields from building default fields.
TField& TDataSet::AddField(std::unique_ptr<TField> field, std::string name, TFieldKind kind) {
  if (Active()) DatabaseError("Cannot add field '" + name + "' to an open dataset");
  if (FindField(name)) DatabaseError("Duplicate field name '" + name + "'");
  field->SetFieldName(std::move(name));
  field->SetFieldKind(kind);
  field->dataSet_ = this;
  field->persistent_ = true;
  fields_.push_back(std::move(field));
  return *fields_.back();
}

void TDataSet::OpenFields() {
  // Only a persistent data field counts, so persistent calculated or lookup fields alone still let
  // the defaults be built.
  const bool anyDataField = std::any_of(fields_.begin(), fields_.end(), [](const auto& field) {
    return field->persistent_ && field->IsDataField();
  });
  if (!anyDataField) {
    // Default fields come first, in the order of their definitions.
    std::vector<std::unique_ptr<TField>> created;
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
      const TFieldDef& def = fieldDefs_[i];
      auto field = CreateFieldForType(def.DataType, def.Size);
      if (!field) DatabaseError("Field '" + def.Name + "' is of an unknown type");
      field->SetFieldName(def.Name);
      field->Required = def.Required;
      field->dataSet_ = this;
      created.push_back(std::move(field));
    }
    // The existing fields follow the defaults, so a dataset holding only calculated fields lists
    // the table columns first.
    for (auto& field : fields_) created.push_back(std::move(field));
    fields_ = std::move(created);
  }
  calcFieldsSize_ = 0;
  for (auto& field : fields_) {
    if (field->IsDataField()) {
      // Each data field must match a definition in name, type and size; a persistent field whose
      // column changed type raises here instead of reading the wrong bytes.
      const TFieldDef* def = fieldDefs_.Find(field->FieldName());
      if (!def) DatabaseError("Field '" + field->FieldName() + "' not found");
      if (def->DataType != field->DataType() || def->Size != field->Size())
        DatabaseError("Type mismatch for field '" + field->FieldName() + "'");
      field->fieldNo_ = def->FieldNo;
    } else {
      field->fieldNo_ = -1;
      // Calculated fields are packed one after another, each taking one byte more than its data
      // size: sizes 4 and 8 give offsets 0 and 5 and a total of 14.
      field->offset_ = calcFieldsSize_;
      calcFieldsSize_ += 1 + field->DataSize();
    }
  }
}

void TDataSet::DestroyDefaultFields() {
  // Removes the fields OpenFields built, since persistent_ is never set on them, and clears the
  // numbers of the survivors.
  std::erase_if(fields_, [](const auto& field) { return !field->persistent_; });
  for (auto& field : fields_) field->fieldNo_ = 0;
}

void TDataSet::GetCalcFields(char* buffer) {
  // Nothing to do when there are no calculated fields and no handler.
  if (calcFieldsSize_ == 0 && !OnCalcFields) return;
  TempState calculating(*this, dsCalcFields, buffer);
  // Values are cleared first, then lookups are filled, then the handler runs, so the handler can
  // read lookup results.
  ClearCalcFields(buffer);
  CalculateLookupFields();
  Notify(OnCalcFields);
}

void TDataSet::CalculateLookupFields() {
  for (auto& field : fields_) {
    // Skips non-lookup fields and lookups whose source dataset is missing or closed; those keep
    // the cleared value.
    if (!field->Lookup() || !field->LookupDataSet || !field->LookupDataSet->Active()) continue;
    std::vector<TVariant> keys;
    std::string_view names = field->KeyFields;
    while (!names.empty()) {
      // Splits KeyFields on ';': "A;B" gives "A", then "B" once find returns npos and min clamps
      // both cut and prefix removal to the remaining length.
      const size_t end = std::min(names.find(';'), names.size());
      keys.push_back(FieldByName(names.substr(0, end)).Value());
      names.remove_prefix(std::min(end + 1, names.size()));
    }
    // One key is passed as a plain value and several as an array, the form Lookup accepts for one
    // or several key fields.
    const TVariant keyValues = keys.size() == 1 ? keys.front() : TVariant(std::move(keys));
    field->SetValue(
        field->LookupDataSet->Lookup(field->LookupKeyFields, keyValues, field->LookupResultField));
  }
}

void TDataSet::FieldChanged(TField& field) {
  // Changes outside edit and insert states are ignored entirely, OnChange handler included.
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (field.IsDataField() || field.FieldKind() == TFieldKind::fkInternalCalc) modified_ = true;
  if (field.OnChange) field.OnChange(field);
  // Only a data field change recalculates, so writing a calculated field does not start another
  // calculation.
  if (AutoCalcFields && field.IsDataField()) GetCalcFields(activeBuffer_);
}

void TDataSet::CheckRequiredFields() {
  for (const auto& field : fields_)
    if (field->Required && !field->ReadOnly && field->IsDataField() && field->IsNull())
      DatabaseError("Field '" + field->FieldName() + "' must have a value");
}

std::u16string TDataSet::DataConvert(const TField& field, const void* native) {
  const auto* units = static_cast<const unsigned char*>(native);
  std::u16string value;
  // Reads whole two-byte units only, stopping at a zero unit or at DataSize: a DataSize of 6
  // yields at most three characters, and an odd last byte is ignored.
  for (int32_t i = 0; i + 1 < field.DataSize(); i += 2) {
    const auto unit = static_cast<char16_t>(units[i] | (units[i + 1] << 8));
    if (unit == 0) break;
    value += unit;
  }
  return value;
}

void TDataSet::DataConvert(const TField& field, std::u16string_view value, void* native) {
  auto* bytes = static_cast<unsigned char*>(native);
  const size_t capacity =
      static_cast<size_t>(field.DataSize()) / 2;  // units, the ending zero included
  // A buffer under two bytes has no room even for the terminator, so nothing is written.
  if (capacity == 0) return;
  // One unit is kept for the terminating zero: DataSize 6 gives capacity 3, so "abcd" is cut to
  // "ab" followed by a zero unit.
  const size_t count = std::min(value.size(), capacity - 1);
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(value[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(value[i] >> 8);
  }
  bytes[2 * count] = bytes[2 * count + 1] = 0;
}

}  // namespace quillo
