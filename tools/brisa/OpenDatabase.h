#pragma once
// Opening a database (a container file, a directory of table files, or a
// container held in memory) and its tables through the engine, read-only,
// for the commands that look at tables.

#include <memory>
#include <string>
#include <vector>

#include "brisa/dataset/BrisaTable.h"
#include "brisa/dataset/Database.h"

namespace quillo::brisa {

// Chooses the constructor that opens an in-memory container.
struct InMemoryContainer {};

class ReadOnlyDatabase {
 public:
  // path names a directory or a container file; password opens an
  // encrypted container. Raises with the engine's message when it cannot
  // be opened.
  ReadOnlyDatabase(const std::string& path, const std::string& password);
  // The container held in memory under name by the file-system registry
  // (FileSystems), unencrypted.
  ReadOnlyDatabase(const std::string& name, InMemoryContainer);
  ~ReadOnlyDatabase();

  // The names of the tables (a .dat file with a .idx file beside it), sorted.
  std::vector<std::string> TableNames();
  // An open, read-only table presenting its records in the order of the
  // index named indexName (empty: index 0, the order they were added);
  // raises when it does not open.
  std::unique_ptr<TBrisaTable> OpenTable(const std::string& name, const std::string& tablePassword,
                                         const std::string& indexName = "");

 private:
  std::unique_ptr<TBrisaDatabase> database_;
};

// True when path names a directory (a directory database).
bool IsDirectoryDatabase(const std::string& path);

}  // namespace quillo::brisa
