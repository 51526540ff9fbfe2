#include "engine/access/Engine.h"

#include "engine/access/DatabaseManagerList.h"
#include "engine/access/SessionList.h"
#include "engine/container/PFSManager.h"
#include "platform/classes/Exception.h"

namespace quillo {

namespace {

[[noreturn]] void RaiseStopped() {
  throw Exception("The Brisa engine is stopped.");
}

}  // namespace

TBrisaEngine::TBrisaEngine() {
  Start();
}

TBrisaEngine::~TBrisaEngine() {
  Stop();
}

void TBrisaEngine::Start() {
  if (Running()) return;
  sessions_ = std::make_unique<TBrisaSessionList>(sessionLock_);
  databaseManagers_ = std::make_unique<TDatabaseManagerList>(databaseManagerLock_);
  // The data-manager list and its lock belong to the table storage; they
  // join here, between the database managers and the file systems.
  PFSManager();
}

void TBrisaEngine::Stop() {
  if (!Running()) return;
  // The sessions go first: deactivating them closes their databases,
  // which still reach their managers and containers.
  sessions_.reset();
  // The table storage's data managers go here, before the database managers.
  databaseManagers_.reset();
  PFSManager().Clear();
}

TBrisaSessionList& TBrisaEngine::Sessions() {
  if (!sessions_) RaiseStopped();
  return *sessions_;
}

TDatabaseManagerList& TBrisaEngine::DatabaseManagers() {
  if (!databaseManagers_) RaiseStopped();
  return *databaseManagers_;
}

TBrisaEngine& BrisaEngine() {
  static TBrisaEngine engine;
  return engine;
}

TBrisaSessionList& Sessions() {
  return BrisaEngine().Sessions();
}

}  // namespace quillo
