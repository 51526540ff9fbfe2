#pragma once
// The file operations a table's data manager uses to reach its files,
// whatever holds them (a directory, a container, memory). The database
// manager of the table's database provides them.
//
// Store modes asked: 0 = the store's own mode, 3 = memory, 4 = temporary
// files.

#include <cstdint>
#include <string>

namespace quillo {

class EngineFile;

class ITableFileStore {
 public:
  virtual ~ITableFileStore() = default;

  // An open file, or nullptr when there is no file system for the mode;
  // raises when the file system cannot open the file.
  virtual EngineFile* OpenTableFile(const std::string& name, int32_t storeMode, bool create,
                                    bool exclusive, bool readOnly) = 0;
  virtual void CloseTableFile(EngineFile* file) = 0;
  virtual bool TableFileExists(const std::string& name, int32_t storeMode) = 0;
  virtual bool DeleteTableFile(const std::string& name, int32_t storeMode) = 0;
  // Copies the memory file of that name over the store's own; failures are ignored.
  virtual void SaveTableFileToStore(const std::string& name) = 0;
  // The container path, the directory or "MEMORY" that names the store.
  virtual const std::string& Key() const = 0;
};

}  // namespace quillo
