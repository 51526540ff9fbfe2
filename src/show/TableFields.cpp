/*
 * Wraps each TBrisaTable field as an IRecordField, cached by field object so each field gets one
 * wrapper.
 */
#include "show/TableFields.h"

#include "base/Exception.h"
#include "brisa/dataset/BlobField.h"

namespace quillo {

IRecordField& TableFields::Get(TBrisaTable& table, const std::string& name) {
  TField& field = table.FieldByName(name);
  // operator[] makes the empty entry that the first request fills.
  std::unique_ptr<Field>& wrapper = fields_[&field];
  if (!wrapper) wrapper = std::make_unique<Field>(field);
  return *wrapper;
}

void TableFields::Field::SaveToStream(TStream& target) const {
  const auto* blob = dynamic_cast<const TBlobField*>(&field_);
  // Only a TBlobField can save to a stream, and the checked cast decides.
  if (blob == nullptr) throw Exception("Field '" + field_.FieldName() + "' holds no blob");
  blob->SaveToStream(target);
}

std::unique_ptr<TStream> TableFields::Field::CreateBlobStream() const {
  return field_.DataSet()->CreateBlobStream(field_, TBlobStreamMode::bmRead);
}

}  // namespace quillo
