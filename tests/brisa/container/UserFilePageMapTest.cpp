/*
 * Tests how a user file's data pages are listed in a chain of map pages within an in-memory
 * container. Container builds the page file, the free-space manager over it and the map manager
 * over both; members are declared in that order so each exists before the next one uses it. Resize
 * drives SetFileSize and copies the new size into DirectoryItem.FileSize, which later calls read.
 * Leaked checks that every page beyond page 0 is a free-space map page, free, or owned by one of
 * the given files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/container/UserFilePageMap.h"

namespace quillo {
namespace {

struct Container {
  Container()
      : pageFile(std::make_unique<TPageFileManager>(
            "memory.bsfs",
            ContainerOptions{.mode = TPageFileManager::kCreateMode, .inMemory = true})),
        freeSpace(std::make_unique<TFreeSpaceManager>(*pageFile)),
        maps(std::make_unique<TUserFilePageMapManager>(*pageFile, *freeSpace)) {}
  // Grows (or shrinks) the file as a write or set-size would, keeping FileSize.
  void Resize(DirectoryItem& item, int64_t size) {
    // FileSize still holds the old size during SetFileSize; it is updated only after the call
    // succeeds.
    ASSERT_TRUE(maps->SetFileSize(item, true, size));
    item.FileSize = size;
  }
  // Pages in use that are neither free-space maps nor listed in files.
  std::set<int32_t> Leaked(const std::vector<DirectoryItem>& files) {
    std::set<int32_t> owned;
    for (const DirectoryItem& f : files) {
      if (f.FirstMapPageNo == -1) continue;
      TFileMaps& m = maps->GetMaps(f);
      for (int32_t i = 0; i < m.MapList.Count(); ++i) owned.insert(m.MapList[i]);
      for (int32_t i = 0; i < m.DataList.Count(); ++i) owned.insert(m.DataList[i]);
    }
    std::set<int32_t> leaked;
    // Page 0 is never counted.
    for (int32_t p = 1; p < pageFile->Header().PageCount; ++p)
      if (!freeSpace->IsMapPage(p) && !freeSpace->PageIsFree(p) && !owned.count(p))
        leaked.insert(p);
    return leaked;
  }
  std::unique_ptr<TPageFileManager> pageFile;
  std::unique_ptr<TFreeSpaceManager> freeSpace;
  std::unique_ptr<TUserFilePageMapManager> maps;
};

TEST(UserFilePageMapTest, PageCountsFollowTheLength) {
  Container c;
  // A map page holds 1016 four-byte page numbers, filling the 4064-byte page data.
  EXPECT_EQ(c.maps->EntriesPerMapPage(), 1016);
  struct Case {
    int64_t size;
    int32_t data, mapPages;
  } cases[] = {{1, 1, 1}, {4064, 1, 1}, {4065, 2, 1}, {4129025, 1017, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    DirectoryItem item;
    c.Resize(item, k.size);
    TFileMaps& m = c.maps->GetMaps(item);
    EXPECT_EQ(m.DataList.Count(), k.data);
    EXPECT_EQ(m.MapList.Count(), k.mapPages);
    // A fresh manager reads the same lists from the stored chain.
    TUserFilePageMapManager fresh(*c.pageFile, *c.freeSpace);
    TFileMaps& again = fresh.GetMaps(item);
    for (int32_t i = 0; i < k.data; ++i) ASSERT_EQ(again.DataList[i], m.DataList[i]);
    // Shrinking to zero after each case lets the final Leaked check find every page returned.
    c.Resize(item, 0);
  }
  EXPECT_TRUE(c.Leaked({}).empty());
}

TEST(UserFilePageMapTest, MapPagesHoldTheDataPageNumbers) {
  Container c;
  DirectoryItem item;
  c.Resize(item, 4129025);
  TFileMaps& m = c.maps->GetMaps(item);
  std::vector<uint8_t> data(4064);
  TPageRecord rec;
  rec.pData = data.data();
  ASSERT_TRUE(c.pageFile->ReadPage(rec, m.MapList[0]));
  // Map pages carry page type 5, are stored unencrypted and link to the next map page.
  EXPECT_EQ(rec.PageType, 5);
  EXPECT_EQ(rec.EncryptionType, 0);
  EXPECT_EQ(rec.NextPageNo, m.MapList[1]);
  // Entry 1015, the last on the first map page, sits at byte 4 * 1015.
  EXPECT_EQ(LoadLE<int32_t>(data.data() + 4 * 1015), m.DataList[1015]);
  ASSERT_TRUE(c.pageFile->ReadPage(rec, m.MapList[1]));
  EXPECT_EQ(rec.NextPageNo, -1);
  // The second map page starts with data page 1016 and ends the chain with -1.
  EXPECT_EQ(LoadLE<int32_t>(data.data()), m.DataList[1016]);
}

TEST(UserFilePageMapTest, GrowToOneByteAndShrinkToZero) {
  Container c;
  DirectoryItem item;
  c.Resize(item, 1);
  ASSERT_NE(item.FirstMapPageNo, -1);
  const int32_t mapPage = item.FirstMapPageNo;
  const int32_t dataPage = c.maps->GetMaps(item).DataList[0];
  c.Resize(item, 0);
  EXPECT_EQ(item.FirstMapPageNo, -1);
  EXPECT_TRUE(c.freeSpace->PageIsFree(mapPage));
  EXPECT_TRUE(c.freeSpace->PageIsFree(dataPage));
}

TEST(UserFilePageMapTest, ZeroByteFileWithAChainGivesTheChainBack) {
  Container c;
  DirectoryItem item;
  // Builds a chain while FileSize stays 0, as if the length were never written.
  ASSERT_TRUE(c.maps->AppendPages(item, 1, true));
  item.FileSize = 0;  // its length was never written
  TUserFilePageMapManager fresh(*c.pageFile, *c.freeSpace);
  const int32_t mapPage = item.FirstMapPageNo;
  // A fresh manager with nothing cached still finds and frees the chain when the size is set to 0.
  ASSERT_TRUE(fresh.SetFileSize(item, true, 0));
  EXPECT_EQ(item.FirstMapPageNo, -1);
  EXPECT_TRUE(c.freeSpace->PageIsFree(mapPage));
}

TEST(UserFilePageMapTest, RangesListTheCoveringPages) {
  Container c;
  DirectoryItem item;
  c.Resize(item, 8000);
  TFileMaps& m = c.maps->GetMaps(item);
  TIntegerArray pages;
  // 4064 bytes from offset 0 end on a page boundary, yet two pages are listed.
  ASSERT_TRUE(c.maps->GetPagesForRange(item, false, pages, 4064, 0));
  ASSERT_EQ(pages.Count(), 2);  // a range ending on a page boundary lists the next page too
  // 10 bytes at 4070 fall in the second page, which spans 4064..8127.
  ASSERT_TRUE(c.maps->GetPagesForRange(item, false, pages, 10, 4070));
  ASSERT_EQ(pages.Count(), 1);
  EXPECT_EQ(pages[0], m.DataList[1]);
  // With growth allowed, a range at 9000 lies in the third page, so one is added.
  ASSERT_TRUE(c.maps->GetPagesForRange(item, true, pages, 10, 9000));
  EXPECT_EQ(m.DataList.Count(), 3);
  // A negative offset is refused.
  EXPECT_FALSE(c.maps->GetPagesForRange(item, false, pages, 10, -5));
}

TEST(UserFilePageMapTest, ManyNewFilesLeakNoPage) {
  Container c;
  std::vector<DirectoryItem> files(130);
  TIntegerArray pages;
  for (DirectoryItem& f : files) {
    // Growth allowed: each range gives every new file its first data page.
    ASSERT_TRUE(c.maps->GetPagesForRange(f, true, pages, 1, 0));
    ASSERT_EQ(pages.Count(), 1);
    f.FileSize = 1;
  }
  // 130 files keep the cache bounded near kMaxCachedFiles, and no page is lost when entries leave
  // it.
  EXPECT_LE(c.maps->CachedFileCount(), kMaxCachedFiles + 1);
  EXPECT_TRUE(c.Leaked(files).empty());
}

TEST(UserFilePageMapTest, DamagedChainsRaise) {
  Container c;
  DirectoryItem item;
  c.Resize(item, 4129025);
  TPageRecord rec;
  ASSERT_TRUE(c.pageFile->ReadPage(rec, item.FirstMapPageNo, {}, 0));
  // Cuts the chain after the first map page, while the size still needs two.
  rec.NextPageNo = -1;
  ASSERT_TRUE(c.pageFile->WritePage(rec, item.FirstMapPageNo, {}, 0));
  TUserFilePageMapManager fresh(*c.pageFile, *c.freeSpace);
  EXPECT_THROW(fresh.GetMaps(item), Exception);
  DirectoryItem huge = item;
  // A size beyond what any chain can cover raises instead of reading.
  huge.FileSize = INT64_MAX;
  EXPECT_THROW(fresh.GetMaps(huge), Exception);
  DirectoryItem wild = item;
  // A first map page number far beyond the page count raises.
  wild.FirstMapPageNo = 1 << 30;
  EXPECT_THROW(fresh.GetMaps(wild), Exception);
  DirectoryItem none;
  // An item that has no chain yet raises for reading, deleting pages and appending zero pages.
  EXPECT_THROW(fresh.GetMaps(none), Exception);
  EXPECT_THROW(fresh.DeletePagesFromEOF(none, 1), Exception);
  EXPECT_THROW(fresh.AppendPages(none, 0, true), Exception);
}

}  // namespace
}  // namespace quillo
