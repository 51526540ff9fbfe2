/*
 * Keeps the process's database managers, each owned by a unique pointer, and hands out the one
 * that serves a database's location, making it on first request. FindOrCreate derives a key from
 * the database and matches it against the listed managers; otherwise it makes a container,
 * directory or memory manager. Managers leave the list through Free once they are empty. Every
 * method takes the recursive lock, so a manager that already holds it can call back in.
 */
#include "brisa/dataset/DatabaseManagerList.h"

#include <algorithm>

#include "base/TextCase.h"
#include "brisa/container/TableFileSystems.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseManager.h"

namespace quillo {

namespace {

std::string KeyOf(const TBrisaDatabase& database) {
  if (!database.Directory().empty()) return database.Directory();
  if (IsMemoryDatabaseName(database.DatabaseName())) return database.DatabaseName();
  return database.DatabaseFileName();
}

bool Matches(const TBrisaDatabaseManager& manager, const std::string& key) {
  if (SameTextAscii(manager.Key(), key)) return true;
  return std::ranges::any_of(manager.Databases(), [&key](const TBrisaDatabase* database) {
    return SameTextAscii(database->DatabaseName(), key);
  });
}

}  // namespace

TDatabaseManagerList::TDatabaseManagerList(std::recursive_mutex& lock) : lock_(lock) {}

TDatabaseManagerList::~TDatabaseManagerList() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Free returns early while clearing_ is set, so a manager that empties itself during CloseAll
  // stays in managers_ and this loop never walks a vector being erased from; clear then destroys
  // them all.
  clearing_ = true;
  for (const auto& manager : managers_) manager->CloseAll();
  managers_.clear();
}

TBrisaDatabaseManager& TDatabaseManagerList::FindOrCreate(const TBrisaDatabase& database) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const std::string key = KeyOf(database);
  // An empty key never matches, so each such request makes a new manager. Scanning from the back
  // lets the newest matching manager win.
  if (!key.empty())
    for (auto it = managers_.rbegin(); it != managers_.rend(); ++it)
      if (Matches(**it, key)) return **it;
  std::unique_ptr<TBrisaDatabaseManager> made;
  // A file name makes a single-file container manager keyed by that name; otherwise a name other
  // than the memory one makes a directory manager keyed by the directory.
  if (!database.DatabaseFileName().empty())
    made = std::make_unique<TBrisaDatabaseManager>(*this, database.DatabaseFileName(), smContainer,
                                                   true, database);
  else if (!IsMemoryDatabaseName(database.DatabaseName()))
    made = std::make_unique<TBrisaDatabaseManager>(*this, database.Directory(), smDisk, false,
                                                   database);
  else
    made = std::make_unique<TBrisaDatabaseManager>(*this, database.DatabaseName(), smMemory, false,
                                                   database);
  managers_.push_back(std::move(made));
  // The reference stays valid while the manager is listed, since growing the vector moves only the
  // owning pointers.
  return *managers_.back();
}

size_t TDatabaseManagerList::Count() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return managers_.size();
}

void TDatabaseManagerList::Free(TBrisaDatabaseManager* manager) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (clearing_) return;
  // Erasing the owning pointer destroys the manager, so the caller must not touch it afterwards.
  std::erase_if(managers_, [manager](const auto& listed) { return listed.get() == manager; });
}

}  // namespace quillo
