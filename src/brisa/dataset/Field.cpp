/*
 * Base field behaviour: typed accessors that raise unless a subclass overrides them, a variant
 * Value built from those accessors, and raw access to the field's bytes through its owning
 * dataset. Validate briefly redirects GetData to the proposed buffer, so an OnValidate handler
 * reads the value about to be written.
 */
#include "brisa/dataset/Field.h"

#include <cstring>
#include <limits>
#include <string>

#include "brisa/dataset/DataSet.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo {

TField::TField(TFieldType dataType, int32_t size) : dataType_(dataType), size_(size) {}

bool TField::IsNull() const {
  // A zero-size field is asked with no buffer; otherwise a scratch buffer of DataSize bytes
  // receives the data. GetData returning false means NULL.
  if (DataSize() == 0) return !GetData(nullptr);
  std::string value(static_cast<size_t>(DataSize()), '\0');
  return !GetData(value.data());
}

int32_t TField::AsInteger() const {
  const int64_t value = AsLargeInt();
  // Narrowed from the 64-bit value, so 3000000000 raises through RangeError.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    RangeError(std::to_string(value));
  return static_cast<int32_t>(value);
}

std::string TField::AsString() const {
  // AccessError always throws, so none of these base accessors returns.
  AccessError("String");
}
void TField::SetAsString(std::string_view) {
  AccessError("String");
}
int64_t TField::AsLargeInt() const {
  AccessError("Integer");
}
void TField::SetAsLargeInt(int64_t) {
  AccessError("Integer");
}
double TField::AsFloat() const {
  AccessError("Float");
}
void TField::SetAsFloat(double) {
  AccessError("Float");
}
TDateTime TField::AsDateTime() const {
  AccessError("DateTime");
}
void TField::SetAsDateTime(TDateTime) {
  AccessError("DateTime");
}
bool TField::AsBoolean() const {
  AccessError("Boolean");
}
void TField::SetAsBoolean(bool) {
  AccessError("Boolean");
}

TVariant TField::Value() const {
  return IsNull() ? TVariant() : NonNullValue();
}

void TField::SetValue(const TVariant& value) {
  switch (value.GetKind()) {
    case TVariant::Kind::Null:
      Clear();
      break;
    case TVariant::Kind::Boolean:
      SetAsBoolean(value.AsBoolean());
      break;
    case TVariant::Kind::Integer:
      // Every integer goes through the 64-bit setter.
      SetAsLargeInt(value.AsInteger());
      break;
    case TVariant::Kind::Float:
      SetAsFloat(value.AsFloat());
      break;
    case TVariant::Kind::DateTime:
      SetAsDateTime(value.AsDateTime());
      break;
    case TVariant::Kind::String:
      SetAsString(value.AsString());
      break;
    case TVariant::Kind::Array:
      throw EConvertError("Cannot assign an array of values to field '" + fieldName_ + "'");
  }
}

bool TField::GetData(void* buffer) const {
  // While Validate runs, the proposed buffer stands in for the record, and a null buffer reads as
  // NULL.
  if (isValidating_) {
    if (validating_ && buffer) std::memcpy(buffer, validating_, static_cast<size_t>(DataSize()));
    return validating_ != nullptr;
  }
  return OwnerDataSet().GetFieldData(*this, buffer);
}

void TField::SetData(const void* buffer) {
  TDataSet& dataSet = OwnerDataSet();
  const TDataSetState state = dataSet.State();
  // Read-only fields can still be written while the dataset computes calculated fields.
  if (ReadOnly && state != dsCalcFields && state != dsInternalCalc)
    throw EDatabaseError("Field '" + fieldName_ + "' cannot be modified");
  dataSet.SetFieldData(*this, buffer);
}

void TField::Validate(const void* buffer) {
  // Without a handler nothing is redirected.
  if (!OnValidate) return;
  validating_ = buffer;
  isValidating_ = true;
  // Restore clears the redirection even when OnValidate throws.
  struct Restore {
    TField& field;
    ~Restore() {
      field.isValidating_ = false;
      field.validating_ = nullptr;
    }
  } restore{*this};
  OnValidate(*this);
}

TDataSet& TField::OwnerDataSet() const {
  // A field that is not attached to a dataset raises on every data access.
  if (!dataSet_) throw EDatabaseError("Field '" + fieldName_ + "' has no dataset");
  return *dataSet_;
}

void TField::AccessError(const char* typeName) const {
  throw EDatabaseError("Cannot access field '" + fieldName_ + "' as type " + typeName);
}

void TField::RangeError(std::string_view value) const {
  throw EConvertError("Value " + std::string(value) + " is out of range for field '" + fieldName_ +
                      "'");
}

}  // namespace quillo
