#pragma once
// TableFileSystemRegistry: the process-wide registry of plain file systems. Each name and
// store mode gets one file system, made on first request and shared by every
// later one, until released. Creation is serialised by one re-entrant lock;
// the file systems themselves are used by one thread at a time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brisa/container/TableFileSystems.h"

namespace quillo {

class TableFileSystemRegistry {
 public:
  // The file system for name and storeMode, made when missing; nullptr when
  // it cannot be made (for a container: no such file, a wrong password, a bad
  // page-size type). For containers, readOnly is set when the file cannot be
  // written, and reports the shared file system's mode when it exists.
  TableFileSystem* GetPFSHandle(const std::string& name, const std::string& password,
                                int32_t pageSizeType, bool inMemory, bool& readOnly,
                                int32_t storeMode);
  // Closes the container file system of name, if there is one.
  void ReleasePFS(const std::string& name, bool inMemory);
  // True when a file system for name and storeMode is registered.
  bool IsRegistered(const std::string& name, int32_t storeMode);
  // Closes every file system (the engine's stop).
  void Clear();
  // Makes a new container; an in-memory one stays registered. False on any failure.
  bool CreateSingleFileDatabase(const std::string& name, const std::string& password,
                                int32_t pageSizeType, bool inMemory);

  void LockList();
  void UnlockList();

 private:
  TableFileSystem* FindPFS(const std::string& name, int32_t storeMode);
  std::unique_ptr<TableFileSystem> Make(const std::string& name, const std::string& password,
                                        int32_t pageSizeType, bool inMemory, bool& readOnly,
                                        int32_t storeMode);

  std::vector<std::unique_ptr<TableFileSystem>> list_;
  std::recursive_mutex lock_;
  int lockDepth_ = 0;
};

// The registry of the process.
TableFileSystemRegistry& FileSystems();
// True when the file cannot be opened for writing or is marked read-only.
bool IsReadOnlyFile(const std::string& name);

}  // namespace quillo
