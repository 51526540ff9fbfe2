#pragma once
// TBrisaEngine: the engine's process-wide objects and the order in which
// they are made and torn down.
//
// Start, in order: the session list with the default session "Default"
// (inactive), the database-manager list, the data-manager list, the plain
// file-system registry. Stop, in order: the session list goes (every session
// is deactivated, which destroys its temporary databases and closes the
// others), every data manager still listed goes, every database manager
// still listed goes (releasing its container), the file-system registry lets
// go of every file system.
//
// The stop order is not the reverse of the start order, so it is written out
// in Stop rather than left to the order of static destruction. The locks are
// members of the engine object itself and outlive Stop, so a lock that a
// component still refers to is never a dangling one. The process has one
// engine, made on first use by BrisaEngine(); since making it makes the
// data-manager list and the file-system registry, both are destroyed after
// it when the process ends. Tests may stop and start it again.

#include <memory>
#include <mutex>

namespace quillo {

class TBrisaSessionList;
class TDatabaseManagerList;

class TBrisaEngine {
 public:
  TBrisaEngine();
  ~TBrisaEngine();
  TBrisaEngine(const TBrisaEngine&) = delete;
  TBrisaEngine& operator=(const TBrisaEngine&) = delete;

  // Both do nothing when the engine is already in that state.
  void Start();
  void Stop();
  bool Running() const { return sessions_ != nullptr; }

  // Raise when the engine is stopped.
  TBrisaSessionList& Sessions();
  TDatabaseManagerList& DatabaseManagers();

  // The session lock: every session's work is serialised through it.
  std::recursive_mutex& SessionLock() { return sessionLock_; }
  // Guards the database-manager list and every manager's lists and flags.
  std::recursive_mutex& DatabaseManagerLock() { return databaseManagerLock_; }

 private:
  std::recursive_mutex sessionLock_;
  std::recursive_mutex databaseManagerLock_;
  std::unique_ptr<TBrisaSessionList> sessions_;
  std::unique_ptr<TDatabaseManagerList> databaseManagers_;
};

// The engine of the process, started on first use.
TBrisaEngine& BrisaEngine();
// Raises the error of a stopped engine.
[[noreturn]] void RaiseEngineStopped();
// The session list of the running engine.
TBrisaSessionList& Sessions();

}  // namespace quillo
