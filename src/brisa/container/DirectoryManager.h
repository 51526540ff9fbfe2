#pragma once
// DirectoryManager: the container's directory. Items live in memory (DirectoryArray)
// and on a chain of directory pages, ItemsPerPage = PageDataSize div 512 items
// to a page, item n in page n div ItemsPerPage of the chain. Every change is
// written through at once. Paths use "\" or "/"; ".." at the root stays there.
// Open counts live only in memory; an open item cannot be renamed or deleted.
// Not thread-safe.

#include <cstdint>
#include <string>
#include <vector>

#include "brisa/container/ContainerErrors.h"
#include "brisa/container/DirectoryArray.h"
#include "brisa/container/FreeSpaceManager.h"
#include "brisa/container/IntegerArrays.h"
#include "brisa/container/PageFile.h"

namespace quillo {

inline constexpr uint8_t kDirPageType = 1;

// Extent size chosen by the plain file-system layer; the directory takes whole
// free extents once its chain is longer than this.
int32_t DefaultExtentPageCount();
void SetDefaultExtentPageCount(int32_t count);

class DirectoryManager {
 public:
  // Loads the directory; raises when a page of the chain cannot be read or the
  // stored counts do not fit the container.
  DirectoryManager(TPageFileManager& pageFile, TFreeSpaceManager& freeSpace);

  void Load();
  // Reuses the first deleted slot, else appends (chaining a new page when the
  // last is full). False with LastError kNoFreeSpace when no page can be had.
  bool AddItem(const DirectoryItem& item);
  DirectoryItem ReadItem(int32_t n) const { return array_.ReadItem(n); }
  void WriteItem(int32_t n, const DirectoryItem& item);

  int32_t FindFile(const std::string& path) const { return array_.FindPath(path, CurrentDir); }
  bool CreateFileItem(const std::string& path, const std::string& password,
                      const std::string& question, const std::string& answer);
  bool CreateDir(const std::string& path);
  bool ForceDirectories(const std::string& path);
  bool ItemExists(const std::string& path);
  // The item number, or -1 when path is missing or a folder. key gets the
  // file's page key when it has its own password.
  int32_t OpenFileItem(const std::string& path, const std::string& password, std::string& key);
  void CloseFileItem(int32_t n);
  int32_t OpenCount(int32_t n) const;
  bool RenameItem(const std::string& oldPath, const std::string& newPath);
  // Deletes a file (freeing nothing: its pages are the caller's) or an empty
  // folder. False when missing, open, or a folder that still holds items.
  bool DeleteItem(int32_t n);
  bool HasChildren(int32_t n) const;
  bool CheckFilePassword(const std::string& path, const std::string& password) const;

  int32_t FindFirst(const std::string& pattern, int32_t attr, TSearchRec& rec);
  int32_t FindNext(TSearchRec& rec) { return array_.FindNext(rec); }
  void FindClose(TSearchRec& rec) { array_.FindClose(rec); }

  const DirectoryArray& Items() const { return array_; }
  const TIntegerArray& Pages() const { return pages_; }
  int32_t ItemsPerPage() const { return itemsPerPage_; }
  int32_t LastError() const { return lastError_; }

  const int32_t CurrentDir = kRootItem;

 private:
  // Parent and name of a new item at path; false when the parent is missing.
  bool ResolveNew(const std::string& path, int32_t& parent, std::string& name) const;
  bool AddNamedItem(DirectoryItem item, const std::string& path);
  void WritePage(size_t pageIndex, bool readHeader, const std::string& operation);
  int32_t StartDirOf(const std::string& pattern) const;

  TPageFileManager& pageFile_;
  TFreeSpaceManager& freeSpace_;
  TIntegerArray pages_;
  int32_t itemsPerPage_;
  DirectoryArray array_;
  std::vector<int32_t> openCounts_;
  int32_t lastError_ = 0;
};

}  // namespace quillo
