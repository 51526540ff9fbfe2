#pragma once
// TUserFilePageMapManager: where a container file's bytes live.
//
// A file of length L has PageCountFor(L) data pages (PageType 6), each holding
// PageDataSize bytes of it in order, and a chain of map pages (PageType 5,
// never encrypted, XOR-32 checked) whose data are the little-endian 32-bit
// numbers of the data pages, EntriesPerMapPage = PageDataSize div 4 to a
// page, NextPageNo linking them (-1 on the last). The directory item holds
// only FirstMapPageNo (-1 without pages) and the length.
//
// The lists are read once and cached by FirstMapPageNo. When the cache passes
// 100 files it is emptied, but only before a file that is not cached is
// added, so the lists of a file in the middle of growing are never dropped and no
// page it was given can be lost. Every list read from a page is checked
// against the container's page count before use. Not thread-safe.

#include <cstdint>
#include <map>
#include <memory>

#include "brisa/container/DirectoryItem.h"
#include "brisa/container/FreeSpaceManager.h"
#include "brisa/container/IntegerArrays.h"
#include "brisa/container/PageFile.h"

namespace quillo {

inline constexpr uint8_t kMapPageType = 5;
inline constexpr uint8_t kDataPageType = 6;
inline constexpr size_t kMaxCachedFiles = 100;

struct TFileMaps {
  TIntegerArray MapList;   // the map pages, in chain order
  TIntegerArray DataList;  // the data pages, in file order
};

class TUserFilePageMapManager {
 public:
  TUserFilePageMapManager(TPageFileManager& pageFile, TFreeSpaceManager& freeSpace);

  // The file's lists (the cached objects). Raises when the file has no map or
  // its chain is broken.
  TFileMaps& GetMaps(const DirectoryItem& fileRec);
  // Adds n data pages at the end (and map pages as needed), zero-filled when
  // initPages is set. False with LastError -17 when the pages cannot be had;
  // then nothing has changed.
  bool AppendPages(DirectoryItem& fileRec, int32_t n, bool initPages);
  // Gives back the last n data pages and the map pages no longer needed.
  void DeletePagesFromEOF(DirectoryItem& fileRec, int32_t n);
  // Makes the page lists fit newSize (FileSize itself is the caller's);
  // newSize 0 drops the map chain as well.
  bool SetFileSize(DirectoryItem& fileRec, bool initPages, int64_t newSize);
  // The data pages covering count bytes at position, growing the file first
  // when grow is set and the range ends beyond it (for a write of those
  // bytes: see GrowForWrite).
  bool GetPagesForRange(DirectoryItem& fileRec, bool grow, TIntegerArray& pages, int64_t count,
                        int64_t position);
  int64_t PageCountFor(int64_t size) const;

  int32_t EntriesPerMapPage() const { return entriesPerMapPage_; }
  int32_t LastError() const { return lastError_; }
  size_t CachedFileCount() const { return cache_.size(); }

 private:
  void MakeRoom();
  void ReadChain(const DirectoryItem& fileRec, TFileMaps& maps);
  void WriteMaps(int32_t first, int32_t count, const TFileMaps& maps);
  bool Allocate(int32_t n, int32_t near, bool uniformOnly, TIntegerArray& pages);
  // Zero-fills the data pages dataList[from] to dataList[to - 1].
  void WriteZeroPages(const TIntegerArray& dataList, int32_t from, int32_t to);
  // Grows the lists to cover end for a write of the bytes from position to
  // end. New pages are zero-filled except those the write fills whole: writing
  // them twice (zeros, then the data) doubled the cost of every appended blob.
  // A gap before position and the page the write ends in still read as zeros.
  bool GrowForWrite(DirectoryItem& fileRec, int64_t position, int64_t end);

  TPageFileManager& pageFile_;
  int32_t lastError_ = 0;
  TFreeSpaceManager& freeSpace_;
  std::map<int32_t, std::unique_ptr<TFileMaps>> cache_;
  int32_t entriesPerMapPage_;
  int32_t pageDataSize_;
};

}  // namespace quillo
