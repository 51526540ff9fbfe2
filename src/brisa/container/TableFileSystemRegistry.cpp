/*
 * Keeps one owned list of table file systems behind a re-entrant mutex. GetPFSHandle looks an
 * entry up by name and store mode, or builds one through Make and appends it. ReleasePFS and Clear
 * destroy entries, and CreateSingleFileDatabase builds a fresh container. Because the mutex is
 * re-entrant, public methods can call one another, and a LockList holder can call them, without
 * deadlock. A pointer handed out stays valid only until its entry is released or cleared.
 */
#include "brisa/container/TableFileSystemRegistry.h"

#include <exception>

#include "base/Exception.h"
#include "base/Files.h"
#include "base/TextCase.h"
#include "base/os/Env.h"

namespace quillo {

TableFileSystemRegistry& FileSystems() {
  // A function-local static is built once, on the first call, so every caller shares the same
  // registry.
  static TableFileSystemRegistry manager;
  return manager;
}

bool IsReadOnlyFile(const std::string& name) {
  return !Env::Default().IsWritable(name);
}

void TableFileSystemRegistry::LockList() {
  lock_.lock();
  // lockDepth_ counts nested LockList calls; each one must be paired with an UnlockList on the
  // same thread, as the recursive mutex requires.
  ++lockDepth_;
}

void TableFileSystemRegistry::UnlockList() {
  --lockDepth_;
  lock_.unlock();
}

TableFileSystem* TableFileSystemRegistry::FindPFS(const std::string& name, int32_t storeMode) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Searches from the newest entry back. Names compare ignoring ASCII case, and the store mode
  // must match exactly.
  for (auto it = list_.rbegin(); it != list_.rend(); ++it)
    if ((*it)->StoreMode() == storeMode && SameTextAscii((*it)->Name(), name)) return it->get();
  return nullptr;
}

std::unique_ptr<TableFileSystem> TableFileSystemRegistry::Make(const std::string& name,
                                                               const std::string& password,
                                                               int32_t pageSizeType, bool inMemory,
                                                               bool& readOnly, int32_t storeMode) {
  switch (storeMode) {
    case smDisk:
      return std::make_unique<DiskTableFileSystem>(name);
    case smContainer:
      if (!FileExists(name)) return nullptr;
      // Only ever raises readOnly, so a caller's read-only request stands even for a writable
      // file.
      if (!readOnly) readOnly = IsReadOnlyFile(name);
      return std::make_unique<ContainerTableFileSystem>(name, password, smContainer, pageSizeType,
                                                        readOnly, inMemory, false);
    case smMemory:
      return std::make_unique<MemoryTableFileSystem>(name);
    case smTemporary:
      return std::make_unique<TemporaryTableFileSystem>(name);
    default:
      throw Exception("TPFSManager.GetPFSHandle - Unsuuported file store mode.");
  }
}

TableFileSystem* TableFileSystemRegistry::GetPFSHandle(const std::string& name,
                                                       const std::string& password,
                                                       int32_t pageSizeType, bool inMemory,
                                                       bool& readOnly, int32_t storeMode) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (TableFileSystem* found = FindPFS(name, storeMode)) {
    if (storeMode == smContainer)
      readOnly = static_cast<ContainerTableFileSystem*>(found)->ReadOnly();
    return found;
  }
  try {
    auto made = Make(name, password, pageSizeType, inMemory, readOnly, storeMode);
    if (!made) return nullptr;
    list_.push_back(std::move(made));
    return list_.back().get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

void TableFileSystemRegistry::ReleasePFS(const std::string& name, bool) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Only container entries are looked up; erasing the owning pointer destroys the file system.
  if (TableFileSystem* found = FindPFS(name, smContainer))
    std::erase_if(list_, [found](const auto& listed) { return listed.get() == found; });
}

bool TableFileSystemRegistry::IsRegistered(const std::string& name, int32_t storeMode) {
  return FindPFS(name, storeMode) != nullptr;
}

void TableFileSystemRegistry::Clear() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  list_.clear();
}

bool TableFileSystemRegistry::CreateSingleFileDatabase(const std::string& name,
                                                       const std::string& password,
                                                       int32_t pageSizeType, bool inMemory) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  try {
    // Any container already registered under this name is dropped first.
    ReleasePFS(name, inMemory);
    list_.push_back(std::make_unique<ContainerTableFileSystem>(
        name, password, smContainer, pageSizeType, false, inMemory, true));
    // The entry just pushed is the newest, so this release finds and destroys it. Only an
    // in-memory container stays listed.
    if (!inMemory) ReleasePFS(name, inMemory);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quillo
