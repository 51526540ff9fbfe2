/*
 * Keeps the PFS, GAM and SGAM bitmaps in memory, loaded from their map pages once the stored
 * counts are checked, and serves page allocation and release from them. GetPages takes pages from
 * the extent holding nearPage, then scans from extent 0. Only when that falls short does it append
 * extents and ask the page file to grow, undoing the in-memory growth if it cannot. Each operation
 * resets the per-map-page changed flags, marks the pages it touches and ends by writing just
 * those, GAM before PFS; the header's map page counts are raised here as the maps grow.
 */
#include "brisa/container/FreeSpaceManager.h"

#include <algorithm>
#include <set>
#include <string>

#include "base/Exception.h"

namespace quillo {

namespace {

// Written as the page type of each saved map page; SGAM pages reuse the GAM page map, one page
// further on.
constexpr uint8_t kGAMPageType = 2;
constexpr uint8_t kSGAMPageType = 3;
constexpr uint8_t kPFSPageType = 4;

// Example: i = 13 reads bit 5 of byte 1. i must fall inside the bitmap; callers keep it below the
// extent or page count the bitmaps were sized for.
bool Bit(const std::vector<uint8_t>& bitmap, int64_t i) {
  return (bitmap[static_cast<size_t>(i / 8)] >> (i % 8)) & 1;
}

// Example: i = 13 with value true ORs 0x20 into byte 1; with false it ANDs that byte with 0xDF.
void SetBit(std::vector<uint8_t>& bitmap, int64_t i, bool value) {
  uint8_t& byte = bitmap[static_cast<size_t>(i / 8)];
  const auto mask = static_cast<uint8_t>(1u << (i % 8));
  byte = value ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

// For gives no geometry when the header's extent page count cannot be laid out on pages of this
// data size, and construction stops here.
TMapGeometry GeometryOf(const TPageFileManager& pageFile) {
  const auto geometry =
      TMapGeometry::For(pageFile.PageDataSize(), pageFile.Header().ExtentPageCount);
  if (!geometry)
    throw Exception("TFreeSpaceManager.Create - extent page count does not suit the page size.");
  return *geometry;
}

}  // namespace

TFreeSpaceManager::TFreeSpaceManager(TPageFileManager& pageFile)
    : pageFile_(pageFile), pageDataSize_(pageFile.PageDataSize()), geometry_(GeometryOf(pageFile)) {
  const TContainerHeader& h = pageFile_.Header();
  // Only whole extents count: with PageCount 103, FirstExtentPage 4 and 8 pages per extent, 99 / 8
  // = 12 extents and 3 pages spare; a page count below FirstExtentPage gives 0.
  extentCount_ = h.PageCount < h.FirstExtentPage
                     ? 0
                     : (h.PageCount - h.FirstExtentPage) / geometry_.ExtentPageCount;
  // The checks run before loading because the loads size and fill the bitmaps from the same header
  // counts.
  CheckMapCounts();
  LoadPFS();
  LoadGAM();
  // The counters come from the stored GAM and SGAM bits of the whole extents only, not recomputed
  // from PFS.
  for (int32_t x = 0; x < extentCount_; ++x) {
    freeExtentCount_ += Bit(gamBitmap_, x);
    mixedExtentCount_ += Bit(sgamBitmap_, x);
  }
}

void TFreeSpaceManager::CheckMapCounts() const {
  const TContainerHeader& h = pageFile_.Header();
  if (h.PFSPageCount < 0 || int64_t{h.PFSPageCount} * geometry_.PFSExtentsPerPage < extentCount_)
    throw Exception("TFreeSpaceManager.Create - PFSPageCount * FPageSize < FExtentCount!");
  if (h.GAMPageCount < 0 || int64_t{h.GAMPageCount} * geometry_.GAMExtentsPerPage < extentCount_)
    throw Exception("TFreeSpaceManager.Create - GAMPageCount * FPageSize < FExtentCount!");
  // Every map page must lie inside the container; this also bounds the bitmaps.
  const int64_t lastPFSPage = 1 + (int64_t{h.PFSPageCount} - 1) * geometry_.PFSStride();
  const int64_t lastSGAMPage = 3 + (int64_t{h.GAMPageCount} - 1) * geometry_.GAMStride();
  if ((h.PFSPageCount > 0 && lastPFSPage >= h.PageCount) ||
      (h.GAMPageCount > 0 && lastSGAMPage >= h.PageCount))
    throw Exception("TFreeSpaceManager.Create - map pages lie beyond the last page " +
                    std::to_string(h.PageCount - 1) + ".");
}

bool TFreeSpaceManager::IsMapPage(int64_t pageNo) const {
  // Example: page 1 is the first PFS page, page 2 the first GAM page (remainder 0) and page 3 its
  // SGAM page (remainder 1).
  const int64_t fromPFS = pageNo - 1;
  const int64_t fromGAM = pageNo - 2;
  return (fromPFS >= 0 && fromPFS % geometry_.PFSStride() == 0) ||
         (fromGAM >= 0 && fromGAM % geometry_.GAMStride() <= 1);
}

bool TFreeSpaceManager::PageIsFree(int32_t pageNo) const {
  const int64_t r = int64_t{pageNo} - pageFile_.Header().FirstExtentPage;
  // Pages before the extents or in the partial tail past the last whole extent report not free.
  return r >= 0 && r < int64_t{extentCount_} * geometry_.ExtentPageCount && Bit(pfsBitmap_, r);
}

void TFreeSpaceManager::LoadMapPages(const TIntegerArray& pageMap, std::vector<uint8_t>& bitmap,
                                     int32_t bytesPerPage, int pageOffset,
                                     const std::string& failure) {
  TPageRecord rec;
  for (int32_t k = 0; k < pageMap.Count(); ++k) {
    // Slice k starts k * bytesPerPage bytes into the bitmap, which LoadPFS and LoadGAM size to
    // exactly one slice per listed page.
    rec.pData = bitmap.data() + int64_t{k} * bytesPerPage;
    if (!pageFile_.ReadPage(rec, pageMap[k] + pageOffset, {}, bytesPerPage))
      throw Exception(failure + std::to_string(pageMap[k]));
  }
}

void TFreeSpaceManager::LoadPFS() {
  const TContainerHeader& h = pageFile_.Header();
  pfsPageMap_.Clear();
  for (int32_t k = 0; k < h.PFSPageCount; ++k)
    pfsPageMap_.Add(static_cast<int32_t>(1 + k * geometry_.PFSStride()));
  // Zero-filled to one slice per PFS page before reading.
  pfsBitmap_.assign(static_cast<size_t>(h.PFSPageCount) * geometry_.PFSBytesPerPage, 0);
  LoadMapPages(pfsPageMap_, pfsBitmap_, geometry_.PFSBytesPerPage, 0,
               "TFreeSpaceManager.LoadPFS - can not load page, pageNo = ");
}

void TFreeSpaceManager::LoadGAM() {
  const TContainerHeader& h = pageFile_.Header();
  gamPageMap_.Clear();
  for (int32_t k = 0; k < h.GAMPageCount; ++k)
    gamPageMap_.Add(static_cast<int32_t>(2 + k * geometry_.GAMStride()));
  const size_t bytes = static_cast<size_t>(h.GAMPageCount) * geometry_.GAMBytesPerPage;
  gamBitmap_.assign(bytes, 0);
  // GAM and SGAM share one page map, so both bitmaps have the same length; offset 1 reads each
  // SGAM page right after its GAM page.
  sgamBitmap_.assign(bytes, 0);
  LoadMapPages(gamPageMap_, gamBitmap_, geometry_.GAMBytesPerPage, 0,
               "TFreeSpaceManager.LoadGAM - can not load page, pageNo = ");
  LoadMapPages(gamPageMap_, sgamBitmap_, geometry_.GAMBytesPerPage, 1,
               "TFreeSpaceManager.LoadGAM - can not load SGAM page, pageNo = ");
}

void TFreeSpaceManager::SaveMapPages(const TIntegerArray& changedFlags,
                                     const TIntegerArray& pageMap, std::vector<uint8_t>& bitmap,
                                     int32_t bytesPerPage, uint8_t pageType, int pageOffset,
                                     const std::string& failure) {
  TPageRecord rec;
  rec.PageType = pageType;
  for (int32_t k = 0; k < pageMap.Count(); ++k) {
    // Only a flag of exactly 1 writes the page; ResetChangedFlags sizes the lists to one flag per
    // map page, and AddExtent appends a 1 for each page it creates.
    if (changedFlags[k] != 1) continue;
    rec.pData = bitmap.data() + int64_t{k} * bytesPerPage;
    if (!pageFile_.WritePage(rec, pageMap[k] + pageOffset, {}, bytesPerPage))
      throw Exception(failure + std::to_string(pageMap[k]));
  }
}

void TFreeSpaceManager::SavePFS(const TIntegerArray& changedFlags) {
  if (changedFlags.Count() != pfsPageMap_.Count())
    throw Exception("TFreeSpaceManager.SavePFS - pages.ItemCount <> PFSPageMap.ItemCount!");
  SaveMapPages(changedFlags, pfsPageMap_, pfsBitmap_, geometry_.PFSBytesPerPage, kPFSPageType, 0,
               "TFreeSpaceManager.SavePFS - can not save page, pageNo = ");
}

void TFreeSpaceManager::SaveGAM(const TIntegerArray& changedFlags) {
  if (changedFlags.Count() != gamPageMap_.Count())
    throw Exception("TFreeSpaceManager.SaveGAM - pages.ItemCount <> GAMPageMap.ItemCount!");
  SaveMapPages(changedFlags, gamPageMap_, gamBitmap_, geometry_.GAMBytesPerPage, kGAMPageType, 0,
               "TFreeSpaceManager.SaveGAM - can not save page, pageNo = ");
  // One GAM flag covers both the GAM page and its SGAM page, since UpdateExtentState marks the
  // same index for either bit.
  SaveMapPages(changedFlags, gamPageMap_, sgamBitmap_, geometry_.GAMBytesPerPage, kSGAMPageType, 1,
               "TFreeSpaceManager.SaveGAM - can not save SGAM page, pageNo = ");
}

// Called at the start of GetPages and FreePages and in Undo, so the saves that follow write only
// pages marked since.
void TFreeSpaceManager::ResetChangedFlags() {
  pfsChanged_.Clear();
  pfsChanged_.SetCount(pfsPageMap_.Count());
  gamChanged_.Clear();
  gamChanged_.SetCount(gamPageMap_.Count());
}

int32_t TFreeSpaceManager::CountFreePages(int32_t extent) const {
  const int64_t first = int64_t{extent} * geometry_.ExtentPageCount;
  int32_t free = 0;
  for (int64_t r = first; r < first + geometry_.ExtentPageCount; ++r) free += Bit(pfsBitmap_, r);
  return free;
}

// Example with 8 pages per extent: 8 free sets GAM, 3 free sets SGAM, 0 free clears both (full). A
// counter moves only when its bit flips, so a second call on an unchanged extent does nothing.
void TFreeSpaceManager::UpdateExtentState(int32_t extent) {
  const int32_t free = CountFreePages(extent);
  const bool whollyFree = free == geometry_.ExtentPageCount;
  const bool mixed = free > 0 && !whollyFree;
  bool changed = false;
  if (Bit(gamBitmap_, extent) != whollyFree) {
    SetBit(gamBitmap_, extent, whollyFree);
    freeExtentCount_ += whollyFree ? 1 : -1;
    changed = true;
  }
  if (Bit(sgamBitmap_, extent) != mixed) {
    SetBit(sgamBitmap_, extent, mixed);
    mixedExtentCount_ += mixed ? 1 : -1;
    changed = true;
  }
  // The GAM and SGAM bits of an extent live on map page extent / GAMExtentsPerPage.
  if (changed) gamChanged_[extent / geometry_.GAMExtentsPerPage] = 1;
}

void TFreeSpaceManager::TakeFromExtent(int32_t extent, int32_t n, TIntegerArray& pages) {
  const int64_t first = int64_t{extent} * geometry_.ExtentPageCount;
  const int32_t firstExtentPage = pageFile_.Header().FirstExtentPage;
  bool taken = false;
  // pages may already hold pages from earlier extents, so this stops once the list reaches n in
  // total; free pages are taken in ascending order.
  for (int64_t r = first; r < first + geometry_.ExtentPageCount && pages.Count() < n; ++r) {
    if (!Bit(pfsBitmap_, r)) continue;
    SetBit(pfsBitmap_, r, false);
    pages.Add(static_cast<int32_t>(r + firstExtentPage));
    taken = true;
  }
  // An extent with no free page is left unmarked, so no map page is written for it.
  if (!taken) return;
  pfsChanged_[extent / geometry_.PFSExtentsPerPage] = 1;
  UpdateExtentState(extent);
}

void TFreeSpaceManager::ScanExtents(int32_t from, int32_t n, TIntegerArray& pages,
                                    bool uniformOnly) {
  // With no wholly free extent, and mixed ones either ruled out or absent, the scan is skipped.
  const bool worthScanning = freeExtentCount_ > 0 || (!uniformOnly && mixedExtentCount_ > 0);
  for (int32_t x = from; worthScanning && x < extentCount_ && pages.Count() < n; ++x)
    if (Bit(gamBitmap_, x) || (!uniformOnly && Bit(sgamBitmap_, x))) TakeFromExtent(x, n, pages);
}

void TFreeSpaceManager::AddExtent(int32_t extent) {
  TContainerHeader& h = pageFile_.Header();
  const int64_t firstPage = int64_t{extent} * geometry_.ExtentPageCount + h.FirstExtentPage;
  // An extent number that reaches past what the PFS pages cover needs a new PFS page. It goes on
  // the new extent's first page with a slice of 0xFF bytes, and the header count rises.
  if (extent == int64_t{h.PFSPageCount} * geometry_.PFSExtentsPerPage) {
    pfsPageMap_.Add(static_cast<int32_t>(firstPage));
    pfsBitmap_.resize(pfsBitmap_.size() + static_cast<size_t>(geometry_.PFSBytesPerPage), 0xFF);
    pfsChanged_.Add(1);
    ++h.PFSPageCount;
  }
  if (extent == int64_t{h.GAMPageCount} * geometry_.GAMExtentsPerPage) {
    // Likewise a new GAM page lands on the extent's second page and its SGAM page on the third;
    // the SGAM slice starts at 0.
    gamPageMap_.Add(static_cast<int32_t>(firstPage + 1));
    gamBitmap_.resize(gamBitmap_.size() + static_cast<size_t>(geometry_.GAMBytesPerPage), 0xFF);
    sgamBitmap_.resize(sgamBitmap_.size() + static_cast<size_t>(geometry_.GAMBytesPerPage), 0);
    gamChanged_.Add(1);
    ++h.GAMPageCount;
  }
  // The new extent's pages are free except the map pages among them (with
  // two-page extents an SGAM page lies in the extent after its GAM page).
  const int64_t first = int64_t{extent} * geometry_.ExtentPageCount;
  for (int64_t r = 0; r < geometry_.ExtentPageCount; ++r)
    SetBit(pfsBitmap_, first + r, !IsMapPage(firstPage + r));
  pfsChanged_[extent / geometry_.PFSExtentsPerPage] = 1;
  // Counted as full first, so that UpdateExtentState counts its real state.
  SetBit(gamBitmap_, extent, false);
  SetBit(sgamBitmap_, extent, false);
  UpdateExtentState(extent);
  // Marks the GAM page even when no bit flipped, so a freshly added GAM page is still written.
  gamChanged_[extent / geometry_.GAMExtentsPerPage] = 1;
}

int32_t TFreeSpaceManager::AddExtents(int32_t missing, bool uniformOnly) {
  int32_t x = extentCount_;
  // Without uniformOnly each new extent adds its free pages; with uniformOnly only extents left
  // wholly free add all theirs. Example with 8-page extents and missing 10: if the first new
  // extent holds three map pages, the general mode adds 5 then 8 and stops after two extents. With
  // uniformOnly that extent adds nothing, so two more are needed.
  for (int32_t usable = 0; usable < missing; ++x) {
    AddExtent(x);
    if (!uniformOnly)
      usable += CountFreePages(x);
    else if (Bit(gamBitmap_, x))
      usable += geometry_.ExtentPageCount;
  }
  const int32_t added = x - extentCount_;
  // extentCount_ is raised only after the loop; the caller keeps the old value in firstNew to scan
  // just the new extents.
  extentCount_ = x;
  return added;
}

// Only sizes, maps and counts are kept; pages taken from existing extents are restored from the
// page list in Undo instead.
TFreeSpaceManager::Snapshot TFreeSpaceManager::TakeSnapshot() const {
  const TContainerHeader& h = pageFile_.Header();
  return {pfsBitmap_.size(), gamBitmap_.size(), pfsPageMap_,      gamPageMap_,      h.PFSPageCount,
          h.GAMPageCount,    extentCount_,      freeExtentCount_, mixedExtentCount_};
}

void TFreeSpaceManager::Undo(const Snapshot& snapshot, const TIntegerArray& pages) {
  TContainerHeader& h = pageFile_.Header();
  pfsBitmap_.resize(snapshot.pfsBytes);
  gamBitmap_.resize(snapshot.gamBytes);
  sgamBitmap_.resize(snapshot.gamBytes);
  pfsPageMap_ = snapshot.pfsPageMap;
  gamPageMap_ = snapshot.gamPageMap;
  h.PFSPageCount = snapshot.pfsPageCount;
  h.GAMPageCount = snapshot.gamPageCount;
  extentCount_ = snapshot.extentCount;
  freeExtentCount_ = snapshot.freeExtents;
  mixedExtentCount_ = snapshot.mixedExtents;
  // Flags from the failed attempt are dropped, and GetPages returns before saving, so no map page
  // is written.
  ResetChangedFlags();
  const int32_t firstExtentPage = h.FirstExtentPage;
  std::set<int32_t> extents;
  for (int32_t i = 0; i < pages.Count(); ++i) {
    const int32_t r = pages[i] - firstExtentPage;
    // The counters were snapshot after these pages were taken, so setting their PFS bits back
    // makes UpdateExtentState flip the extents and restore the counts.
    if (r / geometry_.ExtentPageCount >= extentCount_) continue;  // in an extent undone above
    SetBit(pfsBitmap_, r, true);
    extents.insert(r / geometry_.ExtentPageCount);
  }
  for (const int32_t x : extents) UpdateExtentState(x);
}

bool TFreeSpaceManager::GetPages(int32_t n, int32_t nearPage, TIntegerArray& pages,
                                 bool uniformOnly) {
  pages.Clear();
  ResetChangedFlags();
  const TContainerHeader& h = pageFile_.Header();
  // Refusing n above INT32_MAX - PageCount keeps the grown page count within int32; a negative n
  // fails, and 0 succeeds with nothing taken.
  if (n < 0 || n > INT32_MAX - h.PageCount) return false;
  if (n == 0) return true;

  const int64_t nearExtent = (int64_t{nearPage} - h.FirstExtentPage) / geometry_.ExtentPageCount;
  // The extent holding nearPage is tried first, then every extent from 0.
  if (nearPage >= h.FirstExtentPage && nearExtent < extentCount_)
    TakeFromExtent(static_cast<int32_t>(nearExtent), n, pages);
  ScanExtents(0, n, pages, uniformOnly);

  if (pages.Count() < n) {
    const Snapshot before = TakeSnapshot();
    const int32_t firstNew = extentCount_;
    const int64_t newPages =
        int64_t{AddExtents(n - pages.Count(), uniformOnly)} * geometry_.ExtentPageCount;
    // Extents are added in memory before AddPages grows the file. If the new page count would pass
    // INT32_MAX or growth fails, Undo rolls the maps back and frees the pages already taken.
    if (newPages > INT32_MAX - h.PageCount || !pageFile_.AddPages(static_cast<int32_t>(newPages))) {
      Undo(before, pages);
      pages.Clear();
      return false;
    }
    ScanExtents(firstNew, n, pages, uniformOnly);
    // AddExtents adds until the new extents hold enough usable pages, so a shortfall here raises.
    if (pages.Count() < n)
      throw Exception("TFreeSpaceManager.GetPages - AddExtents appends too small pages.");
  }
  // Map pages are written only once every page has been found.
  SaveGAM(gamChanged_);
  SavePFS(pfsChanged_);
  return true;
}

void TFreeSpaceManager::FreePages(const TIntegerArray& pages) {
  ResetChangedFlags();
  const int32_t firstExtentPage = pageFile_.Header().FirstExtentPage;
  std::set<int32_t> extents;
  for (int32_t i = 0; i < pages.Count(); ++i) {
    const int64_t r = int64_t{pages[i]} - firstExtentPage;
    // Pages before the extents, past the last whole extent, or holding maps are skipped; freeing a
    // page twice just sets its bit again.
    if (r < 0 || r / geometry_.ExtentPageCount >= extentCount_ || IsMapPage(pages[i])) continue;
    SetBit(pfsBitmap_, r, true);
    const auto x = static_cast<int32_t>(r / geometry_.ExtentPageCount);
    pfsChanged_[x / geometry_.PFSExtentsPerPage] = 1;
    extents.insert(x);
  }
  // Each touched extent is updated once, after all its pages are back.
  for (const int32_t x : extents) UpdateExtentState(x);
  SaveGAM(gamChanged_);
  SavePFS(pfsChanged_);
}

}  // namespace quillo
