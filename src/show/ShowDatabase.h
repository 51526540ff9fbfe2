#pragma once
// A show as a database: the layout of the show table and writing a show into
// a new single-file database through the engine's table (Append, the blob
// fields' LoadFromStream, Post).

#include <memory>
#include <string>
#include <vector>

#include "base/Component.h"
#include "brisa/dataset/Database.h"
#include "brisa/tables/TableDefinitions.h"
#include "show/MemoryRecordSource.h"

namespace quillo {

class TBrisaTable;

// How the engine stores a new show database. The player opens shows without
// passwords: a show with either password is for other readers only.
struct ShowStorage {
  uint8_t compression = 0;  // of blob values: 0 none, 1 zlib, 2 and 3 PPMd
  int32_t blockSize = 512;  // of blob values, in bytes
  std::string tablePassword;      // non-empty: the table's records and blobs are encrypted
  std::string containerPassword;  // non-empty: the container's pages are encrypted
  TDatabaseFileMode pageSizeType = dfmNormal;
};

// "Options" memo, "Music" blob, "Comment" string of 255 characters, "Image"
// graphic, in this order; the table keeps its autoinc value hidden.
std::vector<TFieldDefinition> ShowTableFields();

// Adds records one by one to a show table in a new database file, through a
// database of its own (so that the container gets the storage's password
// and page size), or in the process's in-memory database. One writer to a
// file may be open at a time in a session: its database has a fixed name.
class ShowDatabaseWriter {
 public:
  // Makes the database at fileName and the table in it; raises when
  // fileName exists already. An empty fileName makes the table in the
  // process's in-memory database (whose tables are named apart from any
  // file's). fieldNames name the values of each record.
  ShowDatabaseWriter(const std::string& fileName, const std::string& tableName,
                     std::vector<std::string> fieldNames, const ShowStorage& storage = {});
  ~ShowDatabaseWriter();
  ShowDatabaseWriter(const ShowDatabaseWriter&) = delete;
  ShowDatabaseWriter& operator=(const ShowDatabaseWriter&) = delete;

  // One value per field name; a null value leaves the field NULL.
  void Add(const std::vector<MemoryTable::Value>& record);
  // Closes the table and the database: the file is complete.
  void Close();
  // The open table, which reads what was added as well.
  TBrisaTable& Table() { return *table_; }

 private:
  std::string fileName_;
  std::vector<std::string> fieldNames_;
  // Owns the database and the table and destroys them, the table first.
  TComponent module_;
  TBrisaDatabase* database_;
  TBrisaTable* table_;
};

}  // namespace quillo
