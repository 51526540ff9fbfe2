#pragma once
// The process-wide list of data managers: one per table name per database
// store, shared by every dataset that opens that table. The list owns them.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brisa/tables/DataManager.h"

namespace quillo {

class TDataManagerList {
 public:
  // The manager of the table in that store (table names compare without
  // regard to case, store keys exactly), made when there is none.
  TBrisaDataManager& GetDataManager(const std::string& tableName, ITableFileStore& store);
  // Destroys a listed manager, which closes its table. When no table is left
  // open, the compression models kept between calls are freed too.
  void Destroy(TBrisaDataManager& manager);
  // Destroys every listed manager and frees the kept compression models
  // (engine stop).
  void DestroyAll();
  size_t Count();

 private:
  std::recursive_mutex lock_;
  std::vector<std::unique_ptr<TBrisaDataManager>> managers_;
};

TDataManagerList& DataManagers();

}  // namespace quillo
