#pragma once
// ContainerFileSystem: a container as a file system. Creates or opens the
// container (checking its password first), and offers handle-based file
// operations on paths inside it. File data pages (PageType 6) are encrypted
// with the file's own key when it has a password, else with the container's
// page key when the container has one.
//
// Handle numbers are 1, 2, 3, ... in opening order, never reused. Failures of
// handle operations are short results with the cause in LastError (-6 handle
// not open, -7..-13 page input and output, -16 an existing file could not be
// replaced, -17 no free pages, -18 the container is read-only). Not thread-safe.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/Exception.h"
#include "brisa/container/ContainerErrors.h"
#include "brisa/container/ContainerOptions.h"
#include "brisa/container/DirectoryManager.h"
#include "brisa/container/FreeSpaceManager.h"
#include "brisa/container/PageFile.h"
#include "brisa/container/UserFilePageMap.h"

namespace quillo {

// An encrypted container opened without its password, or with a wrong one.
class EContainerPassword : public Exception {
 public:
  using Exception::Exception;
};

class ContainerFileSystem {
 public:
  // Asked for a file's password; leave cancel true to give up.
  using PasswordEvent = std::function<void(ContainerFileSystem& sender, const std::string& path,
                                           std::string& password, bool& cancel)>;
  using NoFreeSpaceEvent = std::function<void(ContainerFileSystem& sender)>;

  // mode as TPageFileManager's; raises on a wrong password (before anything
  // else is read) and on every failure to open or create.
  ContainerFileSystem(const std::string& fileName, const ContainerOptions& options);
  ~ContainerFileSystem();
  ContainerFileSystem(const ContainerFileSystem&) = delete;
  ContainerFileSystem& operator=(const ContainerFileSystem&) = delete;

  // The new item number, or a negative result.
  int32_t FileCreate(const std::string& path, const std::string& password = {},
                     const std::string& question = {}, const std::string& answer = {});
  // A handle number, or a negative result (-1: missing, a folder, or no
  // password; with kCreateMode, FileCreate's failure).
  int32_t FileOpen(const std::string& path, uint32_t mode, const std::string& question = {},
                   const std::string& answer = {}, const std::string& password = {});
  void FileClose(int32_t handle);
  // pastChecksums: as TPageFileManager::ReadPageRange.
  int64_t FileRead(int32_t handle, void* buffer, int64_t count, bool pastChecksums = false);
  int64_t FileWrite(int32_t handle, const void* buffer, int64_t count);
  // origin 0 from the start, 1 from the position, 2 from the end; returns the position.
  int64_t FileSeek(int32_t handle, int32_t origin, int64_t offset);
  int64_t FileSetSize(int32_t handle, int64_t newSize);
  void FileFlush() { pageFile_->Flush(); }
  // False when missing, open, or a folder that still holds items.
  bool FileDelete(const std::string& path);
  bool FileRename(const std::string& oldPath, const std::string& newPath);
  bool FileExists(const std::string& path) const { return dir_->FindFile(path) >= 0; }
  int32_t FindFirst(const std::string& pattern, int32_t attr, TSearchRec& rec) {
    return dir_->FindFirst(pattern, attr, rec);
  }
  int32_t FindNext(TSearchRec& rec) { return dir_->FindNext(rec); }
  void FindClose(TSearchRec& rec) { dir_->FindClose(rec); }
  bool IsEncrypted() const { return pageFile_->Header().EncryptionType != 0; }

  PasswordEvent OnPassword;
  NoFreeSpaceEvent OnNoFreeSpace;

  int32_t LastError() const { return lastError_; }
  bool ReadOnly() const { return readOnly_; }
  bool Exclusive() const { return exclusive_; }
  const std::string& FileName() const { return fileName_; }
  TPageFileManager& PageFile() { return *pageFile_; }
  TFreeSpaceManager& FreeSpace() { return *freeSpace_; }
  DirectoryManager& Directory() { return *dir_; }
  TUserFilePageMapManager& Maps() { return *maps_; }

 private:
  struct TUserFileHandle {
    int32_t ItemNo;
    int64_t Position;
    uint32_t Mode;
    std::string Key;
  };
  TUserFileHandle* Handle(int32_t handle);
  // The key and encryption type of a file's data pages.
  std::string_view KeyFor(const DirectoryItem& item, const TUserFileHandle& h) const;
  uint8_t EncryptionFor(const DirectoryItem& item) const;
  void ReportMapFailure();
  // Zeroes the bytes of the last page past newSize, so a later growth shows zeros.
  void ZeroTail(const DirectoryItem& item, const TUserFileHandle& h, int64_t newSize);

  std::unique_ptr<TPageFileManager> pageFile_;
  std::unique_ptr<DirectoryManager> dir_;
  std::unique_ptr<TFreeSpaceManager> freeSpace_;
  std::unique_ptr<TUserFilePageMapManager> maps_;
  std::map<int32_t, TUserFileHandle> openHandles_;
  int32_t lastHandle_ = 0;
  bool readOnly_ = false;
  bool exclusive_ = false;
  std::string password_;
  std::string fileName_;
  uint32_t mode_;
  bool inMemory_;
  int32_t lastError_ = 0;
};

}  // namespace quillo
