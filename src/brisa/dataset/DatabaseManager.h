#pragma once
// TBrisaDatabaseManager: one per physical database, shared by every database
// object and dataset on it. It is keyed by the container path, the directory
// or "MEMORY", knows how the database stores its files (store mode 1
// directory, 2 container, 3 memory) and opens table files for the tables'
// data managers. A manager lives in the database-manager list from the first
// connection until it has neither databases nor datasets; while it lives, a
// container database keeps its container open.
//
// Read-only spreads: a read-only database or first dataset makes the manager
// read-only, and a read-only manager (a container that cannot be written)
// makes every database and dataset on it read-only.
//
// Lists and flags change under the database-manager lock.

#include <cstdint>
#include <string>
#include <vector>

#include "brisa/dataset/Database.h"
#include "brisa/tables/TableFileStore.h"

namespace quillo {

class IDatabaseUser;
class EngineFile;
class TableFileSystem;
class TDatabaseManagerList;

class TBrisaDatabaseManager : public ITableFileStore {
 public:
  TBrisaDatabaseManager(TDatabaseManagerList& list, std::string key, int32_t storeMode,
                        bool singleFile, const TBrisaDatabase& database);
  // Releases the container of a single-file manager that is not in memory.
  ~TBrisaDatabaseManager() override;
  TBrisaDatabaseManager(const TBrisaDatabaseManager&) = delete;
  TBrisaDatabaseManager& operator=(const TBrisaDatabaseManager&) = delete;

  // The first database sets the flags and, for a container on disk, opens
  // it (a failure leaves the database out of the list, for the caller's
  // own check of the store to report). Raises when a further database has
  // another in-memory mode.
  void ConnectDatabase(TBrisaDatabase& database);
  // Closes the database's open datasets, drops it, and frees the manager
  // when nothing is left on it. The manager may be gone on return.
  void DisconnectDatabase(TBrisaDatabase& database);
  void AttachDataset(IDatabaseUser& dataset);
  // Drops the dataset, closes it when open, and frees the manager when
  // nothing is left on it. The manager may be gone on return.
  void DetachDataset(IDatabaseUser& dataset);

  // The plain file system for storeMode (0: the manager's own), or nullptr.
  // Memory asked of a container manager in memory means the container.
  TableFileSystem* GetFileSystem(int32_t storeMode);
  // Makes the container of a single-file manager; the requesting database's
  // password is used when it would supply one.
  void CreateDatabase(const TBrisaDatabase& requester);
  bool DatabaseExists();
  // The password of the first connected database that is not temporary and
  // is named by the key; empty when there is none.
  std::string GetPassword();

  // ITableFileStore. A file asked in memory that memory does not hold yet
  // is first copied there from the database's own store.
  EngineFile* OpenTableFile(const std::string& name, int32_t storeMode, bool create, bool exclusive,
                            bool readOnly) override;
  void CloseTableFile(EngineFile* file) override;
  bool TableFileExists(const std::string& name, int32_t storeMode) override;
  bool DeleteTableFile(const std::string& name, int32_t storeMode) override;
  void SaveTableFileToStore(const std::string& name) override;
  const std::string& Key() const override { return key_; }

  int32_t StoreMode() const { return storeMode_; }
  bool SingleFile() const { return singleFile_; }
  bool ReadOnly() const { return readOnly_; }
  bool InMemory() const { return inMemory_; }
  TDatabaseFileMode FileMode() const { return fileMode_; }
  const std::vector<TBrisaDatabase*>& Databases() const { return databases_; }
  const std::vector<IDatabaseUser*>& Datasets() const { return datasets_; }

 private:
  friend class TDatabaseManagerList;

  // The mode asked after the rules: 0 is the own mode, and memory asked of
  // an in-memory container manager is the container.
  int32_t ResolveMode(int32_t storeMode) const;
  // The store that keeps the files between runs: the container (2), the
  // directory (1), or 0 for the in-memory database.
  int32_t PersistentMode() const;
  bool SuppliesPassword(const TBrisaDatabase& database) const;
  EngineFile* CopyIntoMemory(TableFileSystem& memory, const std::string& name, bool exclusive,
                             bool readOnly);
  // Closes every open dataset and connected database (the engine's stop).
  void CloseAll();
  void FreeIfUnused();

  TDatabaseManagerList& list_;
  std::string key_;
  int32_t storeMode_;
  bool singleFile_;
  bool readOnly_;
  bool inMemory_;
  TDatabaseFileMode fileMode_;
  std::vector<TBrisaDatabase*> databases_;
  std::vector<IDatabaseUser*> datasets_;
  // Each open table file and the file system that opened it.
  std::vector<std::pair<EngineFile*, TableFileSystem*>> openFiles_;
};

}  // namespace quillo
