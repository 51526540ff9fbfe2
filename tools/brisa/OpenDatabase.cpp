#include "OpenDatabase.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Files.h"
#include "base/StringList.h"
#include "brisa/container/TableFileSystems.h"
#include "brisa/dataset/DatabaseManager.h"

namespace quillo::brisa {
namespace {

// The name tables use to find this database in the session.
constexpr const char* kContainerDatabaseName = "brisa";

std::string DirectoryForm(const std::string& path) {
  return path.empty() || path.back() == '/' ? path : path + "/";
}

}  // namespace

bool IsDirectoryDatabase(const std::string& path) {
  return DirectoryExists(path);
}

ReadOnlyDatabase::ReadOnlyDatabase(const std::string& path, const std::string& password)
    : database_(std::make_unique<TBrisaDatabase>()) {
  if (IsDirectoryDatabase(path)) {
    database_->SetDatabaseName(DirectoryForm(path));
  } else {
    // Opening must never make a file: a missing one is an error here.
    if (!FileExists(path)) throw Exception("no such database: " + path);
    database_->SetDatabaseName(kContainerDatabaseName);
    database_->SetDatabaseFileName(path);
    database_->SetPassword(password);
  }
  database_->SetReadOnly(true);
  database_->Open();
}

ReadOnlyDatabase::ReadOnlyDatabase(const std::string& name, InMemoryContainer)
    : database_(std::make_unique<TBrisaDatabase>()) {
  database_->SetDatabaseName(kContainerDatabaseName);
  database_->SetDatabaseFileName(name);
  database_->SetInMemory(true);
  database_->SetReadOnly(true);
  database_->Open();
}

ReadOnlyDatabase::~ReadOnlyDatabase() = default;

std::vector<std::string> ReadOnlyDatabase::TableNames() {
  TableFileSystem* files = database_->DatabaseManager()->GetFileSystem(0);
  if (files == nullptr) throw Exception("the database's files cannot be listed");
  TStringList list;
  files->GetFileNames(".dat", list);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) {
    // Directories and containers list names without their extension. A
    // table has an index file beside its data file; a lone .dat file is some
    // other file.
    if (files->FileExists(list[i] + ".idx")) names.push_back(list[i]);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<TBrisaTable> ReadOnlyDatabase::OpenTable(const std::string& name,
                                                         const std::string& tablePassword,
                                                         const std::string& indexName) {
  auto table = std::make_unique<TBrisaTable>();
  table->SetDatabaseName(database_->DatabaseName());
  table->SetTableName(name);
  table->SetPassword(tablePassword);
  table->SetReadOnly(true);
  table->SetIndexName(indexName);
  table->Open();
  return table;
}

}  // namespace quillo::brisa
