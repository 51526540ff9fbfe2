#pragma once
// Published properties of the option records: each class declares a table of
// its properties in declaration order, base class first, with each
// property's name, kind and typed access. The property saver loads and saves
// by this table, by name, without per-class code.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/StringList.h"

namespace quillo {

class TPropertySaver;

enum class PropertyKind { Integer, Enumeration, Boolean, Set, String, Float, StringList, Saver };

template <class T>
struct PropertyAccess {
  std::function<T(const TPropertySaver&)> get;
  std::function<void(TPropertySaver&, T)> set;
};

struct PropertyInfo {
  std::string name;
  PropertyKind kind;
  // Enumeration and Boolean values and set elements, by ordinal.
  std::vector<std::string> identifiers;
  // Ordinals (integer, enumeration, Boolean, set as a bit mask), strings,
  // floats, the owned string list, the nested saver.
  std::variant<PropertyAccess<int64_t>, PropertyAccess<std::string>, PropertyAccess<double>,
               std::function<TStringList&(TPropertySaver&)>,
               std::function<TPropertySaver&(TPropertySaver&)>>
      access;
};

using PropertyTable = std::vector<PropertyInfo>;

// A derived class's table: the base's properties, then its own.
PropertyTable InheritProperties(const PropertyTable& base, std::vector<PropertyInfo> own);
// The property named name (ASCII case ignored), or nullptr.
const PropertyInfo* FindProperty(const PropertyTable& table, std::string_view name);

// The value as text: decimal integers, identifiers, set elements joined by
// "," (empty for the empty set), strings as they are, shortest exact floats.
// Raises Exception for list and saver properties, which have no text.
std::string PropertyText(const PropertyInfo& info, const TPropertySaver& object);
// Sets the value from such a text; sets may also be separated by blanks and
// enclosed in "[" "]". Raises Exception for a text that does not convert.
void SetPropertyText(const PropertyInfo& info, TPropertySaver& object, std::string_view text);

// Typed access by member, for the tables. C is the class that declares field.
template <class C>
PropertyInfo IntegerProperty(std::string name, int32_t C::*field) {
  return {std::move(name),
          PropertyKind::Integer,
          {},
          PropertyAccess<int64_t>{
              [field](const TPropertySaver& o) { return int64_t{static_cast<const C&>(o).*field}; },
              [field](TPropertySaver& o, int64_t v) {
                static_cast<C&>(o).*field = static_cast<int32_t>(v);
              }}};
}

template <class C>
PropertyInfo BooleanProperty(std::string name, bool C::*field) {
  return {std::move(name),
          PropertyKind::Boolean,
          {"False", "True"},
          PropertyAccess<int64_t>{
              [field](const TPropertySaver& o) { return int64_t{static_cast<const C&>(o).*field}; },
              [field](TPropertySaver& o, int64_t v) { static_cast<C&>(o).*field = v != 0; }}};
}

template <class C, class E>
PropertyInfo EnumerationProperty(std::string name, E C::*field,
                                 std::vector<std::string> identifiers) {
  return {std::move(name), PropertyKind::Enumeration, std::move(identifiers),
          PropertyAccess<int64_t>{[field](const TPropertySaver& o) {
                                    return static_cast<int64_t>(static_cast<const C&>(o).*field);
                                  },
                                  [field](TPropertySaver& o, int64_t v) {
                                    static_cast<C&>(o).*field = static_cast<E>(v);
                                  }}};
}

// A set of up to 32 elements held as a bit mask, bit n for identifiers[n].
template <class C>
PropertyInfo SetProperty(std::string name, uint32_t C::*field,
                         std::vector<std::string> identifiers) {
  return {std::move(name), PropertyKind::Set, std::move(identifiers),
          PropertyAccess<int64_t>{
              [field](const TPropertySaver& o) { return int64_t{static_cast<const C&>(o).*field}; },
              [field](TPropertySaver& o, int64_t v) {
                static_cast<C&>(o).*field = static_cast<uint32_t>(v);
              }}};
}

template <class C>
PropertyInfo StringProperty(std::string name, std::string C::*field) {
  return {
      std::move(name),
      PropertyKind::String,
      {},
      PropertyAccess<std::string>{
          [field](const TPropertySaver& o) { return static_cast<const C&>(o).*field; },
          [field](TPropertySaver& o, std::string v) { static_cast<C&>(o).*field = std::move(v); }}};
}

template <class C>
PropertyInfo FloatProperty(std::string name, double C::*field) {
  return {std::move(name),
          PropertyKind::Float,
          {},
          PropertyAccess<double>{
              [field](const TPropertySaver& o) { return static_cast<const C&>(o).*field; },
              [field](TPropertySaver& o, double v) { static_cast<C&>(o).*field = v; }}};
}

template <class C>
PropertyInfo StringListProperty(std::string name, TStringList C::*field) {
  return {std::move(name),
          PropertyKind::StringList,
          {},
          std::function<TStringList&(TPropertySaver&)>(
              [field](TPropertySaver& o) -> TStringList& { return static_cast<C&>(o).*field; })};
}

template <class C, class S>
PropertyInfo SaverProperty(std::string name, S C::*field) {
  return {std::move(name),
          PropertyKind::Saver,
          {},
          std::function<TPropertySaver&(TPropertySaver&)>(
              [field](TPropertySaver& o) -> TPropertySaver& { return static_cast<C&>(o).*field; })};
}

}  // namespace quillo
