#pragma once
// Number and Boolean fields. Record encodings (little-endian):
//   ftSmallint int16, ftWord uint16, ftInteger and ftAutoInc int32,
//   ftLargeint int64; ftBoolean 2 bytes, the first non-zero for True (True
//   is written as 01 00); ftFloat and ftCurrency an IEEE double; ftBCD 8
//   bytes kept as a currency value, a signed 64-bit count of 1/10000.
// A value outside the type's range raises EConvertError.

#include "brisa/dataset/Field.h"

namespace quillo {

// Every whole-number type: ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint.
class TIntegerField : public TField {
 public:
  explicit TIntegerField(TFieldType dataType);
  int32_t DataSize() const override;
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override { return static_cast<double>(AsLargeInt()); }
  // Rounded to the nearest whole number.
  void SetAsFloat(double value) override;
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant(AsLargeInt()); }
};

class TBooleanField : public TField {
 public:
  TBooleanField() : TField(ftBoolean, 0) {}
  int32_t DataSize() const override { return 2; }
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  std::string AsString() const override;  // "True", "False", "" when NULL
  void SetAsString(std::string_view value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant(AsBoolean()); }
};

// ftFloat and ftCurrency.
class TFloatField : public TField {
 public:
  explicit TFloatField(TFieldType dataType = ftFloat) : TField(dataType, 0) {}
  int32_t DataSize() const override { return 8; }
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  int64_t AsLargeInt() const override;  // rounded
  void SetAsLargeInt(int64_t value) override { SetAsFloat(static_cast<double>(value)); }
  std::string AsString() const override;  // shortest text that reads back the same
  void SetAsString(std::string_view value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant(AsFloat()); }
};

class TBCDField : public TField {
 public:
  TBCDField() : TField(ftBCD, 0) {}
  int32_t DataSize() const override { return 8; }
  // The stored count of 1/10000.
  int64_t AsCurrencyUnits() const;
  void SetAsCurrencyUnits(int64_t units);
  double AsFloat() const override { return static_cast<double>(AsCurrencyUnits()) / 10000; }
  void SetAsFloat(double value) override;
  int64_t AsLargeInt() const override;  // rounded
  void SetAsLargeInt(int64_t value) override;
  // Exact decimal text without trailing zeros: "-12.5", "3".
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant(AsFloat()); }
};

}  // namespace quillo
