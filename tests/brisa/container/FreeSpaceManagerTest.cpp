#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "TestFiles.h"
#include "base/Exception.h"
#include "brisa/container/FreeSpaceManager.h"

namespace quillo {
namespace {

using testing::ContainerFixture;
using testing::TempDir;

std::unique_ptr<TPageFileManager> CreateInMemory(int32_t pageSize, int32_t extentPageCount) {
  return std::make_unique<TPageFileManager>("memory.bsfs",
                                            ContainerOptions{.mode = TPageFileManager::kCreateMode,
                                                             .inMemory = true,
                                                             .pageSize = pageSize,
                                                             .extentPageCount = extentPageCount});
}

std::vector<int32_t> ToVector(const TIntegerArray& pages) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < pages.Count(); ++i) values.push_back(pages[i]);
  return values;
}

std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> values;
  for (int32_t p = from; p <= to; ++p) values.push_back(p);
  return values;
}

TIntegerArray Pages(const std::vector<int32_t>& values) {
  TIntegerArray pages;
  for (const int32_t p : values) pages.Add(p);
  return pages;
}

// The data bytes and type of a stored page, as the page file reads them.
std::pair<std::vector<uint8_t>, uint8_t> StoredPage(TPageFileManager& pageFile, int32_t pageNo) {
  TPageRecord rec;
  pageFile.InitPageRecord(rec);
  EXPECT_TRUE(pageFile.ReadPage(rec, pageNo));
  return {rec.OwnedData, rec.PageType};
}

// Bits and counters agree: GAM = wholly free, SGAM = mixed, counters = set bits.
void ExpectConsistent(const TFreeSpaceManager& fsm) {
  const int32_t e = fsm.Geometry().ExtentPageCount;
  int32_t free = 0, mixed = 0;
  for (int32_t x = 0; x < fsm.ExtentCount(); ++x) {
    int32_t freePages = 0;
    for (int32_t p = 1 + x * e; p < 1 + (x + 1) * e; ++p) freePages += fsm.PageIsFree(p);
    const bool gam = (fsm.GAMBitmap()[x / 8] >> (x % 8)) & 1;
    const bool sgam = (fsm.SGAMBitmap()[x / 8] >> (x % 8)) & 1;
    EXPECT_EQ(gam, freePages == e) << "extent " << x;
    EXPECT_EQ(sgam, freePages > 0 && freePages < e) << "extent " << x;
    free += gam;
    mixed += sgam;
  }
  EXPECT_EQ(fsm.FreeExtentCount(), free);
  EXPECT_EQ(fsm.MixedExtentCount(), mixed);
}

TEST(FreeSpaceManagerTest, DerivedSizesOfTheThreePageSizes) {
  struct Case {
    int32_t pageSize, extent, pfsExtents, gamExtents;
  };
  for (const Case c : {Case{600, 2, 2272, 4544}, {4096, 8, 4064, 32512}, {8192, 16, 4080, 65280}}) {
    auto pageFile = CreateInMemory(c.pageSize, c.extent);
    TFreeSpaceManager fsm(*pageFile);
    EXPECT_EQ(fsm.Geometry().PFSBytesPerPage, c.pageSize - 32);
    EXPECT_EQ(fsm.Geometry().GAMBytesPerPage, c.pageSize - 32);
    EXPECT_EQ(fsm.Geometry().PFSExtentsPerPage, c.pfsExtents);
    EXPECT_EQ(fsm.Geometry().GAMExtentsPerPage, c.gamExtents);
    EXPECT_EQ(fsm.ExtentCount(), 0);
  }
}

TEST(FreeSpaceManagerTest, FirstAllocationPlacesTheMapPages) {
  auto pageFile = CreateInMemory(4096, 8);
  TFreeSpaceManager fsm(*pageFile);
  TIntegerArray pages;
  ASSERT_TRUE(fsm.GetPages(3, 0, pages, false));
  EXPECT_EQ(ToVector(pages), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(pageFile->Header().PageCount, 9);
  EXPECT_EQ(pageFile->File().Size(), 9 * 4096);
  EXPECT_EQ(pageFile->Header().PFSPageCount, 1);
  EXPECT_EQ(pageFile->Header().GAMPageCount, 1);
  EXPECT_EQ(fsm.ExtentCount(), 1);
  EXPECT_EQ(fsm.MixedExtentCount(), 1);
  EXPECT_EQ(fsm.FreeExtentCount(), 0);

  // Stored maps, worked out by hand: relative pages 0..5 (pages 1..6) used,
  // everything after free; extent 0 mixed, every later extent wholly free.
  std::vector<uint8_t> pfs(4064, 0xFF);
  pfs[0] = 0xC0;
  std::vector<uint8_t> gam(4064, 0xFF);
  gam[0] = 0xFE;
  std::vector<uint8_t> sgam(4064, 0x00);
  sgam[0] = 0x01;
  EXPECT_EQ(StoredPage(*pageFile, 1), std::pair(pfs, uint8_t{4}));
  EXPECT_EQ(StoredPage(*pageFile, 2), std::pair(gam, uint8_t{2}));
  EXPECT_EQ(StoredPage(*pageFile, 3), std::pair(sgam, uint8_t{3}));
}

TEST(FreeSpaceManagerTest, GrowsByExtentsAndFreedExtentsBecomeWhollyFree) {
  auto pageFile = CreateInMemory(4096, 8);
  {
    TFreeSpaceManager fsm(*pageFile);
    TIntegerArray pages;
    ASSERT_TRUE(fsm.GetPages(3, 0, pages, false));
    ASSERT_TRUE(fsm.GetPages(10, 0, pages, false));
    EXPECT_EQ(ToVector(pages), Range(7, 16));  // the rest of extent 0, then extent 1
    EXPECT_EQ(pageFile->Header().PageCount, 17);
    ASSERT_TRUE(fsm.GetPages(1, 0, pages, false));
    EXPECT_EQ(ToVector(pages), std::vector<int32_t>{17});
    ExpectConsistent(fsm);

    // Freeing all of extent 1 makes it wholly free; page 0, map pages and
    // pages past the end are ignored.
    fsm.FreePages(Pages({9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 3, 500}));
    EXPECT_EQ(fsm.FreeExtentCount(), 1);
    EXPECT_FALSE(fsm.PageIsFree(1));
    ExpectConsistent(fsm);
    // A wholly free extent serves a uniform request; a near page is preferred.
    ASSERT_TRUE(fsm.GetPages(8, 0, pages, true));
    EXPECT_EQ(ToVector(pages), Range(9, 16));
    EXPECT_EQ(pageFile->Header().PageCount, 25);

    // The near page's extent gives what it has first.
    ASSERT_TRUE(fsm.GetPages(2, 20, pages, false));
    EXPECT_EQ(ToVector(pages), (std::vector<int32_t>{18, 19}));
    // A page freed in a full extent is found again by the scan.
    fsm.FreePages(Pages({5, 19}));
    ASSERT_TRUE(fsm.GetPages(2, 0, pages, false));
    EXPECT_EQ(ToVector(pages), (std::vector<int32_t>{5, 19}));
    ExpectConsistent(fsm);
  }
  // What was saved loads back the same.
  TFreeSpaceManager reloaded(*pageFile);
  EXPECT_EQ(reloaded.ExtentCount(), 3);
  EXPECT_EQ(reloaded.MixedExtentCount(), 1);
  EXPECT_FALSE(reloaded.PageIsFree(19));
  EXPECT_TRUE(reloaded.PageIsFree(20));
  ExpectConsistent(reloaded);
}

TEST(FreeSpaceManagerTest, SecondMapPagesWhenExtentsPassOnePagesReach) {
  // 600-byte pages, 2 per extent: a PFS page reaches 2272 extents (4544
  // pages), a GAM page 4544 extents.
  auto pageFile = CreateInMemory(600, 2);
  TFreeSpaceManager fsm(*pageFile);
  TIntegerArray pages;
  ASSERT_TRUE(fsm.GetPages(9200, 0, pages, false));
  const std::vector<int32_t> got = ToVector(pages);
  const std::set<int32_t> mapPages = {1, 2, 3, 4545, 9089, 9090, 9091};
  EXPECT_EQ(ToVector(fsm.PFSPageMap()), (std::vector<int32_t>{1, 4545, 9089}));
  EXPECT_EQ(ToVector(fsm.GAMPageMap()), (std::vector<int32_t>{2, 9090}));
  EXPECT_EQ(pageFile->Header().PFSPageCount, 3);
  EXPECT_EQ(pageFile->Header().GAMPageCount, 2);
  ASSERT_EQ(got.size(), 9200u);
  EXPECT_EQ(got.front(), 4);
  EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()).size(), got.size());
  for (const int32_t p : got) EXPECT_EQ(mapPages.count(p), 0u) << p;
  // Every page up to the last one handed out is a map page or handed out.
  EXPECT_EQ(got.back(), 9200 + 7);
  EXPECT_EQ(pageFile->Header().PageCount, 1 + fsm.ExtentCount() * 2);
  ExpectConsistent(fsm);

  TFreeSpaceManager reloaded(*pageFile);
  EXPECT_EQ(reloaded.PFSBitmap(), fsm.PFSBitmap());
  EXPECT_EQ(reloaded.GAMBitmap(), fsm.GAMBitmap());
  EXPECT_EQ(reloaded.SGAMBitmap(), fsm.SGAMBitmap());
  EXPECT_EQ(reloaded.MixedExtentCount(), fsm.MixedExtentCount());
}

TEST(FreeSpaceManagerTest, KnownContainerMapsAgreeWithItsPages) {
  const nlohmann::json info = nlohmann::json::parse(ContainerFixture("a_plain.json"))["info"];
  // In memory, so that the allocation below leaves the fixture alone.
  TPageFileManager pageFile(std::string(QUILLO_TEST_DATA) + "/container/a_plain.bsfs",
                            {.mode = 2, .inMemory = true});
  TFreeSpaceManager fsm(pageFile);
  EXPECT_EQ(fsm.ExtentCount(), info["extent_count"].get<int32_t>());
  EXPECT_EQ(fsm.Geometry().PFSExtentsPerPage, info["pfs_extents_per_page"].get<int32_t>());
  EXPECT_EQ(fsm.Geometry().GAMExtentsPerPage, info["gam_extents_per_page"].get<int32_t>());
  EXPECT_EQ(ToVector(fsm.PFSPageMap()), std::vector<int32_t>{1});
  EXPECT_EQ(ToVector(fsm.GAMPageMap()), std::vector<int32_t>{2});
  // Its 96 extent pages are all in use (directory, file maps, file data).
  for (int32_t p = 1; p < 97; ++p) EXPECT_FALSE(fsm.PageIsFree(p)) << p;
  EXPECT_EQ(fsm.FreeExtentCount(), 0);
  EXPECT_EQ(fsm.MixedExtentCount(), 0);
  ExpectConsistent(fsm);

  TIntegerArray pages;
  ASSERT_TRUE(fsm.GetPages(2, 4, pages, false));
  EXPECT_EQ(ToVector(pages), (std::vector<int32_t>{97, 98}));
  EXPECT_EQ(pageFile.Header().PageCount, 105);
}

TEST(FreeSpaceManagerTest, MapCountsAreCheckedBeforeUse) {
  struct Case {
    int32_t pfs, gam, pageCount;
    const char* message;
  };
  const Case cases[] = {
      {0, 1, 9, "PFSPageCount * FPageSize < FExtentCount!"},
      {1, 0, 9, "GAMPageCount * FPageSize < FExtentCount!"},
      {-1, 1, 9, "PFSPageCount * FPageSize < FExtentCount!"},
      {2, 1, 9, "map pages lie beyond the last page 8."},
      {1, 2, 9, "map pages lie beyond the last page 8."},
      {1, 1, 3, "map pages lie beyond the last page 2."},
      {INT32_MAX, 1, 9, "map pages lie beyond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto pageFile = CreateInMemory(4096, 8);
    ASSERT_TRUE(pageFile->AddPages(c.pageCount - 1));
    pageFile->Header().PFSPageCount = c.pfs;
    pageFile->Header().GAMPageCount = c.gam;
    try {
      TFreeSpaceManager fsm(*pageFile);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
  }
  // A map page that does not read back raises the load message.
  auto pageFile = CreateInMemory(4096, 8);
  ASSERT_TRUE(pageFile->AddPages(8));
  pageFile->Header().PFSPageCount = 1;
  pageFile->Header().GAMPageCount = 1;
  pageFile->File().SetPosition(4096 + 4);
  pageFile->File().WriteBuffer("\x01", 1);  // checksum of the zero page no longer 0
  EXPECT_THROW(
      try { TFreeSpaceManager fsm(*pageFile); } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TFreeSpaceManager.LoadPFS - can not load page, pageNo = 1");
        throw;
      },
      Exception);
}

TEST(FreeSpaceManagerTest, AFailedGrowthChangesNothing) {
  TempDir dir;
  TPageFileManager(dir / "c", {.mode = TPageFileManager::kCreateMode});
  TPageFileManager readOnly(dir / "c", {});
  TFreeSpaceManager fsm(readOnly);
  TIntegerArray pages;
  EXPECT_FALSE(fsm.GetPages(3, 0, pages, false));
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(fsm.ExtentCount(), 0);
  EXPECT_EQ(readOnly.Header().PFSPageCount, 0);
  EXPECT_EQ(readOnly.Header().GAMPageCount, 0);
  EXPECT_TRUE(fsm.PFSBitmap().empty());
}

}  // namespace
}  // namespace quillo
