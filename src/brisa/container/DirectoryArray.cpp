/*
 * Holds directory items in a vector whose positions are the item numbers. Two sorted vectors of
 * item numbers index the live items, one by name and one by parent. Deleted items keep their slot
 * but appear in neither index. Path lookup walks the name index one part at a time.
 * FindFirst/FindNext/FindClose keep a list of matching item numbers in a reusable slot per search.
 * Every change to an item must go through UpdateItem, or the indexes fall out of step with items_.
 */
#include "brisa/container/DirectoryArray.h"

#include <algorithm>
#include <ctime>

#include "base/Exception.h"
#include "base/os/Env.h"
#include "brisa/container/DirNameOrder.h"

namespace quillo {

namespace {

bool SameWildChar(char a, char b) {
  const int d = static_cast<uint8_t>(a) - static_cast<uint8_t>(b);
  // Bytes exactly 32 apart count as equal, so 'a' matches 'A'.
  return d == 0 || d == 32 || d == -32;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  // Embedded quotes are doubled: a"b becomes "a""b".
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

bool MatchWildcard(std::string_view name, std::string_view mask) {
  // Matches every name, including names that have no dot.
  if (mask == "*.*") return true;
  while (true) {
    if (mask == "*") return true;
    // An empty name matches only an empty mask, or "*" (tested just above).
    if (name.empty()) return mask.empty();
    if (mask.empty()) return false;
    if (mask[0] == '*') {
      // The rest of the mask must match a non-empty suffix of name.
      std::string_view rest = mask.substr(1);
      while (!rest.empty() && rest[0] == '*') rest.remove_prefix(1);
      if (rest.empty()) return true;
      // Each try uses a suffix that starts at i, so the star consumes i characters. For example,
      // with "ab.txt" and "*.txt", the try at i = 2 matches ".txt".
      for (size_t i = 0; i < name.size(); ++i)
        if (MatchWildcard(name.substr(i), rest)) return true;
      return false;
    }
    if (mask[0] != '?' && !SameWildChar(mask[0], name[0])) return false;
    mask.remove_prefix(1);
    name.remove_prefix(1);
  }
}

bool SplitPath(std::string_view path, std::string& dir, std::string& name) {
  // Needs at least two characters and a separator before the last one. Otherwise it returns false
  // and the caller uses the whole path as a name.
  if (path.size() < 2) return false;
  size_t cut = std::string_view::npos;
  // The scan begins at the second-to-last character, so a trailing separator is not taken as the
  // cut. For example, "\a\b\" cuts at index 2, which gives dir "\a" and name "b".
  for (size_t i = path.size() - 1; i-- > 0;)
    if (IsSeparator(path[i])) {
      cut = i;
      break;
    }
  if (cut == std::string_view::npos) return false;
  dir.assign(path.substr(0, cut));
  name.assign(path.substr(cut + 1));
  if (!name.empty() && IsSeparator(name.back())) name.pop_back();
  return true;
}

int32_t FileTimeToDosDateTime(int64_t fileTime) {
  std::tm local{};
  // A failed conversion or a year before 1980 (tm_year < 80) gives the fallback value. That value
  // packs day 1, month 1, year offset 0 and minute 1.
  if (!SystemLocalTime(fileTime / 10000000LL - 11644473600LL, local) || local.tm_year < 80)
    return (1 << 5) | 1 << 16 | 1 << 21;
  // DOS date: years since 1980 in bits 9 and up, month in bits 5..8, day in bits 0..4. For
  // example, 2001-03-04 gives (21 << 9) | (3 << 5) | 4.
  const uint32_t date = static_cast<uint32_t>(((local.tm_year - 80) << 9) |
                                              ((local.tm_mon + 1) << 5) | local.tm_mday);
  const uint32_t time =
      static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return static_cast<int32_t>((date << 16) | time);
}

void DirectoryArray::AppendItem(const DirectoryItem& item) {
  items_.push_back(item);
  // A deleted item still takes an item number, its vector position, but is not indexed.
  if (item.Deleted) return;
  const auto n = static_cast<int32_t>(items_.size() - 1);
  for (bool byName : {true, false}) {
    auto& index = Index(byName);
    // The insert position comes after all equal keys, so items with the same name or parent stay
    // in the order they were indexed.
    index.insert(index.begin() + FindPosition(item, byName, true), n);
  }
}

DirectoryItem DirectoryArray::ReadItem(int32_t n) const {
  if (n < 0 || n >= Count())
    throw Exception("TDIRArray.ReadItem - invalid itemNo = " + std::to_string(n));
  return items_[static_cast<size_t>(n)];
}

size_t DirectoryArray::PositionOf(int32_t n, const DirectoryItem& old, bool byName) const {
  const auto& index = Index(byName);
  // Finds the first index entry with old's key, then scans that run of equal keys for n. It throws
  // if n is not in the run.
  int32_t p = FindPosition(old, byName, false);
  if (p >= 0)
    for (auto i = static_cast<size_t>(p); i < index.size(); ++i) {
      if (index[i] == n) return i;
      if (Order(Item(index[i]), old, byName) != 0) break;
    }
  const std::string where =
      ". Position = " + std::to_string(n) + ", ItemCount = " + std::to_string(Count());
  if (byName)
    throw Exception("TDIRArray.UpdateItem - old name position not found" + where +
                    ", FileName = " + Quoted(old.FileName));
  throw Exception("TDIRArray.UpdateItem - old parentID position not found" + where +
                  ", ParentID = " + std::to_string(old.ParentID));
}

void DirectoryArray::UpdateItem(int32_t n, const DirectoryItem& item) {
  if (n < 0 || n >= Count())
    throw Exception("TDIRArray.UpdateItem - invalid itemNo = " + std::to_string(n));
  const DirectoryItem old = items_[static_cast<size_t>(n)];
  // A slot that stays deleted has no index entries, so only the stored value changes.
  if (old.Deleted && item.Deleted) {
    items_[static_cast<size_t>(n)] = item;
    return;
  }
  for (bool byName : {true, false}) {
    auto& index = Index(byName);
    // The old entries are removed while items_[n] still holds old. PositionOf compares the index
    // run by the stored items, so overwriting first would break the search.
    if (!old.Deleted)
      index.erase(index.begin() + static_cast<ptrdiff_t>(PositionOf(n, old, byName)));
  }
  items_[static_cast<size_t>(n)] = item;
  if (item.Deleted) return;
  for (bool byName : {true, false}) {
    auto& index = Index(byName);
    // n is stored already; place it among the others by its new key.
    index.insert(index.begin() + FindPosition(item, byName, true), n);
  }
}

void DirectoryArray::SetSize(int32_t n) {
  // Size 0 also clears both indexes and all searches.
  if (n == 0) {
    items_.clear();
    byName_.clear();
    byParent_.clear();
    searches_.clear();
    return;
  }
  // Any other size may only grow. The new slots are deleted placeholders and are not indexed.
  if (n < Count())
    throw Exception("TDIRArray.SetSize - newSize < itemCount error.  newSize = " +
                    std::to_string(n) + " itemCount = " + std::to_string(Count()));
  DirectoryItem empty;
  empty.Deleted = true;
  items_.resize(static_cast<size_t>(n), empty);
}

int DirectoryArray::Order(const DirectoryItem& a, const DirectoryItem& b, bool byName) const {
  if (byName) return CompareDirectoryNames(a.FileName, b.FileName);
  return a.ParentID < b.ParentID ? -1 : (a.ParentID > b.ParentID ? 1 : 0);
}

int32_t DirectoryArray::FindPosition(const DirectoryItem& key, bool byName, bool forInsert) const {
  const auto& index = Index(byName);
  auto less = [&](int32_t n, const DirectoryItem& k) { return Order(Item(n), k, byName) < 0; };
  // For lookups this gives the first entry whose key is not less than key.
  auto first = std::lower_bound(index.begin(), index.end(), key, less);
  if (forInsert) {
    auto after = std::upper_bound(
        index.begin(), index.end(), key,
        [&](const DirectoryItem& k, int32_t n) { return Order(k, Item(n), byName) < 0; });
    // For inserts the result is the position after the last equal key. For example, with parents
    // [1, 1, 3] and key 1, a lookup gives 0 and an insert gives 2.
    return static_cast<int32_t>(after - index.begin());
  }
  if (first == index.end() || Order(Item(*first), key, byName) != 0) return -1;
  return static_cast<int32_t>(first - index.begin());
}

int32_t DirectoryArray::ChildNamed(int32_t folder, std::string_view name) const {
  DirectoryItem key;
  // A longer path part is looked up by only its first kMaxItemNameLength characters.
  key.FileName.assign(name.substr(0, kMaxItemNameLength));
  const int32_t p = FindPosition(key, true, false);
  // kPathNotFound means no item of that name exists anywhere. kPathNotInFolder means items of that
  // name exist, but none has folder as its parent.
  if (p < 0) return kPathNotFound;
  for (auto i = static_cast<size_t>(p); i < byName_.size(); ++i) {
    const DirectoryItem& item = Item(byName_[i]);
    if (CompareDirectoryNames(item.FileName, key.FileName) != 0) break;
    if (item.ParentID == folder) return byName_[i];
  }
  return kPathNotInFolder;
}

int32_t DirectoryArray::FindPath(std::string_view path, int32_t startDir) const {
  // A bad startDir fails before any path part is read.
  if (startDir < kRootItem || startDir >= Count()) return kPathNotFound;
  if (path.empty()) return startDir;
  if (path == "\\" || path == "/") return kRootItem;
  int32_t current = startDir;
  size_t pos = 0;
  if (IsSeparator(path[0])) {
    current = kRootItem;
    pos = 1;
  }
  while (pos < path.size()) {
    size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(pos, end - pos);
    if (part.empty()) return kPathNotFound;  // two separators in a row
    if (part == "..") {
      // ".." at the root stays at the root.
      if (current != kRootItem) current = Item(current).ParentID;
      if (current < kRootItem || current >= Count()) return kPathNotFound;
    } else {
      current = ChildNamed(current, part);
      // ChildNamed's negative result is passed on unchanged.
      if (current < 0) return current;
    }
    // For example, "a\..\b" from the root goes to child a, back to the root, then to its child b.
    pos = end + 1;  // a trailing separator ends the walk here
  }
  return current;
}

void DirectoryArray::FillSearchRec(int32_t n, TSearchRec& rec) const {
  const DirectoryItem& item = Item(n);
  rec.Attr = item.Attributes;
  rec.Time = FileTimeToDosDateTime(item.LastWriteTime);
  // Size keeps only the low 32 bits of FileSize, reinterpreted as signed. The full value is in
  // rec.FileSize.
  rec.Size = static_cast<int32_t>(static_cast<uint32_t>(item.FileSize & 0xFFFFFFFF));
  rec.Name = item.FileName;
  rec.CreationTime = item.CreationTime;
  rec.LastAccessTime = item.LastAccessTime;
  rec.LastWriteTime = item.LastWriteTime;
  rec.FileSize = item.FileSize;
}

int32_t DirectoryArray::FindFirst(std::string_view pattern, int32_t attr, int32_t startDir,
                                  TSearchRec& rec) {
  size_t slot = 0;
  while (slot < searches_.size() && searches_[slot].inUse) ++slot;
  if (slot == searches_.size()) searches_.emplace_back();
  Search& search = searches_[slot];
  search = Search{true, {}, 0};
  rec.FindHandle = static_cast<int32_t>(slot);
  // The attribute bits in 0x1E that were not asked for are excluded. For example, attr 0x10
  // excludes 0x0E.
  rec.ExcludeAttr = (attr & 0x1E) ^ 0x1E;

  std::string dir, mask;
  int32_t folder = startDir;
  if (SplitPath(pattern, dir, mask)) {
    // An empty dir part, as in "\*.txt", searches the root.
    folder = dir.empty() ? kRootItem : FindPath(dir, startDir);
  } else {
    mask.assign(pattern);
  }
  // The slot stays in use after this and after kNoMoreFiles, until FindClose.
  if (folder < kRootItem) return kPathNotFound;
  DirectoryItem key;
  key.ParentID = folder;
  const int32_t p = FindPosition(key, false, false);
  // Scans the run of byParent_ entries for folder, so results come in that index order.
  for (auto i = static_cast<size_t>(p < 0 ? byParent_.size() : p); i < byParent_.size(); ++i) {
    const DirectoryItem& item = Item(byParent_[i]);
    if (item.ParentID != folder) break;
    if ((item.Attributes & rec.ExcludeAttr) == 0 && MatchWildcard(item.FileName, mask))
      search.results.push_back(byParent_[i]);
  }
  if (search.results.empty()) return kNoMoreFiles;
  // Results hold item numbers only; FillSearchRec reads each item's current values when it is
  // returned.
  FillSearchRec(search.results[search.next++], rec);
  return 0;
}

int32_t DirectoryArray::FindNext(TSearchRec& rec) {
  if (rec.FindHandle < 0 || rec.FindHandle >= static_cast<int32_t>(searches_.size()))
    return kNoMoreFiles;
  Search& search = searches_[static_cast<size_t>(rec.FindHandle)];
  if (!search.inUse) return kSearchSlotEmpty;
  if (search.next >= search.results.size()) return kNoMoreFiles;
  FillSearchRec(search.results[search.next++], rec);
  return 0;
}

void DirectoryArray::FindClose(TSearchRec& rec) {
  if (rec.FindHandle < 0 || rec.FindHandle >= static_cast<int32_t>(searches_.size())) return;
  // Clears the slot and sets rec.FindHandle to -1, so a later FindNext on rec returns
  // kNoMoreFiles.
  searches_[static_cast<size_t>(rec.FindHandle)] = Search{};
  rec.FindHandle = -1;
}

}  // namespace quillo
