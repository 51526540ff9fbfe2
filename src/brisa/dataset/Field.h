#pragma once
// TField: one column of a dataset's current record. A field reads and writes
// its value through its dataset (GetFieldData / SetFieldData) in the record
// encoding of its type, and converts between that encoding and the As...
// accessors. The kinds for each type live in their own files; this base
// raises "Cannot access field 'X' as type T" for a conversion a kind lacks.
//
// Reading a NULL field gives "", 0, 0.0, false or day 0 and a null Value.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/FieldType.h"
#include "base/TObject.h"
#include "brisa/dataset/Variant.h"

namespace quillo {

class TDataSet;

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

class TField : public TObject {
 public:
  using TFieldNotifyEvent = std::function<void(TField&)>;

  TField(TFieldType dataType, int32_t size);
  ~TField() override = default;

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name) { fieldName_ = std::move(name); }
  TFieldType DataType() const { return dataType_; }
  int32_t Size() const { return size_; }
  // 1-based position of the column among the dataset's field definitions;
  // -1 for a calculated or lookup field, 0 while unbound.
  int32_t FieldNo() const { return fieldNo_; }
  TFieldKind FieldKind() const { return kind_; }
  void SetFieldKind(TFieldKind kind) { kind_ = kind; }
  bool Calculated() const { return kind_ == TFieldKind::fkCalculated; }
  bool Lookup() const { return kind_ == TFieldKind::fkLookup; }
  bool IsDataField() const { return kind_ == TFieldKind::fkData; }
  // Start of this calculated or lookup field within the record's calculated
  // area: a has-value byte, then DataSize bytes of value.
  int32_t Offset() const { return offset_; }
  TDataSet* DataSet() const { return dataSet_; }
  // Bytes of the record encoding (0 for blobs, whose values are streams).
  virtual int32_t DataSize() const = 0;
  bool IsBlob() const { return IsBlobType(dataType_); }

  bool Required = false;
  bool ReadOnly = false;
  // Lookup fields: the value of LookupResultField in the record of
  // LookupDataSet whose LookupKeyFields equal this dataset's KeyFields.
  TDataSet* LookupDataSet = nullptr;
  std::string KeyFields;
  std::string LookupKeyFields;
  std::string LookupResultField;

  TFieldNotifyEvent OnValidate;  // before a value is stored; reading the field gives the new value
  TFieldNotifyEvent OnChange;    // after a value was stored

  bool IsNull() const;
  void Clear() { SetData(nullptr); }

  virtual std::string AsString() const;
  virtual void SetAsString(std::string_view value);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t value) { SetAsLargeInt(value); }
  virtual int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(int64_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TVariant Value() const;
  // A null variant clears the field; other kinds go through the matching As... setter.
  void SetValue(const TVariant& value);

  // The record encoding: GetData fills DataSize bytes (when buffer is given)
  // and says whether there is a value; SetData stores them, null clears.
  bool GetData(void* buffer) const;
  void SetData(const void* buffer);
  // Runs OnValidate with the value about to be stored (the dataset calls it
  // from SetFieldData).
  void Validate(const void* buffer);

 protected:
  // The dataset, or EDatabaseError for a field that belongs to none.
  TDataSet& OwnerDataSet() const;
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void RangeError(std::string_view value) const;
  // A value of this field's type as a variant; called only when not NULL.
  virtual TVariant NonNullValue() const = 0;

 private:
  friend class TDataSet;

  std::string fieldName_;
  TFieldType dataType_;
  int32_t size_;
  int32_t fieldNo_ = 0;
  int32_t offset_ = 0;
  TFieldKind kind_ = TFieldKind::fkData;
  TDataSet* dataSet_ = nullptr;
  bool persistent_ = false;
  const void* validating_ = nullptr;
  bool isValidating_ = false;
};

}  // namespace quillo
