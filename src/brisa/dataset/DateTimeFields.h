#pragma once
// Date and time fields, 8 bytes in the record:
//   ftDate     int32 day number (day 1 = 0001-01-01), then 4 zero bytes
//   ftTime     int32 milliseconds since midnight, then 4 zero bytes
//   ftDateTime double: day number * 86,400,000 + milliseconds
// AsDateTime is a TDateTime; AsString the ISO 8601 text of DateTime.h.
// Stored bytes that are no valid date or time raise EConvertError.

#include "brisa/dataset/DateTime.h"
#include "brisa/dataset/Field.h"

namespace quillo {

// ftDate, ftTime and ftDateTime.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TFieldType dataType = ftDateTime) : TField(dataType, 0) {}
  int32_t DataSize() const override { return 8; }
  TDateTime AsDateTime() const override;
  // A date field keeps the day only, a time field the time of day only.
  void SetAsDateTime(TDateTime value) override;
  double AsFloat() const override { return AsDateTime(); }
  void SetAsFloat(double value) override { SetAsDateTime(value); }
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant::FromDateTime(AsDateTime()); }

 private:
  // False when NULL.
  bool ReadStamp(TTimeStamp& stamp) const;
};

}  // namespace quillo
