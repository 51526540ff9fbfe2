/*
 * Implements TVariant's conversions and equality by switching on kind_, which picks the one member
 * that holds the value. integer_ holds Boolean and Integer, float_ holds Float and DateTime,
 * string_ holds text and items_ holds arrays. Text goes through the TextValues readers and writers
 * and the date-time text functions. A kind with no conversion reaches NoValue, which raises
 * EConvertError naming the wanted type.
 */
#include "brisa/dataset/Variant.h"

#include <cmath>

#include "brisa/dataset/DbErrors.h"
#include "brisa/dataset/TextValues.h"

namespace quillo {

namespace {

[[noreturn]] void NoValue(const char* wanted) {
  throw EConvertError(std::string("Could not convert variant to ") + wanted);
}

}  // namespace

// The kind is set after construction so that conversions and equality treat the value as a
// date-time rather than as a plain value of the constructor's kind.
TVariant TVariant::FromDateTime(TDateTime value) {
  TVariant v(value);
  v.kind_ = Kind::DateTime;
  return v;
}

bool TVariant::AsBoolean() const {
  switch (kind_) {
    case Kind::Boolean:
    case Kind::Integer:
      return integer_ != 0;
    case Kind::Float:
    case Kind::DateTime:
      return float_ != 0;
    case Kind::String:
      return TextToBoolean(string_);
    default:
      NoValue("Boolean");
  }
}

int64_t TVariant::AsInteger() const {
  switch (kind_) {
    case Kind::Boolean:
    case Kind::Integer:
      return integer_;
    case Kind::Float:
    case Kind::DateTime:
      // 9.2e18 lies just under 2^63 (about 9.223e18), so llround cannot overflow; infinities and
      // NaN are refused. llround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
      if (!std::isfinite(float_) || std::fabs(float_) >= 9.2e18) NoValue("Integer");
      return std::llround(float_);
    case Kind::String:
      return TextToInteger(string_);
    default:
      NoValue("Integer");
  }
}

double TVariant::AsFloat() const {
  switch (kind_) {
    case Kind::Boolean:
    case Kind::Integer:
      return static_cast<double>(integer_);
    case Kind::Float:
    case Kind::DateTime:
      return float_;
    case Kind::String:
      return TextToFloat(string_);
    default:
      NoValue("Float");
  }
}

TDateTime TVariant::AsDateTime() const {
  if (kind_ == Kind::String) return TextToDateTime(string_);
  // Booleans are refused here although AsFloat accepts them; every other kind goes through
  // AsFloat, so integer 2 becomes date-time 2.0.
  if (kind_ == Kind::Boolean) NoValue("DateTime");
  return AsFloat();
}

std::string TVariant::AsString() const {
  switch (kind_) {
    case Kind::Boolean:
      return BooleanToText(integer_ != 0);
    case Kind::Integer:
      return std::to_string(integer_);
    case Kind::Float:
      return FloatToText(float_);
    case Kind::DateTime:
      return DateTimeToText(float_);
    case Kind::String:
      return string_;
    default:
      NoValue("String");
  }
}

bool TVariant::operator==(const TVariant& other) const {
  // Kinds must match exactly: Integer 1 is not equal to Float 1.0, and true is not equal to
  // Integer 1. Arrays compare element by element through this operator.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null:
      return true;
    case Kind::Boolean:
    case Kind::Integer:
      return integer_ == other.integer_;
    case Kind::Float:
    case Kind::DateTime:
      return float_ == other.float_;
    case Kind::String:
      return string_ == other.string_;
    case Kind::Array:
      return items_ == other.items_;
  }
  // Reached only by a kind_ value outside the listed enumerators.
  return false;
}

}  // namespace quillo
