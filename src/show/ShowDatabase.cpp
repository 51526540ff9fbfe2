/*
 * Lays out the show table and writes a show into a new database, either in a file or in memory.
 * The constructor sets up the database and table from ShowStorage. It then opens the database and
 * creates and opens the table. Add appends one record at a time, and Close closes the table before
 * the database. StoreValue routes each value into its field by the field's kind.
 */
#include "show/ShowDatabase.h"

#include "base/Exception.h"
#include "base/os/Env.h"
#include "brisa/dataset/BlobField.h"
#include "brisa/dataset/BrisaTable.h"
#include "brisa/dataset/DataSet.h"

namespace quillo {

namespace {

constexpr int32_t kCommentLength = 255;
constexpr const char* kWriterDatabaseName = "QuilloShowWriter";
constexpr const char* kInMemoryDatabaseName = "MEMORY";

void StoreValue(TField& field, const std::string& value) {
  // The checked cast decides the route. Blob fields take the bytes through a write-mode blob
  // stream, and every other field takes the value as a string.
  if (dynamic_cast<TBlobField*>(&field) != nullptr) {
    // Straight into the record's blob stream: a picture is not copied on the way.
    const std::unique_ptr<TStream> blob =
        field.DataSet()->CreateBlobStream(field, TBlobStreamMode::bmWrite);
    blob->WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
  } else {
    field.SetAsString(value);
  }
}

}  // namespace

std::vector<TFieldDefinition> ShowTableFields() {
  return {
      {"Options", ftMemo, 0, false},
      {"Music", ftBlob, 0, false},
      {"Comment", ftString, kCommentLength, false},
      {"Image", ftGraphic, 0, false},
  };
}

ShowDatabaseWriter::ShowDatabaseWriter(const std::string& fileName, const std::string& tableName,
                                       std::vector<std::string> fieldNames,
                                       const ShowStorage& storage)
    : fileName_(fileName),
      fieldNames_(std::move(fieldNames)),
      database_(new TBrisaDatabase(&module_)),
      table_(new TBrisaTable(&module_)) {
  const bool inMemory = fileName.empty();
  // Only a named file is checked, so the writer never writes over an existing file.
  if (!inMemory && Env::Default().Exists(fileName))
    throw Exception("Cannot make " + fileName + ": it exists already");
  database_->SetDatabaseName(inMemory ? kInMemoryDatabaseName : kWriterDatabaseName);
  database_->SetDatabaseFileName(fileName);
  database_->SetPassword(storage.containerPassword);
  database_->SetDatabaseFileMode(storage.pageSizeType);
  table_->SetDatabaseName(database_->DatabaseName());
  table_->SetTableName(tableName);
  table_->SetBLOBCompression(storage.compression);
  table_->SetBLOBBlockSize(storage.blockSize);
  table_->SetPassword(storage.tablePassword);
  table_->SetEncrypted(!storage.tablePassword.empty());
  database_->Open();
  table_->CreateTable(ShowTableFields());
  table_->Open();
}

ShowDatabaseWriter::~ShowDatabaseWriter() = default;

void ShowDatabaseWriter::Add(const std::vector<MemoryTable::Value>& record) {
  // A mismatch is refused before Append, so nothing is half-added; for example, 3 values for 4
  // field names raises.
  if (record.size() != fieldNames_.size())
    throw Exception("Cannot add to " + fileName_ + ": " + std::to_string(record.size()) +
                    " values for " + std::to_string(fieldNames_.size()) + " fields");
  table_->Append();
  try {
    for (size_t i = 0; i < record.size(); ++i)
      if (record[i]) StoreValue(table_->FieldByName(fieldNames_[i]), *record[i]);
    table_->Post();
  } catch (...) {
    table_->Cancel();
    throw;
  }
}

void ShowDatabaseWriter::Close() {
  table_->Close();
  database_->Close();
}

}  // namespace quillo
