/*
 * Reads a show file's table through the engine, read-only. The constructor ties the table to the
 * database by a shared name, and SetDatabaseFileName and SetTableName then have to be called
 * before Open. Open checks that the file exists, sets up the table, and opens the database before
 * the table. FieldByName wraps engine fields, keeping one wrapper for each field so that repeated
 * lookups return the same reference.
 */
#include "app/BrisaRecordSource.h"

#include "platform/classes/Exception.h"
#include "platform/classes/Files.h"
#include "platform/db/BlobField.h"

namespace quillo {

namespace {

constexpr const char* kShowDatabaseName = "QuilloViewerShow";

}  // namespace

BrisaRecordSource::BrisaRecordSource()
    : database_(new TBrisaDatabase(&module_)), table_(new TBrisaTable(&module_)) {
  database_->SetDatabaseName(kShowDatabaseName);
  database_->SetReadOnly(true);
  table_->SetDatabaseName(kShowDatabaseName);
}

void BrisaRecordSource::SetDatabaseFileName(const std::string& fileName) {
  database_->SetDatabaseFileName(fileName);
}

void BrisaRecordSource::SetTableName(const std::string& tableName) {
  table_->SetTableName(tableName);
}

void BrisaRecordSource::Open() {
  // Wrappers from an earlier Open point at fields of that earlier table, so they are dropped.
  fields_.clear();
  // The engine would make an empty database for a missing file.
  if (!FileExists(database_->DatabaseFileName()))
    throw Exception("Cannot open show file \"" + database_->DatabaseFileName() + "\"");
  table_->SetReadOnly(true);
  table_->SetInMemory(false);
  table_->SetAutoIndexes(false);
  table_->SetCacheEnabled(true);
  // Connected first, the database is the one the table finds by its name.
  database_->Open();
  table_->Open();
}

IRecordField& BrisaRecordSource::FieldByName(const std::string& name) {
  TField& field = table_->FieldByName(name);
  // On a first lookup, operator[] adds an empty pointer, which is then filled.
  std::unique_ptr<Field>& wrapper = fields_[&field];
  if (!wrapper) wrapper = std::make_unique<Field>(field);
  return *wrapper;
}

void BrisaRecordSource::Field::SaveToStream(TStream& target) const {
  // A field that is not a blob field throws instead of writing to the stream.
  const auto* blob = dynamic_cast<const TBlobField*>(&field_);
  if (blob == nullptr) throw Exception("Field '" + field_.FieldName() + "' holds no blob");
  blob->SaveToStream(target);
}

std::unique_ptr<TStream> BrisaRecordSource::Field::CreateBlobStream() const {
  return field_.DataSet()->CreateBlobStream(field_, TBlobStreamMode::bmRead);
}

}  // namespace quillo
