#pragma once
// A show as a database: the layout of the show table and writing a show into
// a new single-file database through the engine's table (Append, the blob
// fields' LoadFromStream, Post).

#include <memory>
#include <string>
#include <vector>

#include "app/MemoryRecordSource.h"
#include "engine/storage/TableDefinitions.h"

namespace quillo {

class TBrisaTable;

// "Options" memo, "Music" blob, "Comment" string of 255 characters, "Image"
// graphic, in this order; the table keeps its autoinc value hidden.
std::vector<TFieldDefinition> ShowTableFields();

// Adds records one by one to a show table in a new database file.
class ShowDatabaseWriter {
 public:
  // Makes the database at fileName and the table in it; raises when
  // fileName exists already. fieldNames name the values of each record.
  ShowDatabaseWriter(const std::string& fileName, const std::string& tableName,
                     std::vector<std::string> fieldNames);
  ~ShowDatabaseWriter();
  ShowDatabaseWriter(const ShowDatabaseWriter&) = delete;
  ShowDatabaseWriter& operator=(const ShowDatabaseWriter&) = delete;

  // One value per field name; a null value leaves the field NULL.
  void Add(const std::vector<MemoryTable::Value>& record);
  // Closes the table; the file is complete when the engine lets it go.
  void Close();

 private:
  std::string fileName_;
  std::vector<std::string> fieldNames_;
  std::unique_ptr<TBrisaTable> table_;
};

}  // namespace quillo
