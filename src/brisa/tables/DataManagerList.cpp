/*
 * Keeps the process-wide list of data managers behind one recursive lock: GetDataManager finds or
 * makes the manager for a table name and store key, and Destroy and DestroyAll take managers out
 * of the list under the lock, then destroy them outside it. Freeing the kept compression memory
 * follows once the list is empty.
 */
#include "brisa/tables/DataManagerList.h"

#include <algorithm>

#include "base/TextCase.h"
#include "brisa/tables/TableFileStore.h"
#include "codecs/Compression.h"

namespace quillo {

TBrisaDataManager& TDataManagerList::GetDataManager(const std::string& tableName,
                                                    ITableFileStore& store) {
  std::lock_guard guard(lock_);
  // Searches newest first. Names compare ASCII case-insensitively and store keys exactly, so
  // "Orders" and "ORDERS" in one store share one manager.
  for (auto it = managers_.rbegin(); it != managers_.rend(); ++it)
    if (SameTextAscii((*it)->TableName(), tableName) && (*it)->Store().Key() == store.Key())
      return **it;
  managers_.push_back(std::make_unique<TBrisaDataManager>(tableName, store));
  return *managers_.back();
}

void TDataManagerList::Destroy(TBrisaDataManager& manager) {
  std::unique_ptr<TBrisaDataManager> doomed;
  {
    std::lock_guard guard(lock_);
    const auto it = std::find_if(managers_.begin(), managers_.end(),
                                 [&](const auto& listed) { return listed.get() == &manager; });
    // A manager that is not listed is left alone.
    if (it == managers_.end()) return;
    doomed = std::move(*it);
    managers_.erase(it);
  }
  // Closing the table happens outside the list lock.
  doomed.reset();
  if (Count() == 0) ReleaseCompressionMemory();  // no table open: nothing to code for now
}

void TDataManagerList::DestroyAll() {
  std::vector<std::unique_ptr<TBrisaDataManager>> doomed;
  {
    std::lock_guard guard(lock_);
    doomed.swap(managers_);
  }
  while (!doomed.empty()) doomed.pop_back();
  ReleaseCompressionMemory();
}

size_t TDataManagerList::Count() {
  std::lock_guard guard(lock_);
  return managers_.size();
}

TDataManagerList& DataManagers() {
  static TDataManagerList list;
  return list;
}

}  // namespace quillo
