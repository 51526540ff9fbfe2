#pragma once
// Opening a database (a container file or a directory of table files) and
// its tables through the engine, read-only, for the commands that look at
// tables.

#include <memory>
#include <string>
#include <vector>

#include "engine/access/BrisaTable.h"
#include "engine/access/Database.h"

namespace quillo::brisa {

class ReadOnlyDatabase {
 public:
  // path names a directory or a container file; password opens an
  // encrypted container. Raises with the engine's message when it cannot
  // be opened.
  ReadOnlyDatabase(const std::string& path, const std::string& password);
  ~ReadOnlyDatabase();

  // The names of the tables (a .dat file with a .idx file beside it), sorted.
  std::vector<std::string> TableNames();
  // An open, read-only table; raises when it does not open.
  std::unique_ptr<TBrisaTable> OpenTable(const std::string& name, const std::string& tablePassword);

 private:
  std::unique_ptr<TBrisaDatabase> database_;
};

// True when path names a directory (a directory database).
bool IsDirectoryDatabase(const std::string& path);

}  // namespace quillo::brisa
