/*
 * Keeps, for each container file, the list of its map pages and the list of its data pages. The
 * lists are read from the map-page chain on first use and cached by the chain's first page.
 * GetMaps is the way in for reading. AppendPages and DeletePagesFromEOF change both lists, take or
 * return pages through the free-space manager and rewrite the map pages affected. SetFileSize
 * chooses between them for a new length, and GetPagesForRange turns a byte range into data page
 * numbers, growing the file first when asked. Only FirstMapPageNo of the directory item is changed
 * here; FileSize is the caller's.
 */
#include "brisa/container/UserFilePageMap.h"

#include <algorithm>
#include <vector>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/container/ContainerErrors.h"

namespace quillo {

namespace {

// Every raised message starts with the class name, as in "TUserFilePageMapManager.GetMaps - ...".
[[noreturn]] void Fail(const char* what) {
  throw Exception(std::string("TUserFilePageMapManager.") + what);
}

// Rounds up, so CeilDiv(2100, 1000) is 3; the quotient is narrowed to 32 bits.
int32_t CeilDiv(int64_t a, int64_t b) {
  return static_cast<int32_t>((a + b - 1) / b);
}

}  // namespace

// Each map entry is a 4-byte page number, so 4000 bytes of page data give 1000 entries per map
// page.
TUserFilePageMapManager::TUserFilePageMapManager(TPageFileManager& pageFile,
                                                 TFreeSpaceManager& freeSpace)
    : pageFile_(pageFile),
      freeSpace_(freeSpace),
      entriesPerMapPage_(pageFile.PageDataSize() / 4),
      pageDataSize_(pageFile.PageDataSize()) {}

// With 4000-byte page data, size 0 needs 0 pages, 4000 needs 1 and 4001 needs 2.
int64_t TUserFilePageMapManager::PageCountFor(int64_t size) const {
  return size / pageDataSize_ + (size % pageDataSize_ != 0 ? 1 : 0);
}

void TUserFilePageMapManager::ReadChain(const DirectoryItem& fileRec, TFileMaps& maps) {
  const int32_t pageCount = pageFile_.Header().PageCount;
  // A file cannot have more pages than the container: a larger length is damage.
  if (fileRec.FileSize < 0 || PageCountFor(fileRec.FileSize) >= pageCount)
    Fail("GetMaps - Invalid page No in map chain.");
  const auto dataCount = static_cast<int32_t>(PageCountFor(fileRec.FileSize));
  const int32_t mapCount = CeilDiv(dataCount, entriesPerMapPage_);
  // Only a zero-length file has no data pages, and it may still own its first map page, which is
  // listed without being read.
  if (mapCount == 0) {
    maps.MapList.Add(fileRec.FirstMapPageNo);
    return;
  }
  std::vector<uint8_t> data(static_cast<size_t>(pageDataSize_));
  TPageRecord rec;
  rec.pData = data.data();
  int32_t page = fileRec.FirstMapPageNo;
  for (int32_t j = 0; j < mapCount; ++j) {
    // Page 0 and numbers at or past the page count are refused before reading; ReadPage also fills
    // rec.NextPageNo from the stored page.
    if (page < 1 || page >= pageCount || !pageFile_.ReadPage(rec, page))
      Fail("GetMaps - Error on reading map page.");
    maps.MapList.Add(page);
    for (int32_t e = 0; e < entriesPerMapPage_ && maps.DataList.Count() < dataCount; ++e) {
      const auto entry = LoadLE<int32_t>(data.data() + 4 * e);
      if (entry < 1 || entry >= pageCount) Fail("GetMaps - Invalid page No in map chain.");
      maps.DataList.Add(entry);
    }
    // A chain that ends while data entries are still missing is damage; the link after the last
    // needed map page is never followed.
    page = rec.NextPageNo;
    if (maps.DataList.Count() < dataCount && page == -1)
      Fail("GetMaps - Invalid page No in map chain.");
  }
}

TFileMaps& TUserFilePageMapManager::GetMaps(const DirectoryItem& fileRec) {
  if (fileRec.FirstMapPageNo == -1) Fail("GetMaps - Invalid parameter FileRec.FirstMapPageNo");
  auto found = cache_.find(fileRec.FirstMapPageNo);
  if (found == cache_.end()) {
    MakeRoom();
    auto maps = std::make_unique<TFileMaps>();
    ReadChain(fileRec, *maps);
    found = cache_.emplace(fileRec.FirstMapPageNo, std::move(maps)).first;
  }
  // The reference points into the cache and stays valid until a later miss lets MakeRoom clear it
  // or the entry is erased.
  TFileMaps& maps = *found->second;
  if (maps.MapList.Count() == 0 || maps.MapList[0] != fileRec.FirstMapPageNo)
    Fail("GetMaps - UFPMMap.Items[0] <> FirstMapPageNo");
  return maps;
}

// With 100 files cached, a miss adds a 101st; the next miss empties the cache and then adds its
// own file.
void TUserFilePageMapManager::MakeRoom() {
  // Called only before a file that is not cached is added, so the lists of a
  // file in the middle of an operation are never dropped.
  if (cache_.size() > kMaxCachedFiles) cache_.clear();
}

// pages is emptied first, so a failed call leaves nothing for the caller to return.
bool TUserFilePageMapManager::Allocate(int32_t n, int32_t near, bool uniformOnly,
                                       TIntegerArray& pages) {
  pages.Clear();
  if (freeSpace_.GetPages(n, near, pages, uniformOnly)) return true;
  lastError_ = kNoFreeSpace;
  return false;
}

bool TUserFilePageMapManager::AppendPages(DirectoryItem& fileRec, int32_t n, bool initPages) {
  if (n <= 0) Fail("AppendPages - PageCount <= 0.");
  lastError_ = 0;
  const bool newMap = fileRec.FirstMapPageNo == -1;
  TIntegerArray newMapPages;
  TFileMaps* maps;
  int32_t firstToWrite;
  if (newMap) {
    // A new file gets ceil(n / EntriesPerMapPage) map pages, taken before any data page.
    if (!Allocate(CeilDiv(n, entriesPerMapPage_), 1, false, newMapPages)) return false;
    auto fresh = std::make_unique<TFileMaps>();
    for (int32_t i = 0; i < newMapPages.Count(); ++i) fresh->MapList.Add(newMapPages[i]);
    maps = fresh.get();
    MakeRoom();
    cache_[newMapPages[0]] = std::move(fresh);
    firstToWrite = 0;
  } else {
    maps = &GetMaps(fileRec);
    // With 1000 entries per map page, 1500 data pages on 2 map pages plus n = 600 need
    // CeilDiv(2100, 1000) = 3 map pages, so extra is 1.
    const int32_t extra =
        CeilDiv(static_cast<int64_t>(maps->DataList.Count()) + n, entriesPerMapPage_) -
        maps->MapList.Count();
    // The old last map page is rewritten as well, since it gains entries or a NextPageNo leading
    // to the new map page.
    firstToWrite = maps->MapList.Count() - 1;
    if (extra > 0) {
      if (!Allocate(extra, maps->MapList.Last() + 1, false, newMapPages)) return false;
      for (int32_t i = 0; i < newMapPages.Count(); ++i) maps->MapList.Add(newMapPages[i]);
    }
  }
  const int32_t oldData = maps->DataList.Count();
  const int32_t near = oldData > 0 ? maps->DataList.Last() + 1 : 1;
  // Once the file would pass ExtentPageCount data pages in total, the free-space manager is asked
  // with uniformOnly set.
  const bool uniformOnly = static_cast<int64_t>(oldData) + n > pageFile_.Header().ExtentPageCount;
  TIntegerArray newData;
  if (!Allocate(n, near, uniformOnly, newData)) {
    // Give back the map pages taken for this call, so nothing leaks.
    freeSpace_.FreePages(newMapPages);
    if (newMap) {
      cache_.erase(newMapPages[0]);
    } else {
      maps->MapList.SetCount(maps->MapList.Count() - newMapPages.Count());
    }
    lastError_ = kNoFreeSpace;
    return false;
  }
  // The directory item learns of the chain only after both allocations succeed, so a failed call
  // leaves it at -1.
  if (newMap) fileRec.FirstMapPageNo = maps->MapList[0];
  for (int32_t i = 0; i < newData.Count(); ++i) maps->DataList.Add(newData[i]);
  WriteMaps(firstToWrite, maps->MapList.Count() - firstToWrite, *maps);
  if (initPages) WriteZeroPages(maps->DataList, oldData, maps->DataList.Count());
  return true;
}

// Each map page is rebuilt from the lists, not patched: its slice of DataList, zeros after it, and
// NextPageNo set to the next listed map page, or -1 on the last.
void TUserFilePageMapManager::WriteMaps(int32_t first, int32_t count, const TFileMaps& maps) {
  std::vector<uint8_t> data(static_cast<size_t>(pageDataSize_));
  TPageRecord rec;
  rec.PageType = kMapPageType;
  rec.EncryptionType = 0;
  rec.ChecksumType = 0;
  rec.pData = data.data();
  for (int32_t j = first; j < first + count; ++j) {
    std::fill(data.begin(), data.end(), 0);
    rec.NextPageNo = j + 1 < maps.MapList.Count() ? maps.MapList[j + 1] : -1;
    const int32_t start = j * entriesPerMapPage_;
    for (int32_t e = 0; e < entriesPerMapPage_ && start + e < maps.DataList.Count(); ++e)
      StoreLE<int32_t>(data.data() + 4 * e, maps.DataList[start + e]);
    pageFile_.WritePage(rec, maps.MapList[j]);
  }
}

void TUserFilePageMapManager::WriteZeroPages(const TIntegerArray& dataList, int32_t from,
                                             int32_t to) {
  // A few pages' worth of zeros at a time, each run of pages with one write.
  constexpr auto kChunk = static_cast<int32_t>(TPageFileManager::kMaxRunPages);
  // One zero buffer of at most kMaxRunPages pages serves every run; an empty or inverted range
  // returns before allocating it.
  const int32_t chunk = std::min(kChunk, to - from);
  if (chunk <= 0) return;
  const std::vector<uint8_t> zeros(static_cast<size_t>(chunk) * static_cast<size_t>(pageDataSize_));
  for (int32_t i = from; i < to; i += chunk) {
    const int32_t n = std::min(chunk, to - i);
    pageFile_.WritePageRange(
        dataList.Items().subspan(static_cast<size_t>(i), static_cast<size_t>(n)), 0, zeros.data(),
        static_cast<int64_t>(n) * pageDataSize_, kDataPageType, 0);
  }
}

void TUserFilePageMapManager::DeletePagesFromEOF(DirectoryItem& fileRec, int32_t n) {
  if (fileRec.FirstMapPageNo == -1) Fail("DeletePagesFromEOF - File map not exists.");
  TFileMaps& maps = GetMaps(fileRec);
  const int32_t dataCount = maps.DataList.Count();
  // A count above the number of data pages removes them all, and a negative count removes none.
  n = std::clamp(n, 0, dataCount);
  // With 1000 entries per map page, 2100 data pages and n = 1200, 900 pages remain on 1 map page,
  // so map pages 1 and 2 and data pages 900 to 2099 are freed.
  const int32_t keepMaps = CeilDiv(dataCount - n, entriesPerMapPage_);
  TIntegerArray freed;
  for (int32_t j = keepMaps; j < maps.MapList.Count(); ++j) freed.Add(maps.MapList[j]);
  for (int32_t i = dataCount - n; i < dataCount; ++i) freed.Add(maps.DataList[i]);
  maps.MapList.SetCount(keepMaps);
  maps.DataList.SetCount(dataCount - n);
  freeSpace_.FreePages(freed);
  // With no data left, the first map page goes too: the cache entry is erased under the old key
  // and the item is marked as having no map.
  if (keepMaps == 0) {
    cache_.erase(fileRec.FirstMapPageNo);
    fileRec.FirstMapPageNo = -1;
  } else {
    WriteMaps(keepMaps - 1, 1, maps);
  }
}

bool TUserFilePageMapManager::SetFileSize(DirectoryItem& fileRec, bool initPages, int64_t newSize) {
  lastError_ = 0;
  // A length needing more than INT32_MAX pages is reported as a lack of space.
  if (newSize < 0 || PageCountFor(newSize) > INT32_MAX) {
    lastError_ = kNoFreeSpace;
    return false;
  }
  const auto wanted = static_cast<int32_t>(PageCountFor(newSize));
  if (fileRec.FirstMapPageNo == -1) return wanted == 0 || AppendPages(fileRec, wanted, initPages);
  TFileMaps& maps = GetMaps(fileRec);
  const int32_t have = maps.DataList.Count();
  // Size 0 drops the map chain too, even when it lists no data pages.
  if (newSize == 0) {
    DeletePagesFromEOF(fileRec, have);
    return true;
  }
  if (wanted < have) DeletePagesFromEOF(fileRec, have - wanted);
  if (wanted > have) return AppendPages(fileRec, wanted - have, initPages);
  return true;
}

bool TUserFilePageMapManager::GrowForWrite(DirectoryItem& fileRec, int64_t position, int64_t end) {
  // before is the count of data pages the file already had, so only pages from that index onward
  // are new.
  const int32_t before = fileRec.FirstMapPageNo == -1 ? 0 : GetMaps(fileRec).DataList.Count();
  if (!SetFileSize(fileRec, false, end)) return false;
  const TIntegerArray& data = GetMaps(fileRec).DataList;
  // New pages from firstWhole up to endWhole lie wholly inside the write.
  const int64_t firstWhole = (position + pageDataSize_ - 1) / pageDataSize_;
  // Example with 4000-byte page data, 1 old page, position 5000 and end 13000: the file grows to 4
  // pages, firstWhole is 2 and endWhole is 3. Pages 1 and 3, which are written only in part, are
  // zeroed, and page 2 is left to the write.
  const int64_t endWhole = end / pageDataSize_;
  // When the write fills no whole page, firstWhole passes endWhole, and the max keeps the second
  // range from overlapping the first.
  const auto clamp = [&](int64_t page) {
    return static_cast<int32_t>(std::clamp<int64_t>(page, before, data.Count()));
  };
  WriteZeroPages(data, before, clamp(firstWhole));
  WriteZeroPages(data, std::max(clamp(endWhole), clamp(firstWhole)), data.Count());
  return true;
}

bool TUserFilePageMapManager::GetPagesForRange(DirectoryItem& fileRec, bool grow,
                                               TIntegerArray& pages, int64_t count,
                                               int64_t position) {
  pages.Clear();
  // Negative values, and a position plus count past INT64_MAX, are refused with an empty list.
  if (position < 0 || count < 0 || position > INT64_MAX - count) return false;
  const int64_t end = position + count;
  if (grow && end > fileRec.FileSize && !GrowForWrite(fileRec, position, end)) return false;
  if (fileRec.FirstMapPageNo == -1) return true;
  const TFileMaps& maps = GetMaps(fileRec);
  // The index is capped at the last listed data page, so a range past the end lists only the pages
  // that exist, or none.
  const int64_t last = std::min<int64_t>(end / pageDataSize_, maps.DataList.Count() - 1);
  for (int64_t i = position / pageDataSize_; i <= last; ++i)
    pages.Add(maps.DataList[static_cast<int32_t>(i)]);
  return true;
}

}  // namespace quillo
