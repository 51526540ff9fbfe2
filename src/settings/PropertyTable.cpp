/*
 * Converts property values to and from the text kept in the store. Integers go as decimal digits,
 * enumerations and Booleans as their identifiers, sets as comma-joined identifiers over a bit
 * mask, and floats as the shortest round-trip text. Lookups ignore ASCII case. Any text that does
 * not convert raises Exception, which the saver catches.
 */
#include "settings/PropertyTable.h"

#include <charconv>

#include "base/Exception.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"
#include "settings/TextForms.h"

namespace quillo {

namespace {

const CharSet kSetSeparators = MakeCharSet(", ");

int64_t Ordinal(const PropertyInfo& info, const TPropertySaver& object) {
  return std::get<PropertyAccess<int64_t>>(info.access).get(object);
}

void SetOrdinal(const PropertyInfo& info, TPropertySaver& object, int64_t value) {
  std::get<PropertyAccess<int64_t>>(info.access).set(object, value);
}

// The ordinal of identifier (ASCII case ignored); raises for an unknown one.
int64_t IdentifierOrdinal(const PropertyInfo& info, std::string_view identifier) {
  for (size_t i = 0; i < info.identifiers.size(); ++i)
    if (SameTextAscii(info.identifiers[i], identifier)) return static_cast<int64_t>(i);
  // The caller receives the exception; for a set this aborts the whole parse.
  throw Exception("Invalid property element: " + std::string(identifier));
}

std::string IdentifierText(const PropertyInfo& info, int64_t ordinal) {
  // An ordinal outside the identifiers is written as its decimal number.
  if (ordinal >= 0 && ordinal < static_cast<int64_t>(info.identifiers.size()))
    return info.identifiers[static_cast<size_t>(ordinal)];
  return std::to_string(ordinal);
}

std::string SetText(const PropertyInfo& info, int64_t mask) {
  std::string text;
  // Bits past the identifiers or past bit 31 are dropped. Example: identifiers a, b, c and mask 5
  // give "a,c".
  for (size_t i = 0; i < info.identifiers.size() && i < 32; ++i) {
    if (!(mask & (int64_t{1} << i))) continue;
    if (!text.empty()) text += ',';
    text += info.identifiers[i];
  }
  return text;
}

// Example: " [a, c] " is trimmed, unbracketed and split on commas and blanks into a and c, giving
// 1 | 4 = 5. "[]" gives 0, and a repeated element sets the same bit again.
int64_t ParseSet(const PropertyInfo& info, std::string_view text) {
  text = Trim(text);
  if (text.starts_with('[') && text.ends_with(']')) text = text.substr(1, text.size() - 2);
  int64_t mask = 0;
  const int count = WordCount(text, kSetSeparators);
  for (int i = 1; i <= count; ++i)
    mask |= int64_t{1} << IdentifierOrdinal(info, ExtractWord(i, text, kSetSeparators));
  return mask;
}

std::string FloatText(double value) {
  char buffer[64];
  // 64 chars hold any shortest double text, so the result is not checked for overflow.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double ParseFloat(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse, so leading blanks, a leading "+" or trailing characters are
  // rejected, as is an empty text.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw Exception("'" + std::string(text) + "' is not a valid floating point value");
  return value;
}

}  // namespace

// Names are not merged: a name in both tables appears twice, and FindProperty returns the base's
// entry.
PropertyTable InheritProperties(const PropertyTable& base, std::vector<PropertyInfo> own) {
  PropertyTable table = base;
  for (PropertyInfo& info : own) table.push_back(std::move(info));
  return table;
}

const PropertyInfo* FindProperty(const PropertyTable& table, std::string_view name) {
  for (const PropertyInfo& info : table)
    if (SameTextAscii(info.name, name)) return &info;
  return nullptr;
}

std::string PropertyText(const PropertyInfo& info, const TPropertySaver& object) {
  switch (info.kind) {
    case PropertyKind::Integer:
      return std::to_string(Ordinal(info, object));
    case PropertyKind::Enumeration:
    case PropertyKind::Boolean:
      return IdentifierText(info, Ordinal(info, object));
    case PropertyKind::Set:
      return SetText(info, Ordinal(info, object));
    case PropertyKind::String:
      return std::get<PropertyAccess<std::string>>(info.access).get(object);
    case PropertyKind::Float:
      return FloatText(std::get<PropertyAccess<double>>(info.access).get(object));
    case PropertyKind::StringList:
    case PropertyKind::Saver:
      break;
  }
  throw Exception("Property " + info.name + " has no text form");
}

void SetPropertyText(const PropertyInfo& info, TPropertySaver& object, std::string_view text) {
  switch (info.kind) {
    case PropertyKind::Integer: {
      // Only texts in the int32 range convert, matching the int32_t fields of IntegerProperty.
      const std::optional<int32_t> value = ParseInt32(text);
      if (!value) throw Exception("'" + std::string(text) + "' is not a valid integer value");
      return SetOrdinal(info, object, *value);
    }
    case PropertyKind::Enumeration:
    case PropertyKind::Boolean:
      return SetOrdinal(info, object, IdentifierOrdinal(info, text));
    case PropertyKind::Set:
      return SetOrdinal(info, object, ParseSet(info, text));
    case PropertyKind::String:
      return std::get<PropertyAccess<std::string>>(info.access).set(object, std::string(text));
    case PropertyKind::Float:
      return std::get<PropertyAccess<double>>(info.access).set(object, ParseFloat(text));
    case PropertyKind::StringList:
    case PropertyKind::Saver:
      break;
  }
  throw Exception("Property " + info.name + " has no text form");
}

}  // namespace quillo
