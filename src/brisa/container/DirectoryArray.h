#pragma once
// DirectoryArray: every directory item in memory, numbered in storage order, with
// two sorted indexes over the items that are not deleted: by name (without
// case, DirNameOrder.h) and by parent folder. Resolves paths and lists
// folders. Not thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brisa/container/DirectoryItem.h"

namespace quillo {

// One folder listing in progress (the shape of a find record).
struct TSearchRec {
  int32_t Time = 0;  // LastWriteTime as packed local DOS date (high word) and time
  int32_t Size = 0;  // low 32 bits of the file size
  int32_t Attr = 0;
  std::string Name;
  int32_t ExcludeAttr = 0;
  int32_t FindHandle = -1;
  int64_t CreationTime = 0;  // the stored UTC file times
  int64_t LastAccessTime = 0;
  int64_t LastWriteTime = 0;
  int64_t FileSize = 0;
};

// Results of path lookups and listings.
inline constexpr int32_t kRootItem = -1;
inline constexpr int32_t kPathNotFound = -2;
inline constexpr int32_t kPathNotInFolder = -3;
inline constexpr int32_t kSearchSlotEmpty = -4;
inline constexpr int32_t kNoMoreFiles = -5;

// True when name matches mask ("*", "?", characters equal or differing by 32;
// "*.*" matches everything).
bool MatchWildcard(std::string_view name, std::string_view mask);
// Splits at the last "\" or "/" that is not the last character. False when
// there is none; dir is empty when it is the first character (the root).
bool SplitPath(std::string_view path, std::string& dir, std::string& name);
// The DOS date (high word) and time (low word) of a UTC file time, in local time.
int32_t FileTimeToDosDateTime(int64_t fileTime);

class DirectoryArray {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t IndexedCount() const { return static_cast<int32_t>(byName_.size()); }
  const DirectoryItem& Item(int32_t n) const { return items_[static_cast<size_t>(n)]; }

  void AppendItem(const DirectoryItem& item);
  DirectoryItem ReadItem(int32_t n) const;
  // Stores item at n, keeping both indexes in step (a deleted item leaves them).
  void UpdateItem(int32_t n, const DirectoryItem& item);
  // 0 frees everything; a size below the item count raises; a larger one adds zero items.
  void SetSize(int32_t n);

  // Binary search for key's name or ParentID in one index.
  // forInsert: where key keeps the index sorted (after equal entries); else
  // the first equal entry, or -1.
  int32_t FindPosition(const DirectoryItem& key, bool byName, bool forInsert) const;
  // The item reached from startDir along path; kRootItem for the root,
  // kPathNotFound or kPathNotInFolder when there is none.
  int32_t FindPath(std::string_view path, int32_t startDir) const;

  int32_t FindFirst(std::string_view pattern, int32_t attr, int32_t startDir, TSearchRec& rec);
  int32_t FindNext(TSearchRec& rec);
  void FindClose(TSearchRec& rec);

  const std::vector<int32_t>& NameIndex() const { return byName_; }
  const std::vector<int32_t>& ParentIndex() const { return byParent_; }

 private:
  struct Search {
    bool inUse = false;
    std::vector<int32_t> results;
    size_t next = 0;
  };
  int Order(const DirectoryItem& a, const DirectoryItem& b, bool byName) const;
  std::vector<int32_t>& Index(bool byName) { return byName ? byName_ : byParent_; }
  const std::vector<int32_t>& Index(bool byName) const { return byName ? byName_ : byParent_; }
  // The position of n in one index; raises when it is missing.
  size_t PositionOf(int32_t n, const DirectoryItem& old, bool byName) const;
  int32_t ChildNamed(int32_t folder, std::string_view name) const;
  void FillSearchRec(int32_t n, TSearchRec& rec) const;

  std::vector<Search> searches_;
  std::vector<DirectoryItem> items_;
  std::vector<int32_t> byName_;
  std::vector<int32_t> byParent_;
};

}  // namespace quillo
