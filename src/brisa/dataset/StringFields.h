#pragma once
// Text and byte fields. Record encodings: ftString holds 8-bit characters
// ended by a zero byte in Size + 1 bytes (a longer value is cut to Size);
// ftWideString holds UTF-16 units ended by a zero unit in 2 * Size + 2 bytes,
// converted by the dataset's DataConvert; ftBytes holds exactly Size bytes.
// Text fields read and write numbers, Booleans and dates as their text.

#include <string>

#include "brisa/dataset/Field.h"

namespace quillo {

class TTextField : public TField {
 public:
  using TField::TField;

  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant(AsString()); }
};

class TStringField : public TTextField {
 public:
  explicit TStringField(int32_t size) : TTextField(ftString, size) {}
  int32_t DataSize() const override { return Size() + 1; }
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
};

class TWideStringField : public TTextField {
 public:
  explicit TWideStringField(int32_t size) : TTextField(ftWideString, size) {}
  int32_t DataSize() const override { return 2 * Size() + 2; }
  std::u16string AsWideString() const;
  void SetAsWideString(std::u16string_view value);
  // UTF-8 text.
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
};

class TBytesField : public TField {
 public:
  explicit TBytesField(int32_t size) : TField(ftBytes, size) {}
  int32_t DataSize() const override { return Size(); }
  // The Size bytes; a shorter value is padded with zero bytes, a longer one cut.
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant(AsString()); }
};

}  // namespace quillo
