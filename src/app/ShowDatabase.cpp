/*
 * Writes a show into a new database file. ShowDatabaseWriter creates the table with the layout
 * from ShowTableFields. It adds each record by Append, storing the values and Post, until Close.
 */
#include "app/ShowDatabase.h"

#include <filesystem>

#include "engine/access/BrisaTable.h"
#include "platform/classes/Exception.h"
#include "platform/classes/MemoryStream.h"
#include "platform/db/BlobField.h"

namespace quillo {

namespace {

constexpr int32_t kCommentLength = 255;

void StoreValue(TField& field, const std::string& value) {
  // Blob fields take the bytes through a stream; other fields take the text as a string.
  if (auto* blob = dynamic_cast<TBlobField*>(&field)) {
    TMemoryStream source(value);
    blob->LoadFromStream(source);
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
                                       std::vector<std::string> fieldNames)
    : fileName_(fileName), fieldNames_(std::move(fieldNames)) {
  std::error_code error;
  // A failed existence check is treated like an existing file, so no file is overwritten.
  if (std::filesystem::exists(fileName, error) || error)
    throw Exception("Cannot make " + fileName + ": it exists already");
  table_ = std::make_unique<TBrisaTable>();
  table_->SetDatabaseFileName(fileName);
  table_->SetTableName(tableName);
  table_->CreateTable(ShowTableFields());
  table_->Open();
}

ShowDatabaseWriter::~ShowDatabaseWriter() = default;

void ShowDatabaseWriter::Add(const std::vector<MemoryTable::Value>& record) {
  // Values pair with fieldNames by position, so 3 values for 4 fields are refused before any
  // Append.
  if (record.size() != fieldNames_.size())
    throw Exception("Cannot add to " + fileName_ + ": " + std::to_string(record.size()) +
                    " values for " + std::to_string(fieldNames_.size()) + " fields");
  table_->Append();
  try {
    for (size_t i = 0; i < record.size(); ++i)
      if (record[i]) StoreValue(table_->FieldByName(fieldNames_[i]), *record[i]);
    table_->Post();
  } catch (...) {
    // Drops the half-filled record so the table is not left appending; the error still reaches the
    // caller.
    table_->Cancel();
    throw;
  }
}

void ShowDatabaseWriter::Close() {
  table_->Close();
}

}  // namespace quillo
