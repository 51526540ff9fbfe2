#pragma once
// The fields of an open engine table as the player reads them: one wrapper
// per field object, made when first asked for. Forget them when the table
// closes: its field objects go with it.

#include <map>
#include <memory>
#include <string>

#include "brisa/dataset/BrisaTable.h"
#include "brisa/dataset/Field.h"
#include "show/RecordSource.h"

namespace quillo {

class TableFields {
 public:
  IRecordField& Get(TBrisaTable& table, const std::string& name);
  void Forget() { fields_.clear(); }

 private:
  class Field : public IRecordField {
   public:
    explicit Field(TField& field) : field_(field) {}
    std::string AsString() const override { return field_.AsString(); }
    // Raises for a field that holds no blob.
    void SaveToStream(TStream& target) const override;
    std::unique_ptr<TStream> CreateBlobStream() const override;

   private:
    TField& field_;
  };

  std::map<const TField*, std::unique_ptr<Field>> fields_;
};

}  // namespace quillo
