/*
 * A test double that stands in for a table in the engine's session and database bookkeeping. Open
 * looks up the session by name and holds its lock while it opens the database, registers with it,
 * and attaches to that database's manager. Close undoes this with the manager first, then the
 * database. The destructor calls both Close and DetachDatabase, so a dataset destroyed while open,
 * or only attached, still releases its database.
 */
#pragma once
// A dataset that opens like a table: through its session to a database and
// on to the database manager, and lets go of both when it closes.

#include <string>

#include "engine/access/Database.h"
#include "engine/access/DatabaseManager.h"
#include "engine/access/DatabaseUser.h"
#include "engine/access/Engine.h"
#include "engine/access/Session.h"
#include "engine/access/SessionList.h"
#include "platform/classes/Component.h"

namespace quillo::testing {

class FakeDataset : public TComponent, public IDatabaseUser {
 public:
  explicit FakeDataset(TComponent* owner = nullptr) : TComponent(owner) {
    // Under an owner with an auto-named session, the dataset takes that session's name.
    if (TBrisaSession* named = TBrisaSession::AutoNamedSessionOf(owner))
      sessionName_ = named->SessionName();
  }
  ~FakeDataset() override {
    Close();
    DetachDatabase();
  }

  void Open(const std::string& databaseName, const std::string& databaseFileName) {
    TBrisaSession& session = Sessions().GetSession(sessionName_);
    // The guard holds the session's lock until Open returns, across the database open and both
    // registrations.
    TSessionLockGuard guard(session);
    database_ = session.OpenDatabase(databaseName, databaseFileName, Owner());
    database_->AddDataset(this);
    manager_ = database_->DatabaseManager();
    manager_->AttachDataset(*this);
    active_ = true;
  }

  bool Active() const override { return active_; }
  void Close() override {
    if (!active_) return;
    // Clearing active_ before detaching makes any nested Close return at the check above.
    active_ = false;
    ++closeCount;
    // manager_ is nulled before DetachDataset runs, so Manager() already reads null during the
    // detach.
    TBrisaDatabaseManager* manager = manager_;
    manager_ = nullptr;
    if (manager != nullptr) manager->DetachDataset(*this);
    DetachDatabase();
  }
  void DetachDatabase() override {
    // The pointer is taken and cleared first, so a second call, as in the destructor after Close,
    // does nothing.
    TBrisaDatabase* database = database_;
    database_ = nullptr;
    if (database == nullptr) return;
    database->RemoveDataset(this);
    // A database without a session is only unlinked; one with a session is also handed to that
    // session to close.
    if (database->Session() != nullptr) database->Session()->CloseDatabase(database);
  }
  TBrisaDatabase* Database() const override { return database_; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
  bool InMemory() const override { return inMemory_; }
  void SetInMemory(bool inMemory) { inMemory_ = inMemory; }
  const std::string& SessionName() const override { return sessionName_; }
  void SetSessionName(const std::string& name) override { sessionName_ = name; }
  TBrisaDatabaseManager* Manager() const { return manager_; }

  // Counts only the Close calls that found the dataset active; repeated calls on a closed dataset
  // leave it unchanged.
  int closeCount = 0;

 private:
  bool active_ = false;
  bool readOnly_ = false;
  bool inMemory_ = false;
  std::string sessionName_;
  TBrisaDatabase* database_ = nullptr;
  TBrisaDatabaseManager* manager_ = nullptr;
};

}  // namespace quillo::testing
