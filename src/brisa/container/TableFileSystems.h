#pragma once
// Plain file systems: where the table storage opens its files by name. A
// directory on disk (StoreMode 1), a container (2), memory (3) or temporary
// disk files that vanish when closed (4). Each owns the file objects it hands
// out. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "base/os/Env.h"
#include "brisa/container/ContainerFileSystem.h"
#include "brisa/container/EngineFile.h"

namespace quillo {

enum TStoreMode : int32_t { smDisk = 1, smContainer = 2, smMemory = 3, smTemporary = 4 };

class TableFileSystem {
 public:
  TableFileSystem(std::string name, int32_t storeMode)
      : name_(std::move(name)), storeMode_(storeMode) {}
  virtual ~TableFileSystem() = default;
  TableFileSystem(const TableFileSystem&) = delete;
  TableFileSystem& operator=(const TableFileSystem&) = delete;

  virtual EngineFile* OpenFile(const std::string& name, bool create, bool exclusive,
                               bool readOnly) = 0;
  virtual void CloseFile(EngineFile* file) = 0;
  virtual bool DeleteFile(const std::string& name) = 0;
  virtual bool RenameFile(const std::string& oldName, const std::string& newName) = 0;
  virtual bool FileExists(const std::string& name) = 0;
  // Clears names and adds the names of the files whose extension is ext.
  virtual void GetFileNames(const std::string& ext, TStringList& names) = 0;

  // The listed file object named name (without case), or nullptr.
  EngineFile* FindOpenFile(const std::string& name) const;
  const std::string& Name() const { return name_; }
  int32_t StoreMode() const { return storeMode_; }

 protected:
  // Opens the file and lists it; raises "Cannot create file" or "Cannot open
  // file" with its path when that fails.
  EngineFile* OpenListed(std::unique_ptr<EngineFile> file, bool create);
  // Destroys the listed file object.
  void Forget(EngineFile* file);

  std::vector<std::unique_ptr<EngineFile>> files_;

 private:
  std::string name_;
  int32_t storeMode_;
};

class DiskTableFileSystem : public TableFileSystem {
 public:
  explicit DiskTableFileSystem(const std::string& directory, int32_t storeMode = smDisk,
                               Env& env = Env::Default());

  EngineFile* OpenFile(const std::string& name, bool create, bool exclusive,
                       bool readOnly) override;
  void CloseFile(EngineFile* file) override { Forget(file); }
  bool DeleteFile(const std::string& name) override;
  bool RenameFile(const std::string& oldName, const std::string& newName) override;
  bool FileExists(const std::string& name) override;
  void GetFileNames(const std::string& ext, TStringList& names) override;

  std::string GetFullPath(const std::string& name) const { return directory_ + name; }

 protected:
  EngineFile* OpenDiskFile(const std::string& name, bool create, bool exclusive, bool readOnly,
                           bool temporary);

 private:
  std::string directory_;
  Env& env_;
};

class TemporaryTableFileSystem : public DiskTableFileSystem {
 public:
  explicit TemporaryTableFileSystem(const std::string& directory, Env& env = Env::Default())
      : DiskTableFileSystem(directory, smTemporary, env) {}

  // An open name is rewound (and emptied when create is set) and handed out again.
  EngineFile* OpenFile(const std::string& name, bool create, bool exclusive,
                       bool readOnly) override;
  // Files stay open until deleted or the file system goes.
  void CloseFile(EngineFile*) override {}
  bool DeleteFile(const std::string& name) override;
  bool RenameFile(const std::string& oldName, const std::string& newName) override;
};

class MemoryTableFileSystem : public TableFileSystem {
 public:
  explicit MemoryTableFileSystem(const std::string& name) : TableFileSystem(name, smMemory) {}

  EngineFile* OpenFile(const std::string& name, bool create, bool exclusive,
                       bool readOnly) override;
  // A memory file lives until deleted.
  void CloseFile(EngineFile*) override {}
  bool DeleteFile(const std::string& name) override;
  bool RenameFile(const std::string& oldName, const std::string& newName) override;
  bool FileExists(const std::string& name) override { return FindOpenFile(name) != nullptr; }
  void GetFileNames(const std::string& ext, TStringList& names) override;
};

class ContainerTableFileSystem : public TableFileSystem {
 public:
  // pageSizeType 0, 1, 2: 600, 4096, 8192-byte pages; any other value fails.
  ContainerTableFileSystem(const std::string& fileName, const std::string& password,
                           int32_t storeMode, int32_t pageSizeType, bool readOnly, bool inMemory,
                           bool create);
  ~ContainerTableFileSystem() override;

  EngineFile* OpenFile(const std::string& name, bool create, bool exclusive,
                       bool readOnly) override;
  void CloseFile(EngineFile* file) override { Forget(file); }
  bool DeleteFile(const std::string& name) override { return fs_->FileDelete(name); }
  bool RenameFile(const std::string& oldName, const std::string& newName) override {
    return fs_->FileRename(oldName, newName);
  }
  bool FileExists(const std::string& name) override { return fs_->FileExists(name); }
  void GetFileNames(const std::string& ext, TStringList& names) override;

  bool ReadOnly() const { return readOnly_; }
  bool InMemory() const { return inMemory_; }
  ContainerFileSystem& Container() { return *fs_; }

 private:
  bool readOnly_;
  bool inMemory_;
  std::unique_ptr<ContainerFileSystem> fs_;
};

}  // namespace quillo
