/*
 * Stands in for a real table dataset in engine tests, answering both the database-user and
 * table-user interfaces with fixed or settable values. Open must run before OpenTable, which needs
 * the database manager that Open stores. Close undoes whatever steps were reached. Each pointer is
 * cleared before it is handed back, so a call that comes back in finds nothing left to release.
 */
#pragma once
// A dataset that opens like a table: through its session to a database, on
// to the database manager and, given a table name, the table's data
// manager; it lets go of them in the opposite order when it closes.

#include <string>

#include "base/Component.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/DatabaseUser.h"
#include "brisa/dataset/Engine.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"
#include "brisa/tables/DataManagerList.h"
#include "brisa/tables/TableUser.h"

namespace quillo::testing {

class FakeDataset : public TComponent, public IDatabaseUser, public ITableUser {
 public:
  // Takes the session name of an auto-named session that owns it; otherwise the name stays empty
  // until it is set.
  explicit FakeDataset(TComponent* owner = nullptr) : TComponent(owner) {
    if (TBrisaSession* named = TBrisaSession::AutoNamedSessionOf(owner))
      sessionName_ = named->SessionName();
  }
  // Close returns early on an inactive dataset, so a database still held after Open failed partway
  // is released here by DetachDatabase.
  ~FakeDataset() override {
    Close();
    DetachDatabase();
  }

  void Open(const std::string& databaseName, const std::string& databaseFileName) {
    TBrisaSession& session = Sessions().GetSession(sessionName_);
    // The session stays locked while the database is opened and the dataset is registered with the
    // database and with its manager.
    TSessionLockGuard guard(session);
    database_ = session.OpenDatabase(databaseName, databaseFileName, Owner());
    database_->AddDataset(this);
    manager_ = database_->DatabaseManager();
    manager_->AttachDataset(*this);
    // Set only at the end, so a throw partway through leaves the dataset inactive.
    active_ = true;
  }

  // Opens the table's files; the data manager's result (0 when open).
  int32_t OpenTable(const std::string& tableName) {
    // The data manager is looked up by table name under this database manager; without an earlier
    // Open, manager_ is null.
    dataManager_ = &DataManagers().GetDataManager(tableName, *manager_);
    const int32_t result = dataManager_->ConnectDataset(*this);
    if (result != kConnectOk) {
      // A failed connect leaves no data manager behind, but the result code is still returned for
      // the test to check.
      DataManagers().Destroy(*dataManager_);
      dataManager_ = nullptr;
    }
    return result;
  }
  TBrisaDataManager* DataManager() const { return dataManager_; }

  bool Active() const override { return active_; }
  void Close() override {
    if (!active_) return;
    active_ = false;
    // Counts only closes that do something, since an inactive dataset has already returned.
    ++closeCount;
    // The data manager is destroyed only when DisconnectDataset returns true; either way this
    // dataset drops its pointer to it.
    if (dataManager_ != nullptr && dataManager_->DisconnectDataset(*this))
      DataManagers().Destroy(*dataManager_);
    dataManager_ = nullptr;
    // manager_ is cleared before DetachDataset is called, so a call back into Close or Manager
    // during detaching sees no manager.
    TBrisaDatabaseManager* manager = manager_;
    manager_ = nullptr;
    if (manager != nullptr) manager->DetachDataset(*this);
    DetachDatabase();
  }
  void DetachDatabase() override {
    // database_ is cleared first, so a nested call from RemoveDataset or CloseDatabase stops at
    // the null check.
    TBrisaDatabase* database = database_;
    database_ = nullptr;
    if (database == nullptr) return;
    database->RemoveDataset(this);
    // A database with no session is only unlinked, not closed.
    if (database->Session() != nullptr) database->Session()->CloseDatabase(database);
  }
  TBrisaDatabase* Database() const override { return database_; }
  // ReadOnly and TableReadOnly share readOnly_, and MakeReadOnly sets it, so the table side can
  // force the dataset read-only.
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
  bool InMemory() const override { return inMemory_; }
  void SetInMemory(bool inMemory) { inMemory_ = inMemory; }
  const std::string& SessionName() const override { return sessionName_; }
  void SetSessionName(const std::string& name) override { sessionName_ = name; }
  TBrisaDatabaseManager* Manager() const { return manager_; }

  // Every table opened through this dataset sees no password, no temporary table, no salvage,
  // caching on and a record cache of 1000.
  std::string TablePassword() const override { return {}; }
  bool TableReadOnly() const override { return readOnly_; }
  void MakeReadOnly() override { readOnly_ = true; }
  bool TableInMemory() const override { return inMemory_; }
  bool TableTemporary() const override { return false; }
  int32_t TableRecordCacheSize() const override { return 1000; }
  bool TableCacheDisabled() const override { return false; }
  bool TableSalvage() const override { return false; }
  void IndexProgress(bool, bool, double) override {}

  // Public, so tests can read how many times Close took effect.
  int closeCount = 0;

 private:
  bool active_ = false;
  bool readOnly_ = false;
  bool inMemory_ = false;
  std::string sessionName_;
  TBrisaDatabase* database_ = nullptr;
  TBrisaDatabaseManager* manager_ = nullptr;
  TBrisaDataManager* dataManager_ = nullptr;
};

}  // namespace quillo::testing
