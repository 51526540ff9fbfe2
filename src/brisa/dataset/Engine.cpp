#include "brisa/dataset/Engine.h"

#include "base/Exception.h"
#include "brisa/container/TableFileSystemRegistry.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/SessionList.h"
#include "brisa/tables/DataManagerList.h"

namespace quillo {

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
  DataManagers();
  FileSystems();
}

void TBrisaEngine::Stop() {
  if (!Running()) return;
  // The sessions go first: deactivating them closes their databases,
  // which still reach their managers and containers.
  sessions_.reset();
  // A data manager closing its table still reaches its database manager.
  DataManagers().DestroyAll();
  databaseManagers_.reset();
  FileSystems().Clear();
}

TBrisaSessionList& TBrisaEngine::Sessions() {
  if (!sessions_) RaiseEngineStopped();
  return *sessions_;
}

TDatabaseManagerList& TBrisaEngine::DatabaseManagers() {
  if (!databaseManagers_) RaiseEngineStopped();
  return *databaseManagers_;
}

TBrisaEngine& BrisaEngine() {
  static TBrisaEngine engine;
  return engine;
}

TBrisaSessionList& Sessions() {
  return BrisaEngine().Sessions();
}

void RaiseEngineStopped() {
  throw Exception("The Brisa engine is stopped.");
}

}  // namespace quillo
