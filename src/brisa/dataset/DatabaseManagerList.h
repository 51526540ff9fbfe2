#pragma once
// TDatabaseManagerList: every database manager of the process, each found by
// its key without regard to case. Guarded by the database-manager lock.

#include <memory>
#include <mutex>
#include <vector>

namespace quillo {

class TBrisaDatabase;
class TBrisaDatabaseManager;

class TDatabaseManagerList {
 public:
  explicit TDatabaseManagerList(std::recursive_mutex& lock);
  // Closes what is still open on each manager, then destroys them all.
  ~TDatabaseManagerList();
  TDatabaseManagerList(const TDatabaseManagerList&) = delete;
  TDatabaseManagerList& operator=(const TDatabaseManagerList&) = delete;

  // The manager of the database's location, made when there is none. The
  // key is the database's directory, else its DatabaseName when that is
  // "MEMORY", else its DatabaseFileName. A non-empty key matches, scanning
  // from the last manager, a manager with that key or with a connected
  // database of that DatabaseName (both without case).
  TBrisaDatabaseManager& FindOrCreate(const TBrisaDatabase& database);
  size_t Count();

  std::recursive_mutex& Lock() { return lock_; }

 private:
  friend class TBrisaDatabaseManager;
  void Free(TBrisaDatabaseManager* manager);

  std::recursive_mutex& lock_;
  std::vector<std::unique_ptr<TBrisaDatabaseManager>> managers_;
  bool clearing_ = false;
};

}  // namespace quillo
