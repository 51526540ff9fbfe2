#pragma once
// TFieldDef / TFieldDefs: what a dataset's records hold, as the concrete
// dataset describes it when it opens: one definition per column, in order.
// A definition's FieldNo is its position + 1.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/FieldType.h"

namespace quillo {

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int32_t Size = 0;  // characters of a string, bytes of ftBytes, else 0
  bool Required = false;
  int32_t FieldNo = 0;
};

class TFieldDefs {
 public:
  TFieldDef& Add(std::string name, TFieldType dataType, int32_t size = 0, bool required = false);
  void Clear() { defs_.clear(); }
  int Count() const { return static_cast<int>(defs_.size()); }
  const TFieldDef& operator[](int index) const { return *defs_.at(static_cast<size_t>(index)); }
  // Position of the definition with this name (letter case ignored), or -1.
  int IndexOf(std::string_view name) const;
  const TFieldDef* Find(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<TFieldDef>> defs_;
};

}  // namespace quillo
