#pragma once
// The player's show table on the engine: a TBrisaTable on table "Data" of a
// database opened read-only on the show file, walked forward, its fields
// read as the player reads them. Text comes as the table stores it
// (Windows-1252); the caption label turns it into UTF-8 when it draws.
//
// The database is the record source's own, with ReadOnly set, rather than
// one the table makes on the fly: only then is the container itself opened
// read-only, so that opening the table's files does not stamp their access
// times into a show file that happens to be writable. One record source may
// be open at a time in a session (its database has a fixed name).

#include <memory>
#include <string>

#include "base/Component.h"
#include "brisa/dataset/BrisaTable.h"
#include "brisa/dataset/Database.h"
#include "show/RecordSource.h"
#include "show/TableFields.h"

namespace quillo {

class BrisaRecordSource : public IRecordSource {
 public:
  BrisaRecordSource();
  BrisaRecordSource(const BrisaRecordSource&) = delete;
  BrisaRecordSource& operator=(const BrisaRecordSource&) = delete;

  // The show file: an existing database file, or an executable with a
  // database appended.
  void SetDatabaseFileName(const std::string& fileName) override;
  void SetTableName(const std::string& tableName) override;
  // Read-only, on disk, with the records cache and without automatic
  // indexes. A show file that does not exist raises (it is not made). A
  // failure raises an Exception that says why in the player's words: "no
  // such file", "the file is not a show (no container found)", "the show
  // needs a password", "the show has no table Data", "table Data is
  // damaged: " and the engine's message, ...
  void Open() override;
  void First() override { table_->First(); }
  void Next() override { table_->Next(); }
  bool Eof() const override { return table_->Eof(); }
  IRecordField& FieldByName(const std::string& name) override;

  TBrisaTable& Table() { return *table_; }
  TBrisaDatabase& Database() { return *database_; }

 private:
  // Owns the database and the table and destroys them, the table first.
  TComponent module_;
  TBrisaDatabase* database_;
  TBrisaTable* table_;
  TableFields fields_;
};

}  // namespace quillo
