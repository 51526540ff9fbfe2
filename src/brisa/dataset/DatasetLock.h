#pragma once
// Held by every operation of an open dataset: its session's lock, then its
// table's data-manager lock, so record pointers from the records cache stay
// valid for the whole operation. The operations call each other; only the
// outermost call of the thread that holds the locks takes them.

#include <thread>

#include "base/ScopeGuard.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/Session.h"
#include "brisa/tables/DataManager.h"

namespace quillo {

class TDatasetLock {
 public:
  explicit TDatasetLock(const TBrisaDataset& dataset) : dataset_(dataset) {
    if (dataset.lockOwner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) return;
    session_ = &dataset.DatasetSession();
    session_->LockSession();
    manager_ = dataset.DataManager();
    if (manager_ != nullptr) {
      const UndoOnFailure undo([&] { session_->UnlockSession(); });
      manager_->Lock();
    }
    dataset.lockOwner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    outermost_ = true;
  }
  ~TDatasetLock() {
    if (!outermost_) return;
    dataset_.lockOwner_.store(std::thread::id(), std::memory_order_relaxed);
    if (manager_ != nullptr) manager_->Unlock();
    session_->UnlockSession();
  }
  TDatasetLock(const TDatasetLock&) = delete;
  TDatasetLock& operator=(const TDatasetLock&) = delete;

 private:
  const TBrisaDataset& dataset_;
  TBrisaSession* session_ = nullptr;
  TBrisaDataManager* manager_ = nullptr;
  bool outermost_ = false;
};

}  // namespace quillo
