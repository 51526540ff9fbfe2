#include "brisa/container/ContainerCheck.h"

#include <exception>
#include <map>

namespace quillo {

namespace {

bool Bit(const std::vector<uint8_t>& bitmap, int64_t i) {
  const auto byte = static_cast<size_t>(i / 8);
  return byte < bitmap.size() && (bitmap[byte] >> (i % 8) & 1) != 0;
}

class Checker {
 public:
  explicit Checker(ContainerFileSystem& fs)
      : fs_(fs), pageCount_(fs.PageFile().Header().PageCount) {}

  std::vector<std::string> Run() {
    Claim(0, "the container header");
    const TFreeSpaceManager& fsm = fs_.FreeSpace();
    for (int32_t p = 1; p < pageCount_; ++p)
      if (fsm.IsMapPage(p)) Claim(p, "the free-space maps");
    CheckDirectory();
    const DirectoryArray& items = fs_.Directory().Items();
    for (int32_t n = 0; n < items.Count(); ++n)
      if (!items.Item(n).Deleted && !items.Item(n).IsFolder) CheckFile(n, items.Item(n));
    CheckFreeSpace();
    return problems_;
  }

 private:
  void Problem(std::string line) { problems_.push_back(std::move(line)); }

  void Claim(int32_t page, const std::string& owner) {
    if (page < 0 || page >= pageCount_) {
      Problem("page " + std::to_string(page) + " of " + owner + " lies outside the container");
      return;
    }
    const auto [at, fresh] = owners_.emplace(page, owner);
    if (!fresh)
      Problem("page " + std::to_string(page) + " is used twice: by " + at->second + " and by " +
              owner);
  }

  // Reads the page and verifies its checksum; key only keeps decryption from failing.
  bool ReadChecked(int32_t page, int32_t size, const std::string& owner) {
    data_.resize(static_cast<size_t>(fs_.PageFile().PageDataSize()));
    TPageRecord rec;
    rec.pData = data_.data();
    if (page > 0 && page < pageCount_ && fs_.PageFile().ReadPage(rec, page, "check", size)) {
      lastNext_ = rec.NextPageNo;
      return true;
    }
    Problem("page " + std::to_string(page) + " of " + owner + " cannot be read (error " +
            std::to_string(fs_.PageFile().LastError()) + ")");
    return false;
  }

  void CheckDirectory() {
    const DirectoryManager& dir = fs_.Directory();
    for (int32_t i = 0; i < dir.Pages().Count(); ++i) Claim(dir.Pages()[i], "the directory");
  }

  void CheckFile(int32_t n, const DirectoryItem& item) {
    std::string name = "file " + item.FileName + " (item " + std::to_string(n) + ")";
    if (item.FirstMapPageNo == -1) {
      if (item.FileSize != 0)
        Problem(name + " is " + std::to_string(item.FileSize) + " bytes long but has no pages");
      return;
    }
    TUserFilePageMapManager maps(fs_.PageFile(), fs_.FreeSpace());
    const TFileMaps* lists = nullptr;
    try {
      lists = &maps.GetMaps(item);
    } catch (const std::exception& e) {
      Problem(name + ": broken map chain: " + e.what());
      return;
    }
    for (int32_t j = 0; j < lists->MapList.Count(); ++j) {
      Claim(lists->MapList[j], name + " (map)");
      const bool last = j + 1 == lists->MapList.Count();
      if (ReadChecked(lists->MapList[j], -1, name + " (map)") && last && lastNext_ != -1 &&
          item.FileSize > 0)
        Problem(name + ": its map chain goes on past the " +
                std::to_string(lists->MapList.Count()) + " pages its size of " +
                std::to_string(item.FileSize) + " bytes needs");
    }
    for (int32_t i = 0; i < lists->DataList.Count(); ++i) {
      Claim(lists->DataList[i], name);
      ReadChecked(lists->DataList[i], -1, name);
    }
  }

  void CheckFreeSpace() {
    const TFreeSpaceManager& fsm = fs_.FreeSpace();
    const int32_t first = fs_.PageFile().Header().FirstExtentPage;
    const int32_t perExtent = fs_.PageFile().Header().ExtentPageCount;
    for (int32_t p = first; p < pageCount_; ++p) {
      const bool used = owners_.count(p) != 0;
      if (fsm.IsMapPage(p)) continue;
      if (used && fsm.PageIsFree(p))
        Problem("page " + std::to_string(p) + " is used by " + owners_[p] + " but marked free");
      else if (!used && !fsm.PageIsFree(p))
        Problem("page " + std::to_string(p) + " is marked used but nothing uses it");
    }
    for (int32_t x = 0; x < fsm.ExtentCount(); ++x) {
      int32_t free = 0;
      for (int32_t k = 0; k < perExtent; ++k)
        free += Bit(fsm.PFSBitmap(), static_cast<int64_t>(x) * perExtent + k) ? 1 : 0;
      CheckExtentBits(x, free, perExtent, Bit(fsm.GAMBitmap(), x), Bit(fsm.SGAMBitmap(), x));
    }
  }

  // The pages' own bits decide what is free; the GAM and SGAM bits only steer
  // the search. A writer may leave the GAM bit of an extent set while it takes
  // pages from it, and may mark a page freed in an extent that does not become
  // wholly free in its PFS bit only. What always holds: a wholly free extent
  // is marked so (GAM, not SGAM), no extent is marked both, and a full extent
  // is marked neither, since taking its last page clears both (with extents
  // of fewer than 4 pages, map pages alone can fill one).
  void CheckExtentBits(int32_t x, int32_t free, int32_t perExtent, bool gam, bool sgam) {
    const std::string extent = "extent " + std::to_string(x);
    if (gam && sgam)
      Problem(extent + " is marked both wholly free (GAM) and mixed (SGAM)");
    else if (free == perExtent && !gam)
      Problem(extent + " is wholly free but its GAM bit is not set");
    else if (free == 0 && perExtent >= 4 && (gam || sgam))
      Problem(extent + " is full but marked " + (gam ? "wholly free (GAM)" : "mixed (SGAM)"));
  }

  ContainerFileSystem& fs_;
  int32_t pageCount_;
  std::map<int32_t, std::string> owners_;
  std::vector<std::string> problems_;
  std::vector<uint8_t> data_;
  int32_t lastNext_ = -1;
};

}  // namespace

std::vector<std::string> CheckContainer(ContainerFileSystem& fs) {
  return Checker(fs).Run();
}

}  // namespace quillo
