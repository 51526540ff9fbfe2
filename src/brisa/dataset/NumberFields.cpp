/*
 * Converts between the little-endian record encodings of whole-number, Boolean, floating and BCD
 * fields and the As... accessors. Getters read through GetData into a zeroed buffer, so a NULL
 * field yields 0 or false. Setters encode the value and store it through SetData. An empty string
 * clears the field to NULL. Conversions between kinds check the range before rounding or scaling,
 * so their integer arithmetic does not overflow.
 */
#include "brisa/dataset/NumberFields.h"

#include <cmath>
#include <limits>

#include "base/LittleEndian.h"
#include "brisa/dataset/DbErrors.h"
#include "brisa/dataset/TextValues.h"

namespace quillo {

namespace {

struct IntegerRange {
  int64_t min, max;
};

// ftInteger, ftAutoInc and every other code fall to the int32 range, which matches the 4 bytes
// from DataSize.
IntegerRange RangeOf(TFieldType type) {
  switch (type) {
    case ftSmallint:
      return {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    case ftWord:
      return {0, std::numeric_limits<uint16_t>::max()};
    case ftLargeint:
      return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    default:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  }
}

// Whether a double rounds to a value inside int64.
bool FitsInt64(double value) {
  // 9.2e18 is below 2^63 (about 9.223e18), so llround of any value that passes cannot overflow.
  // NaN and infinities fail the check.
  return std::isfinite(value) && std::fabs(value) < 9.2e18;
}

}  // namespace

TIntegerField::TIntegerField(TFieldType dataType) : TField(dataType, 0) {}

int32_t TIntegerField::DataSize() const {
  switch (DataType()) {
    case ftSmallint:
    case ftWord:
      return 2;
    case ftLargeint:
      return 8;
    default:
      return 4;
  }
}

int64_t TIntegerField::AsLargeInt() const {
  // Eight zeroed bytes hold the widest encoding. The type decides how many of them are read.
  unsigned char data[8] = {};
  if (!GetData(data)) return 0;
  switch (DataType()) {
    case ftSmallint:
      return LoadLE<int16_t>(data);
    case ftWord:
      // The value is loaded unsigned, so a stored 65535 reads back as 65535, not -1.
      return LoadLE<uint16_t>(data);
    case ftLargeint:
      return LoadLE<int64_t>(data);
    default:
      return LoadLE<int32_t>(data);
  }
}

void TIntegerField::SetAsLargeInt(int64_t value) {
  const IntegerRange range = RangeOf(DataType());
  // The range is checked against the type first, so the narrowing casts below never drop
  // significant bits. For example, ftSmallint -1 is stored as FF FF and reads back as -1 through
  // int16.
  if (value < range.min || value > range.max) RangeError(std::to_string(value));
  unsigned char data[8] = {};
  switch (DataSize()) {
    case 2:
      StoreLE<uint16_t>(data, static_cast<uint16_t>(value));
      break;
    case 8:
      StoreLE<int64_t>(data, value);
      break;
    default:
      StoreLE<int32_t>(data, static_cast<int32_t>(value));
  }
  SetData(data);
}

void TIntegerField::SetAsFloat(double value) {
  if (!FitsInt64(value)) RangeError(FloatToText(value));
  // llround rounds halves away from zero: 2.5 stores 3 and -2.5 stores -3. The result still passes
  // the type's range check in SetAsLargeInt.
  SetAsLargeInt(std::llround(value));
}

std::string TIntegerField::AsString() const {
  return IsNull() ? std::string() : std::to_string(AsLargeInt());
}

void TIntegerField::SetAsString(std::string_view value) {
  if (value.empty())
    Clear();
  else
    SetAsLargeInt(TextToInteger(value));
}

bool TBooleanField::AsBoolean() const {
  unsigned char data[2] = {};
  // Only the first byte decides. A NULL field reads as false.
  return GetData(data) && data[0] != 0;
}

void TBooleanField::SetAsBoolean(bool value) {
  const unsigned char data[2] = {static_cast<unsigned char>(value ? 1 : 0), 0};
  SetData(data);
}

std::string TBooleanField::AsString() const {
  return IsNull() ? std::string() : BooleanToText(AsBoolean());
}

void TBooleanField::SetAsString(std::string_view value) {
  if (value.empty())
    Clear();
  else
    SetAsBoolean(TextToBoolean(value));
}

double TFloatField::AsFloat() const {
  unsigned char data[8] = {};
  return GetData(data) ? LoadLE<double>(data) : 0;
}

void TFloatField::SetAsFloat(double value) {
  unsigned char data[8];
  StoreLE<double>(data, value);
  SetData(data);
}

int64_t TFloatField::AsLargeInt() const {
  const double value = AsFloat();
  // A NULL field reads as 0.0 and so gives 0. NaN, infinities and magnitudes near the int64 limits
  // raise an error instead of rounding.
  if (!FitsInt64(value)) RangeError(FloatToText(value));
  return std::llround(value);
}

std::string TFloatField::AsString() const {
  return IsNull() ? std::string() : FloatToText(AsFloat());
}

void TFloatField::SetAsString(std::string_view value) {
  if (value.empty())
    Clear();
  else
    SetAsFloat(TextToFloat(value));
}

int64_t TBCDField::AsCurrencyUnits() const {
  unsigned char data[8] = {};
  return GetData(data) ? LoadLE<int64_t>(data) : 0;
}

void TBCDField::SetAsCurrencyUnits(int64_t units) {
  unsigned char data[8];
  StoreLE<int64_t>(data, units);
  SetData(data);
}

void TBCDField::SetAsFloat(double value) {
  // The value is scaled to units before the check, so the check covers the product that is
  // rounded. For example, 1.23456 becomes 12345.6 and is stored as 12346.
  if (!FitsInt64(value * 10000)) RangeError(FloatToText(value));
  SetAsCurrencyUnits(std::llround(value * 10000));
}

int64_t TBCDField::AsLargeInt() const {
  const int64_t units = AsCurrencyUnits();
  // Integer division truncates toward zero, so rest keeps the sign of units and halves round away
  // from zero. For example, 25000 gives 3, -25000 gives -3 and 24999 gives 2.
  const int64_t whole = units / 10000, rest = units % 10000;
  return rest >= 5000 ? whole + 1 : rest <= -5000 ? whole - 1 : whole;
}

void TBCDField::SetAsLargeInt(int64_t value) {
  // These bounds keep value * 10000 inside int64.
  if (value > std::numeric_limits<int64_t>::max() / 10000 ||
      value < std::numeric_limits<int64_t>::min() / 10000)
    RangeError(std::to_string(value));
  SetAsCurrencyUnits(value * 10000);
}

std::string TBCDField::AsString() const {
  if (IsNull()) return {};
  const int64_t units = AsCurrencyUnits();
  const uint64_t magnitude =
      units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / 10000);
  // Adding 10000 and dropping the leading 1 pads the rest to four digits. For example, rest 500
  // gives "0500", which is trimmed to "05". Units -125000 end as "-12.5".
  std::string fraction = std::to_string(10000 + magnitude % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? text : text + "." + fraction;
}

void TBCDField::SetAsString(std::string_view value) {
  if (value.empty()) {
    Clear();
    return;
  }
  // Read the decimal text exactly: sign, digits, at most four decimals.
  const size_t point = value.find('.');
  std::string digits(value.substr(0, point));
  std::string decimals =
      point == std::string_view::npos ? std::string() : std::string(value.substr(point + 1));
  const bool validDecimals =
      decimals.size() <= 4 && decimals.find_first_not_of("0123456789") == std::string::npos;
  // The check rejects decimals with a sign, more than four decimals, and an integer part that is
  // empty or only a sign.
  if (!validDecimals || digits.empty() || digits == "-" || digits == "+")
    throw EConvertError("'" + std::string(value) + "' is not a valid BCD value");
  decimals.resize(4, '0');
  // The sign comes from the text, not from whole, so "-0.5" still gives -5000 even though whole is
  // 0.
  const bool negative = digits.front() == '-';
  const int64_t whole = TextToInteger(digits);
  const int64_t fraction = TextToInteger(decimals);
  // One is subtracted from the quotient to leave room for the up to 9999 fraction units added
  // next.
  if (whole > std::numeric_limits<int64_t>::max() / 10000 - 1 ||
      whole < std::numeric_limits<int64_t>::min() / 10000 + 1)
    RangeError(std::string(value));
  SetAsCurrencyUnits(whole * 10000 + (negative ? -fraction : fraction));
}

}  // namespace quillo
