/*
 * Keeps the container's directory both in a DirectoryArray and on a chain of directory pages. Load
 * reads the whole chain into the array. Every change goes through WriteItem or AddItem, which
 * re-encode the page holding the item and write it back at once. Creation resolves the parent with
 * ResolveNew, then AddItem reuses a deleted slot or grows the chain with a page from the
 * free-space manager. openCounts_ runs parallel to the items, is reset on every load, and blocks
 * renaming or deleting an open file.
 */
#include "brisa/container/DirectoryManager.h"

#include <atomic>

#include "base/Exception.h"
#include "base/TextCase.h"
#include "brisa/container/PasswordRecord.h"

namespace quillo {

namespace {

// Shared by every manager and atomic, so reading and setting it from separate threads does not
// race. It starts at 8 pages.
std::atomic<int32_t> defaultExtentPageCount{8};

bool IsRootPath(const std::string& path) {
  return path == "\\" || path == "/";
}

}  // namespace

int32_t DefaultExtentPageCount() {
  return defaultExtentPageCount;
}
void SetDefaultExtentPageCount(int32_t count) {
  defaultExtentPageCount = count;
}

DirectoryManager::DirectoryManager(TPageFileManager& pageFile, TFreeSpaceManager& freeSpace)
    : pageFile_(pageFile),
      freeSpace_(freeSpace),
      itemsPerPage_(pageFile.PageDataSize() / kDirItemSize) {
  Load();
}

void DirectoryManager::Load() {
  const TContainerHeader& header = pageFile_.Header();
  const std::string failure = "TDIRManager.Load - can not load page, pageNo = ";
  // The chain must be shorter than the container, and the items must fit its pages. Example: with
  // 7 items to a page, 3 pages hold at most 21 items. This failure reports FirstDirPage.
  if (header.DirPageCount < 0 || header.DirPageCount >= header.PageCount ||
      header.DirItemCount < 0 ||
      static_cast<int64_t>(header.DirItemCount) >
          static_cast<int64_t>(header.DirPageCount) * itemsPerPage_)
    throw Exception(failure + std::to_string(header.FirstDirPage));
  const size_t pageBytes = static_cast<size_t>(itemsPerPage_) * kDirItemSize;
  // pageBytes is exactly itemsPerPage_ * 512, so items sit end to end in one buffer and item i
  // lies at i * 512, whichever page it came from.
  std::vector<uint8_t> bytes(static_cast<size_t>(header.DirPageCount) * pageBytes);
  pages_.Clear();
  TPageRecord rec;
  int32_t page = header.FirstDirPage;
  for (int32_t i = 0; i < header.DirPageCount; ++i) {
    rec.pData = bytes.data() + static_cast<size_t>(i) * pageBytes;
    // A page number outside 1 to PageCount - 1, such as a broken NextPageNo link, raises before
    // anything is read.
    if (page < 1 || page >= header.PageCount ||
        !pageFile_.ReadPage(rec, page, {}, static_cast<int32_t>(pageBytes)))
      throw Exception(failure + std::to_string(page));
    pages_.Add(page);
    page = rec.NextPageNo;
  }
  // The array is rebuilt from scratch, so every open count starts again at 0.
  array_.SetSize(0);
  openCounts_.clear();
  for (int32_t i = 0; i < header.DirItemCount; ++i) {
    DirectoryItem item;
    item.Decode(bytes.data() + static_cast<size_t>(i) * kDirItemSize);
    array_.AppendItem(item);
    openCounts_.push_back(0);
  }
}

// Re-encodes every item of one chain page and stores it. With readHeader, the stored record is
// loaded first, so its NextPageNo survives the rewrite. Without it, the page is taken as the new
// end of the chain.
void DirectoryManager::WritePage(size_t pageIndex, bool readHeader, const std::string& operation) {
  const int32_t page = pages_[static_cast<int32_t>(pageIndex)];
  const std::string where = " page, pageNo = " + std::to_string(page);
  TPageRecord rec;
  if (readHeader && !pageFile_.ReadPage(rec, page, {}, 0))
    throw Exception("TDIRManager." + operation + " - can not load " + where);
  std::vector<uint8_t> bytes(static_cast<size_t>(itemsPerPage_) * kDirItemSize);
  const int32_t first = static_cast<int32_t>(pageIndex) * itemsPerPage_;
  // Slots past the last item stay zero in the written page.
  for (int32_t i = 0; i < itemsPerPage_ && first + i < array_.Count(); ++i)
    array_.Item(first + i).Encode(bytes.data() + static_cast<size_t>(i) * kDirItemSize);
  if (!readHeader) rec.NextPageNo = -1;
  rec.PageType = kDirPageType;
  rec.ChecksumType = 0;
  rec.EncryptionType = pageFile_.Header().EncryptionType;
  rec.pData = bytes.data();
  if (!pageFile_.WritePage(rec, page, {}, static_cast<int32_t>(bytes.size())))
    throw Exception("TDIRManager." + operation + " - can not save" + where);
}

bool DirectoryManager::AddItem(const DirectoryItem& item) {
  // The linear scan reuses the lowest deleted slot. The header counts do not change then.
  for (int32_t n = 0; n < array_.Count(); ++n)
    if (array_.Item(n).Deleted) {
      WriteItem(n, item);
      return true;
    }
  TContainerHeader& header = pageFile_.Header();
  // The chain is full when every page holds itemsPerPage_ items. Example: 2 pages of 7 items with
  // 14 items. The new page is sought near the last directory page, or near FirstExtentPage for an
  // empty chain.
  if (static_cast<int64_t>(header.DirPageCount) * itemsPerPage_ == header.DirItemCount) {
    TIntegerArray fresh;
    const int32_t near = pages_.Count() > 0 ? pages_.Last() : header.FirstExtentPage;
    if (!freeSpace_.GetPages(1, near, fresh, header.DirPageCount > DefaultExtentPageCount())) {
      lastError_ = kNoFreeSpace;
      return false;
    }
    // The old last page is relinked to the new one. With no pages yet, the new page becomes the
    // head of the chain.
    if (pages_.Count() > 0) {
      const int32_t last = pages_.Last();
      TPageRecord rec;
      if (!pageFile_.ReadPage(rec, last, {}, 0))
        throw Exception("TDIRManager.AddItem - can not load last page, pageNo = " +
                        std::to_string(last));
      rec.NextPageNo = fresh[0];
      if (!pageFile_.WritePage(rec, last, {}, 0))
        throw Exception("TDIRManager.AddItem - can not save last page, pageNo = " +
                        std::to_string(last));
    } else {
      header.FirstDirPage = fresh[0];
    }
    pages_.Add(fresh[0]);
    ++header.DirPageCount;
  }
  ++header.DirItemCount;
  array_.AppendItem(item);
  openCounts_.push_back(0);
  // Item number Count - 1 starts a page only when that page was just allocated. Example: with 7 to
  // a page, item 14 opens page 2, which has no stored record to read.
  const bool firstOfPage = (array_.Count() - 1) % itemsPerPage_ == 0;
  WritePage(static_cast<size_t>(pages_.Count() - 1), !firstOfPage, "AddItem");
  // The header is saved after the page, carrying the new counts.
  pageFile_.SaveHeader();
  return true;
}

void DirectoryManager::WriteItem(int32_t n, const DirectoryItem& item) {
  array_.UpdateItem(n, item);
  // The open count of a freed slot is cleared, so an item that later reuses the slot starts at 0.
  if (item.Deleted) openCounts_[static_cast<size_t>(n)] = 0;
  // Item n lives in chain page n / itemsPerPage_, and only that page is rewritten.
  WritePage(static_cast<size_t>(n / itemsPerPage_), true, "WriteItem");
}

bool DirectoryManager::ResolveNew(const std::string& path, int32_t& parent,
                                  std::string& name) const {
  std::string dir;
  // Example: "a\b" gives parent FindPath("a") and name "b". A path with no inner separator takes
  // CurrentDir as its parent.
  if (SplitPath(path, dir, name)) {
    parent = array_.FindPath(dir, CurrentDir);
  } else {
    parent = CurrentDir;
    name = path;
  }
  // The name is cut to the length the stored field holds.
  if (name.size() > kMaxItemNameLength) name.resize(kMaxItemNameLength);
  // kRootItem (-1) and any item number pass. kPathNotFound and kPathNotInFolder (-2, -3) fail, as
  // does an empty name.
  return parent >= kRootItem && !name.empty();
}

bool DirectoryManager::AddNamedItem(DirectoryItem item, const std::string& path) {
  if (!ResolveNew(path, item.ParentID, item.FileName)) return false;
  // All three times get one value. FirstMapPageNo -1 means the item has no map chain yet.
  item.CreationTime = item.LastWriteTime = item.LastAccessTime = NowAsFileTime();
  item.FirstMapPageNo = -1;
  return AddItem(item);
}

bool DirectoryManager::CreateFileItem(const std::string& path, const std::string& password,
                                      const std::string& question, const std::string& answer) {
  if (IsRootPath(path)) return false;
  DirectoryItem item;
  if (!password.empty()) {
    item.HasPassword = true;
    // A password record is built only for a non-empty password.
    MakePasswordRecord(item.PasswordRecord, password, question, answer);
  }
  return AddNamedItem(item, path);
}

bool DirectoryManager::CreateDir(const std::string& path) {
  // An existing path, the root or an empty path is refused before anything is written.
  if (path.empty() || IsRootPath(path) || ItemExists(path)) return false;
  DirectoryItem item;
  item.Attributes = kFolderAttribute;
  item.IsFolder = true;
  return AddNamedItem(item, path);
}

int32_t DirectoryManager::StartDirOf(const std::string& pattern) const {
  // A leading separator searches from the root; any other pattern starts at CurrentDir.
  return !pattern.empty() && (pattern[0] == '\\' || pattern[0] == '/') ? kRootItem : CurrentDir;
}

bool DirectoryManager::ItemExists(const std::string& path) {
  if (IsRootPath(path) || path == ".") return true;
  TSearchRec rec;
  // The search is closed whether or not it found anything.
  const bool found = array_.FindFirst(path, kFolderAttribute, StartDirOf(path), rec) == 0;
  array_.FindClose(rec);
  return found;
}

bool DirectoryManager::ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string dir, name;
  // Missing ancestors are made first, from the top down. Example: "a\b\c" ensures "a\b", which in
  // turn ensures "a". A failure at a higher level raises rather than returning false.
  if (SplitPath(path, dir, name) && !dir.empty()) {
    if (!ItemExists(dir) && !ForceDirectories(dir))
      throw Exception("TDIRManager.ForceDirectories - ForceDirectories error!");
    // The parts are rejoined with "\", whichever separator the path used.
    const std::string full = dir + "\\" + name;
    return ItemExists(full) || CreateDir(full);
  }
  // Reached when the path has no separator, or only a leading one.
  return ItemExists(path) || CreateDir(path);
}

int32_t DirectoryManager::OpenFileItem(const std::string& path, const std::string& password,
                                       std::string& key) {
  const int32_t n = FindFile(path);
  if (n < 0 || array_.Item(n).IsFolder) return -1;
  // The count rises before the password is checked. key is cleared, so a file without its own
  // password returns an empty key.
  ++openCounts_[static_cast<size_t>(n)];
  key.clear();
  DirectoryItem item = array_.Item(n);
  if (item.HasPassword) VerifyPasswordRecord(item.PasswordRecord, password, key);
  // A read-only container keeps the old access time, so nothing is written.
  if (!pageFile_.ReadOnly()) {
    item.LastAccessTime = NowAsFileTime();
    WriteItem(n, item);
  }
  return n;
}

void DirectoryManager::CloseFileItem(int32_t n) {
  // Out-of-range numbers and extra closes leave the counts unchanged.
  if (n >= 0 && n < static_cast<int32_t>(openCounts_.size()) &&
      openCounts_[static_cast<size_t>(n)] > 0)
    --openCounts_[static_cast<size_t>(n)];
}

int32_t DirectoryManager::OpenCount(int32_t n) const {
  if (n < 0 || n >= static_cast<int32_t>(openCounts_.size())) return -1;
  return openCounts_[static_cast<size_t>(n)];
}

bool DirectoryManager::RenameItem(const std::string& oldPath, const std::string& newPath) {
  // A target that exists is refused unless it differs from the old path only in letter case.
  // Example: "A.txt" to "a.txt" is allowed.
  if (ItemExists(newPath) && LowerCaseAscii(newPath) != LowerCaseAscii(oldPath)) return false;
  const int32_t n = FindFile(oldPath);
  if (n < 0 || OpenCount(n) > 0) return false;
  int32_t parent;
  std::string name;
  std::string dir;
  // Missing target folders are made before the new parent is resolved. A FindPath result below
  // kRootItem means the folder was not found.
  if (SplitPath(newPath, dir, name) && !dir.empty() &&
      array_.FindPath(dir, CurrentDir) < kRootItem && !ForceDirectories(dir))
    return false;
  if (!ResolveNew(newPath, parent, name)) return false;
  DirectoryItem item = array_.Item(n);
  // The item is first written as deleted, so it leaves both indexes under its old name and parent.
  // It is then stored again under its new ones, keeping item number n.
  item.Deleted = true;
  WriteItem(n, item);
  item.Deleted = false;
  item.ParentID = parent;
  item.FileName = name;
  item.LastWriteTime = item.LastAccessTime = NowAsFileTime();
  WriteItem(n, item);
  return true;
}

bool DirectoryManager::HasChildren(int32_t n) const {
  DirectoryItem key;
  key.ParentID = n;
  // A search of the parent index for any item whose ParentID is n. Deleted items are not indexed,
  // so they do not count as children.
  return array_.FindPosition(key, false, false) >= 0;
}

bool DirectoryManager::DeleteItem(int32_t n) {
  // The bounds are checked before OpenCount and HasChildren use n.
  if (n < 0 || n >= array_.Count() || OpenCount(n) > 0 || HasChildren(n)) return false;
  DirectoryItem item = array_.Item(n);
  if (item.Deleted) return false;
  item.Deleted = true;
  // The slot becomes reusable by AddItem; its times record the deletion.
  item.LastWriteTime = item.LastAccessTime = NowAsFileTime();
  WriteItem(n, item);
  return true;
}

bool DirectoryManager::CheckFilePassword(const std::string& path,
                                         const std::string& password) const {
  const int32_t n = FindFile(path);
  if (n < 0) return false;
  const DirectoryItem& item = array_.Item(n);
  // An item without its own password accepts any password.
  if (!item.HasPassword) return true;
  std::string key;
  return VerifyPasswordRecord(item.PasswordRecord, password, key);
}

int32_t DirectoryManager::FindFirst(const std::string& pattern, int32_t attr, TSearchRec& rec) {
  return array_.FindFirst(pattern, attr, StartDirOf(pattern), rec);
}

}  // namespace quillo
