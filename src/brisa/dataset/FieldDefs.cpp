/*
 * Builds and searches a dataset's column definitions. Each one is held by a unique_ptr, so the
 * reference that Add returns keeps pointing at the same definition when more are added.
 */
#include "brisa/dataset/FieldDefs.h"

#include "base/TextCase.h"

namespace quillo {

TFieldDef& TFieldDefs::Add(std::string name, TFieldType dataType, int32_t size, bool required) {
  auto def = std::make_unique<TFieldDef>();
  def->Name = std::move(name);
  def->DataType = dataType;
  def->Size = size;
  def->Required = required;
  // Count is read before the push, so the first definition gets FieldNo 1.
  def->FieldNo = Count() + 1;
  defs_.push_back(std::move(def));
  return *defs_.back();
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(defs_[static_cast<size_t>(i)]->Name, name)) return i;
  return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : defs_[static_cast<size_t>(index)].get();
}

}  // namespace quillo
