#pragma once
// TFreeSpaceManager: which pages of the container are in use.
//
// Pages from FirstExtentPage on form extents of ExtentPageCount pages (the
// relative page number r = page - FirstExtentPage lies in extent r div E).
// Three bitmaps, stored in map pages inside the extent area (MapGeometry.h),
// record their state, bit i being bit i mod 8 of byte i div 8:
//   PFS   bit r: relative page r is free;
//   GAM   bit x: extent x is wholly free;
//   SGAM  bit x: extent x is mixed, some of its pages free and some used.
// An extent with neither bit set is full. Pages are owned by their PFS bit
// alone; the GAM and SGAM bits and the two counters steer the search and are
// brought in line with the PFS bits of every extent that an allocation or a
// release touches. Every change is written to the map pages at once.
//
// Opening checks the stored map counts against the extents and the page
// count before anything is allocated. Not thread-safe.

#include <cstdint>
#include <string>
#include <vector>

#include "brisa/container/IntegerArrays.h"
#include "brisa/container/MapGeometry.h"
#include "brisa/container/PageFile.h"

namespace quillo {

class TFreeSpaceManager {
 public:
  // Raises when the stored map counts cannot cover the extents or a map page cannot be read.
  explicit TFreeSpaceManager(TPageFileManager& pageFile);

  // n free pages, as near to nearPage as possible, taken in ascending order
  // per extent; with uniformOnly only from wholly free extents. Grows the
  // container by whole extents when needed. False when it cannot grow (then
  // nothing has changed).
  bool GetPages(int32_t n, int32_t nearPage, TIntegerArray& pages, bool uniformOnly);
  // Marks the pages free. Page 0, map pages and pages outside the extents are ignored.
  void FreePages(const TIntegerArray& pages);

  void LoadPFS();
  void LoadGAM();
  // Write the map pages whose flag is 1; a flag list of the wrong length raises.
  void SavePFS(const TIntegerArray& changedFlags);
  void SaveGAM(const TIntegerArray& changedFlags);

  bool PageIsFree(int32_t pageNo) const;
  // True for the pages that hold the maps (by their place in the layout).
  bool IsMapPage(int64_t pageNo) const;

  const std::vector<uint8_t>& PFSBitmap() const { return pfsBitmap_; }
  const std::vector<uint8_t>& GAMBitmap() const { return gamBitmap_; }
  const std::vector<uint8_t>& SGAMBitmap() const { return sgamBitmap_; }
  const TIntegerArray& PFSPageMap() const { return pfsPageMap_; }
  const TIntegerArray& GAMPageMap() const { return gamPageMap_; }
  int32_t PageDataSize() const { return pageDataSize_; }
  const TMapGeometry& Geometry() const { return geometry_; }
  int32_t FreeExtentCount() const { return freeExtentCount_; }
  int32_t MixedExtentCount() const { return mixedExtentCount_; }
  int32_t ExtentCount() const { return extentCount_; }

 private:
  // What an allocation may change, to undo it when the container cannot grow.
  struct Snapshot {
    size_t pfsBytes, gamBytes;
    TIntegerArray pfsPageMap, gamPageMap;
    int32_t pfsPageCount, gamPageCount, extentCount, freeExtents, mixedExtents;
  };

  void CheckMapCounts() const;
  int32_t CountFreePages(int32_t extent) const;
  // Sets the extent's GAM and SGAM bits from its PFS bits, keeping the counters right.
  void UpdateExtentState(int32_t extent);
  void TakeFromExtent(int32_t extent, int32_t n, TIntegerArray& pages);
  // Scans extents from `from` on, taking from those the search may use.
  void ScanExtents(int32_t from, int32_t n, TIntegerArray& pages, bool uniformOnly);
  // Appends extents until they hold `missing` usable pages; returns how many.
  int32_t AddExtents(int32_t missing, bool uniformOnly);
  void AddExtent(int32_t extent);
  Snapshot TakeSnapshot() const;
  // Undoes an allocation: the growth since the snapshot and the pages taken.
  void Undo(const Snapshot& snapshot, const TIntegerArray& pages);
  void ResetChangedFlags();
  // Reads or writes one kind of map page: slice k of bitmap lives on page
  // pageMap[k] + pageOffset. A failure raises failure + the pageMap[k] number.
  void LoadMapPages(const TIntegerArray& pageMap, std::vector<uint8_t>& bitmap,
                    int32_t bytesPerPage, int pageOffset, const std::string& failure);
  void SaveMapPages(const TIntegerArray& changedFlags, const TIntegerArray& pageMap,
                    std::vector<uint8_t>& bitmap, int32_t bytesPerPage, uint8_t pageType,
                    int pageOffset, const std::string& failure);

  TPageFileManager& pageFile_;
  std::vector<uint8_t> pfsBitmap_;
  std::vector<uint8_t> gamBitmap_;
  std::vector<uint8_t> sgamBitmap_;
  TIntegerArray pfsPageMap_;
  TIntegerArray gamPageMap_;
  int32_t pageDataSize_;
  TMapGeometry geometry_;
  int32_t freeExtentCount_ = 0;
  int32_t mixedExtentCount_ = 0;
  int32_t extentCount_ = 0;
  TIntegerArray pfsChanged_;
  TIntegerArray gamChanged_;
};

}  // namespace quillo
