/*
 * Tests DirectoryArray, its fixed-size DirectoryItem records and the path helpers. Items are
 * appended in order and addressed by index. FindPath walks a path one component at a time from a
 * start item, ignoring case and accepting either slash. UpdateItem must keep the name index sorted
 * and leave deleted items out of it. FindFirst, FindNext and FindClose walk one folder's entries
 * through a TSearchRec, filtered by an attribute mask and a wildcard; MatchWildcard and SplitPath
 * are checked on their own with tables of cases.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/Exception.h"
#include "brisa/container/DirectoryArray.h"

namespace quillo {
namespace {

// Only folders get kFolderAttribute, so the attribute filters in FindFirst can tell folders from
// files.
DirectoryItem MakeItem(const std::string& name, int32_t parent, bool folder = false) {
  DirectoryItem item;
  item.FileName = name;
  item.ParentID = parent;
  item.IsFolder = folder;
  item.Attributes = folder ? kFolderAttribute : 0;
  return item;
}

// Items: 0 folder "a" in the root, 1 "b" in the root, 2 "b" in a, 3 "Data.dat" in the root.
DirectoryArray Sample() {
  // Order matters: item 2 names index 0 as its parent, so folder "a" must be appended first.
  DirectoryArray dir;
  dir.AppendItem(MakeItem("a", kRootItem, true));
  dir.AppendItem(MakeItem("b", kRootItem));
  dir.AppendItem(MakeItem("b", 0));
  dir.AppendItem(MakeItem("Data.dat", kRootItem));
  return dir;
}

TEST(DirItemTest, EncodesTheStoredLayout) {
  DirectoryItem item = MakeItem("Data.dat", 7, false);
  item.FirstMapPageNo = 0x01020304;
  item.FileSize = 0x0000000500000006LL;
  item.LastWriteTime = 0x1122334455667788LL;
  uint8_t bytes[kDirItemSize];
  item.Encode(bytes);
  // Fields are little-endian: FirstMapPageNo 0x01020304 is stored as 04 03 02 01, then FileSize
  // 0x0000000500000006 as 06 00 00 00 05 00 00 00.
  const uint8_t head[] = {4, 3, 2, 1, 6, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
  // LastWriteTime starts at byte 20, with its low byte 0x88 first and its high byte 0x11 at byte
  // 27.
  EXPECT_EQ(bytes[20], 0x88);
  EXPECT_EQ(bytes[27], 0x11);
  // ParentID sits at byte 40, and the zero-terminated name starts at byte 224.
  EXPECT_EQ(bytes[40], 7);
  EXPECT_EQ(bytes[220], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 224)), "Data.dat");
  DirectoryItem back;
  back.Decode(bytes);
  EXPECT_EQ(back.FileName, "Data.dat");
  EXPECT_EQ(back.FileSize, item.FileSize);
  EXPECT_EQ(back.ParentID, 7);
}

TEST(DirItemTest, NameWithoutTerminatorStopsAt259Characters) {
  uint8_t bytes[kDirItemSize];
  // With no zero byte anywhere in the record, Decode cuts the name at kMaxItemNameLength rather
  // than reading past the record.
  std::memset(bytes, 'x', sizeof bytes);
  DirectoryItem item;
  item.Decode(bytes);
  EXPECT_EQ(item.FileName.size(), kMaxItemNameLength);
}

TEST(DirectoryArrayTest, FindPathResolvesComponents) {
  DirectoryArray dir = Sample();
  // Each case gives a path, the item to start from, and the expected item or error code.
  struct Case {
    const char* path;
    int32_t start;
    int32_t expected;
  } cases[] = {
      {"\\", 0, kRootItem},
      {"", 2, 2},
      {"b", kRootItem, 1},
      {"\\a\\b", 1, 2},
      {"/A/B", kRootItem, 2},
      {"DATA.DAT", kRootItem, 3},
      {"data.dat", kRootItem, 3},
      {"\\a\\..\\b", kRootItem, 1},
      {"..\\b", kRootItem, 1},  // ".." at the root stays there
      {"a\\\\b", kRootItem, kPathNotFound},
      {"a\\", kRootItem, 0},
      {"zzz", kRootItem, kPathNotFound},
      {"\\a\\Data.dat", kRootItem, kPathNotInFolder},
      {"b", 4, kPathNotFound},
      {"b", -2, kPathNotFound},
  };
  // A leading separator restarts at the root, an empty path returns the start item, and ".." moves
  // to the parent. An empty component between two separators fails, while a trailing separator is
  // ignored. A file used as a folder gives kPathNotInFolder, and a start item that does not exist
  // gives kPathNotFound.
  for (const Case& c : cases) EXPECT_EQ(dir.FindPath(c.path, c.start), c.expected) << c.path;
}

TEST(DirectoryArrayTest, LongNamesAreCutTo259Characters) {
  DirectoryArray dir;
  const std::string name(300, 'n');
  dir.AppendItem(MakeItem(name.substr(0, kMaxItemNameLength), kRootItem));
  // The 300-character component is cut to the stored length before comparing, so it still finds
  // the item holding its first 259 characters.
  EXPECT_EQ(dir.FindPath("\\" + name, kRootItem), 0);
}

TEST(DirectoryArrayTest, UpdateKeepsBothIndexesInStep) {
  DirectoryArray dir = Sample();
  DirectoryItem item = dir.ReadItem(1);
  item.Deleted = true;
  // After item 1 is deleted, "b" only matches item 2, whose parent is "a", so the root lookup
  // yields kPathNotInFolder rather than kPathNotFound.
  dir.UpdateItem(1, item);
  EXPECT_EQ(dir.IndexedCount(), 3);
  EXPECT_EQ(dir.FindPath("b", kRootItem), kPathNotInFolder);
  // Reusing the deleted slot with a new name and parent puts it back into the index, now under
  // "a".
  dir.UpdateItem(1, MakeItem("c", 0));
  EXPECT_EQ(dir.FindPath("\\a\\c", kRootItem), 1);
  DirectoryItem renamed = dir.ReadItem(3);
  renamed.FileName = "aaa";
  // A rename must move the index entry: the new name resolves and the old one no longer does.
  dir.UpdateItem(3, renamed);
  EXPECT_EQ(dir.FindPath("aaa", kRootItem), 3);
  EXPECT_EQ(dir.FindPath("Data.dat", kRootItem), kPathNotFound);
  // After all these updates, the name index still lists items in FileName order.
  for (size_t i = 1; i < dir.NameIndex().size(); ++i)
    EXPECT_LE(dir.Item(dir.NameIndex()[i - 1]).FileName, dir.Item(dir.NameIndex()[i]).FileName);
  // Index 4 is past the last item and -1 is before the first; both throw, as does SetSize(2).
  EXPECT_THROW(dir.ReadItem(4), Exception);
  EXPECT_THROW(dir.UpdateItem(-1, item), Exception);
  EXPECT_THROW(dir.SetSize(2), Exception);
}

TEST(DirectoryArrayTest, DeletedItemsAreInNoIndex) {
  DirectoryArray dir;
  DirectoryItem gone = MakeItem("x", kRootItem);
  gone.Deleted = true;
  dir.AppendItem(gone);
  EXPECT_EQ(dir.Count(), 1);
  EXPECT_EQ(dir.IndexedCount(), 0);
  EXPECT_EQ(dir.FindPath("x", kRootItem), kPathNotFound);
}

TEST(DirectoryArrayTest, FindFirstFiltersByAttributesAndMask) {
  DirectoryArray dir = Sample();
  // Collects the names returned while the result is 0, separated by ";", and closes the search
  // every time.
  auto list = [&](const char* pattern, int32_t attr) {
    std::string names;
    TSearchRec rec;
    for (int32_t r = dir.FindFirst(pattern, attr, kRootItem, rec); r == 0; r = dir.FindNext(rec))
      names += rec.Name + ";";
    dir.FindClose(rec);
    return names;
  };
  // Mask 0 lists plain files only; 16 also lets the folder "a" through.
  EXPECT_EQ(list("*", 0), "b;Data.dat;");
  EXPECT_EQ(list("*", 16), "a;b;Data.dat;");
  EXPECT_EQ(list("*.DAT", 0), "Data.dat;");
  // A folder part in the pattern moves the search into that folder, here "a" with its single item.
  EXPECT_EQ(list("\\a\\*", 63), "b;");
  EXPECT_EQ(list("?", 16), "a;b;");
  // A missing folder simply gives no names.
  EXPECT_EQ(list("\\nothere\\*", 63), "");
  TSearchRec rec;
  // With no match, FindFirst returns kNoMoreFiles at once; after FindClose, with the handle
  // zeroed, FindNext reports kSearchSlotEmpty.
  EXPECT_EQ(dir.FindFirst("q*", 63, kRootItem, rec), kNoMoreFiles);
  dir.FindClose(rec);
  rec.FindHandle = 0;
  EXPECT_EQ(dir.FindNext(rec), kSearchSlotEmpty);
}

TEST(DirectoryArrayTest, MatchWildcardCases) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"Data.dat", "*.*", true},
      {"noext", "*.*", true},
      {"Data.dat", "*.DAT", true},
      {"Data.dat", "D?ta*", true},
      {"Data.dat", "*.idx", false},
      {"ab", "ab*", true},
      {"ab", "a*b", true},
      {"ab", "abc", false},
      {"abc", "ab", false},
      {"a.b.c", "*.c", true},
      {"", "", true},
      {"x", "", false},
  };
  // "*.*" also matches a name without a dot, letters match regardless of case, "?" takes one
  // character, and "*" takes any run including none. An empty mask matches only an empty name.
  for (const Case& c : cases)
    EXPECT_EQ(MatchWildcard(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(DirectoryArrayTest, SplitPathCases) {
  std::string dir, name;
  // SplitPath splits at the last separator after dropping a trailing one, and returns false if no
  // separator is left. As "/x/" shows, a lone leading separator leaves an empty folder part.
  EXPECT_TRUE(SplitPath("\\a\\b.dat", dir, name));
  EXPECT_EQ(dir, "\\a");
  EXPECT_EQ(name, "b.dat");
  EXPECT_TRUE(SplitPath("/x/", dir, name));
  EXPECT_EQ(dir, "");
  EXPECT_EQ(name, "x");
  EXPECT_FALSE(SplitPath("plain", dir, name));
  EXPECT_FALSE(SplitPath("plain\\", dir, name));
}

}  // namespace
}  // namespace quillo
