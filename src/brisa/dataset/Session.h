#pragma once
// TBrisaSession: a named scope of databases. A session is active while it
// serves databases; the default session is activated by every other
// session's activation. All sessions share the process-wide session lock,
// which LockSession/UnlockSession take around every dataset operation.
//
// Naming: SessionName is set by hand, or, with AutoSessionName on, made from
// the component name and the lowest free auto-name number ("Session1_1").
// An auto-named session hands its name to the datasets and databases its
// owner holds.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Component.h"

namespace quillo {

class TBrisaDatabase;
class TBrisaSessionList;

class TBrisaSession : public TComponent {
 public:
  using TNotifyEvent = std::function<void(TBrisaSession& sender)>;

  // Joins the engine's session list; raises 1079 when owner already holds
  // an auto-named session.
  explicit TBrisaSession(TComponent* owner = nullptr);
  ~TBrisaSession() override;

  bool Active() const { return active_; }
  // Activation calls OnStartup, raises 1076 without a SessionName, and
  // activates the default session first. Deactivation destroys the
  // temporary databases and closes the others, the last one first.
  void SetActive(bool active);
  bool AutoSessionName() const { return autoSessionName_; }
  // Raises 1073 on an active session, 1078 when the owner holds another session.
  void SetAutoSessionName(bool autoSessionName);
  bool KeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool keep) { keepConnections_ = keep; }
  const std::string& SessionName() const { return sessionName_; }
  // Raises 1074 while auto-named, 1073 when active, 1075 for a name another
  // session has.
  void SetSessionName(const std::string& name);
  // Renaming an auto-named session renames its session too.
  void SetName(const std::string& name) override;
  TNotifyEvent OnStartup;

  bool IsDefault() const { return isDefault_; }
  // The databases attached to the session.
  const std::vector<TBrisaDatabase*>& Databases() const { return databases_; }

  // The database a dataset uses: a database of this session found by
  // FindDatabase, else a temporary one made for the request; opened, with
  // one more user. A temporary database made here is destroyed again when
  // opening fails.
  TBrisaDatabase* OpenDatabase(const std::string& databaseName, const std::string& databaseFileName,
                               TComponent* owner);
  // A dataset stops using database; the last user closes it (a temporary
  // one is destroyed) unless it keeps its connection.
  void CloseDatabase(TBrisaDatabase* database);
  // With an owner: the first database of that owner with HandleShared and
  // the name (without case). Else, or when there is none: the first whose
  // DatabaseName equals the name without case, skipping unnamed databases
  // that are not temporary and, when the name is empty, those whose
  // DatabaseFileName differs from the file name.
  TBrisaDatabase* FindDatabase(const std::string& databaseName, const std::string& databaseFileName,
                               TComponent* owner) const;

  // The session lock, re-entrant. Every call enters the process-wide lock
  // (so another thread waits, even on the same session); the outermost call
  // activates an inactive session; the depth counts the calls not yet
  // undone. UnlockSession is called by the thread that holds the lock; one
  // without a LockSession to undo does nothing.
  void LockSession();
  void UnlockSession();
  int32_t LockDepth() const { return lockDepth_; }

  // The auto-named session owner holds, or nullptr. A dataset or database
  // made with that owner takes its session name.
  static TBrisaSession* AutoNamedSessionOf(const TComponent* owner);

 private:
  friend class TBrisaSessionList;
  friend class TBrisaDatabase;

  TBrisaSession(TBrisaSessionList& list, TComponent* owner);
  TBrisaSessionList& List() const;
  void Activate();
  void Deactivate();
  void ApplyAutoName();
  // Gives the session's name to the owner's datasets and databases.
  void SpreadSessionName();
  bool OwnerHoldsOtherSession() const;

  // The database list, kept by TBrisaDatabase as it attaches and detaches.
  void AddDatabase(TBrisaDatabase* database);
  void RemoveDatabase(TBrisaDatabase* database);
  // Raises 1080 when another database of the session has database's name
  // (and not both share handles) unless it is an unused temporary one,
  // which is destroyed.
  void CheckDatabaseName(const TBrisaDatabase& database);

  TBrisaSessionList* list_;
  std::recursive_mutex& sessionLock_;
  bool active_ = false;
  bool autoSessionName_ = false;
  bool keepConnections_ = true;
  bool isDefault_ = false;
  bool updatingAutoName_ = false;
  int32_t autoNumber_ = -1;
  int32_t lockDepth_ = 0;
  std::string sessionName_;
  std::vector<TBrisaDatabase*> databases_;
};

// Holds a session's lock for a scope.
class TSessionLockGuard {
 public:
  explicit TSessionLockGuard(TBrisaSession& session) : session_(session) { session_.LockSession(); }
  ~TSessionLockGuard() { session_.UnlockSession(); }
  TSessionLockGuard(const TSessionLockGuard&) = delete;
  TSessionLockGuard& operator=(const TSessionLockGuard&) = delete;

 private:
  TBrisaSession& session_;
};

}  // namespace quillo
