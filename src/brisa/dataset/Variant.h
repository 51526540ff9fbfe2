#pragma once
// TVariant: the value of a field, a search key or a lookup result. It holds
// nothing (null), a Boolean, a 64-bit integer, a double, an 8-bit string, a
// date-time, or an array of variants (several keys or results at once).

#include <cstdint>
#include <string>
#include <vector>

#include "brisa/dataset/DateTime.h"

namespace quillo {

class TVariant {
 public:
  enum class Kind { Null, Boolean, Integer, Float, String, DateTime, Array };

  TVariant() = default;
  TVariant(bool value) : kind_(Kind::Boolean), integer_(value ? 1 : 0) {}
  TVariant(int value) : kind_(Kind::Integer), integer_(value) {}
  TVariant(int64_t value) : kind_(Kind::Integer), integer_(value) {}
  TVariant(double value) : kind_(Kind::Float), float_(value) {}
  TVariant(std::string value) : kind_(Kind::String), string_(std::move(value)) {}
  TVariant(const char* value) : TVariant(std::string(value)) {}
  TVariant(std::vector<TVariant> items) : kind_(Kind::Array), items_(std::move(items)) {}
  static TVariant FromDateTime(TDateTime value);

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsArray() const { return kind_ == Kind::Array; }

  // Conversions; a null or an array converts to nothing and raises
  // EConvertError, as does text that does not read as the wanted type.
  bool AsBoolean() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;
  const std::vector<TVariant>& Items() const { return items_; }

  bool operator==(const TVariant& other) const;

 private:
  Kind kind_ = Kind::Null;
  int64_t integer_ = 0;
  double float_ = 0;
  std::string string_;
  std::vector<TVariant> items_;
};

}  // namespace quillo
