#pragma once
// Held by every operation of an open dataset: its session's lock, then its
// table's data-manager lock, so record pointers from the records cache stay
// valid for the whole operation.

#include "engine/access/BrisaDataset.h"
#include "engine/access/Session.h"
#include "engine/storage/DataManager.h"

namespace quillo {

class TDatasetLock {
 public:
  explicit TDatasetLock(const TBrisaDataset& dataset)
      : session_(dataset.DatasetSession()), manager_(dataset.DataManager()) {
    if (manager_ != nullptr) manager_->Lock();
  }
  ~TDatasetLock() {
    if (manager_ != nullptr) manager_->Unlock();
  }
  TDatasetLock(const TDatasetLock&) = delete;
  TDatasetLock& operator=(const TDatasetLock&) = delete;

 private:
  TSessionLockGuard session_;
  TBrisaDataManager* manager_;
};

}  // namespace quillo
