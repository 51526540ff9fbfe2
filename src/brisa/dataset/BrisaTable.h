#pragma once
// TBrisaTable: the dataset of one table, with what only a whole table can
// do: make its files, ask whether they exist, delete them.

#include <vector>

#include "brisa/dataset/BrisaDataset.h"
#include "brisa/tables/TableDefinitions.h"

namespace quillo {

class TBrisaTable : public TBrisaDataset {
 public:
  explicit TBrisaTable(TComponent* owner = nullptr) : TBrisaDataset(owner) {}
  ~TBrisaTable() override = default;

  // Makes the table's files anew from the definitions, with this table's
  // Password, Encrypted, BLOBCompression and BLOBBlockSize. The table must
  // be closed.
  void CreateTable(const std::vector<TFieldDefinition>& fields,
                   const std::vector<TIndexDefinition>& indexes = {});
  // Whether the table's data file exists in its database.
  bool Exists();
  // Deletes the files of the closed table; refused while any dataset has
  // the table open.
  void DeleteTable() { InternalDeleteTable(); }
};

}  // namespace quillo
