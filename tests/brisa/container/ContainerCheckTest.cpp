#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "TestFiles.h"
#include "brisa/container/ContainerCheck.h"
#include "brisa/container/PartHeader.h"

namespace quillo {
namespace {

using testing::TempDir;

std::unique_ptr<ContainerFileSystem> Open(const std::string& path, uint32_t mode) {
  return std::make_unique<ContainerFileSystem>(path, ContainerOptions{.mode = mode});
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// A container with two files, a.dat (5000 bytes) and b.dat (10 bytes).
void MakeSample(const std::string& path) {
  auto fs = Open(path, TPageFileManager::kCreateMode);
  const std::string bytes(5000, 'a');
  for (const auto& [name, size] : {std::pair{"a.dat", 5000}, std::pair{"b.dat", 10}}) {
    const int32_t h = fs->FileOpen(name, TPageFileManager::kCreateMode);
    fs->FileWrite(h, bytes.data(), size);
    fs->FileClose(h);
  }
}

TEST(ContainerCheckTest, SoundContainersAndTheFixtureHaveNoProblems) {
  TempDir dir;
  MakeSample(dir / "c.bsfs");
  EXPECT_EQ(Joined(CheckContainer(*Open(dir / "c.bsfs", 0))), "");
  testing::WriteWholeFile(dir / "a.bsfs", testing::ContainerFixture("a_plain.bsfs"));
  EXPECT_EQ(Joined(CheckContainer(*Open(dir / "a.bsfs", 0))), "");
}

TEST(ContainerCheckTest, DamagedDataPageIsReported) {
  TempDir dir;
  MakeSample(dir / "c.bsfs");
  int64_t position;
  {
    auto fs = Open(dir / "c.bsfs", 0);
    const DirectoryItem item = fs->Directory().ReadItem(0);
    const int32_t page = fs->Maps().GetMaps(item).DataList[1];
    position = fs->PageFile().File().BaseOffset() + kPartHeaderSize +
               fs->PageFile().PagePosition(page) + 40;
  }
  std::fstream file(dir / "c.bsfs", std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(position);
  file.put('!');
  file.close();
  const std::string report = Joined(CheckContainer(*Open(dir / "c.bsfs", 0)));
  EXPECT_NE(report.find("of file a.dat (item 0) cannot be read (error -11)"), std::string::npos)
      << report;
}

TEST(ContainerCheckTest, SharedAndUnownedPagesAreReported) {
  TempDir dir;
  MakeSample(dir / "c.bsfs");
  {
    auto fs = Open(dir / "c.bsfs", 2);
    DirectoryItem b = fs->Directory().ReadItem(1);
    b.FirstMapPageNo = fs->Directory().ReadItem(0).FirstMapPageNo;  // b now claims a's pages
    fs->Directory().WriteItem(1, b);
  }
  const std::string report = Joined(CheckContainer(*Open(dir / "c.bsfs", 0)));
  EXPECT_NE(report.find("is used twice: by file a.dat (item 0) (map) and by file b.dat"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("is marked used but nothing uses it"), std::string::npos) << report;
}

// Extents by how many of their pages are free.
struct ExtentsByState {
  std::vector<int32_t> full, mixed, free;
};

ExtentsByState Extents(ContainerFileSystem& fs) {
  const TFreeSpaceManager& fsm = fs.FreeSpace();
  const int32_t perExtent = fsm.Geometry().ExtentPageCount;
  const int32_t first = fs.PageFile().Header().FirstExtentPage;
  ExtentsByState extents;
  for (int32_t x = 0; x < fsm.ExtentCount(); ++x) {
    int32_t free = 0;
    for (int32_t k = 0; k < perExtent; ++k) free += fsm.PageIsFree(first + x * perExtent + k);
    (free == 0 ? extents.full : free == perExtent ? extents.free : extents.mixed).push_back(x);
  }
  return extents;
}

// Writes an extent's GAM and SGAM bits into the container's map pages, as
// another writer may have left them.
void SetExtentBits(const std::string& path, int32_t extent, bool gam, bool sgam) {
  auto fs = Open(path, 2);
  const TFreeSpaceManager& fsm = fs->FreeSpace();
  const int32_t gamPage = fsm.GAMPageMap()[0];
  const auto bytes = static_cast<size_t>(fsm.Geometry().GAMBytesPerPage);
  const std::pair<std::vector<uint8_t>, bool> maps[] = {{fsm.GAMBitmap(), gam},
                                                        {fsm.SGAMBitmap(), sgam}};
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> slice(maps[k].first.begin(), maps[k].first.begin() + bytes);
    const auto mask = static_cast<uint8_t>(1u << (extent % 8));
    slice[extent / 8] = maps[k].second ? slice[extent / 8] | mask : slice[extent / 8] & ~mask;
    TPageRecord rec;
    rec.PageType = static_cast<uint8_t>(2 + k);  // GAM, then its SGAM page
    rec.pData = slice.data();
    ASSERT_TRUE(fs->PageFile().WritePage(rec, gamPage + k, {}, static_cast<int32_t>(bytes)));
  }
}

// Files written and some deleted, so that extents are full, mixed and free.
void MakeWithDeletes(const std::string& path) {
  auto fs = Open(path, TPageFileManager::kCreateMode);
  const std::string bytes(80000, 'x');
  for (const auto& [name, size] :
       {std::pair{"a.dat", 70000}, std::pair{"b.dat", 9000}, std::pair{"c.dat", 80000},
        std::pair{"d.dat", 20000}, std::pair{"e.dat", 5000}}) {
    const int32_t h = fs->FileOpen(name, TPageFileManager::kCreateMode);
    fs->FileWrite(h, bytes.data(), size);
    fs->FileClose(h);
  }
  ASSERT_TRUE(fs->FileDelete("c.dat"));
  ASSERT_TRUE(fs->FileDelete("e.dat"));
}

// The format lets a writer leave the GAM bit of an extent it takes pages from
// while it was wholly free, and a page freed in an extent that does not
// become wholly free marked in its PFS bit only: both states are sound.
// What every writer keeps is checked.
TEST(ContainerCheckTest, ExtentBitsAreHeldToWhatTheFormatGuarantees) {
  TempDir dir;
  MakeWithDeletes(dir / "c.bsfs");
  ExtentsByState extents;
  {
    auto fs = Open(dir / "c.bsfs", 0);
    extents = Extents(*fs);
    EXPECT_EQ(Joined(CheckContainer(*fs)), "");
  }
  ASSERT_GE(extents.mixed.size(), 2u);
  ASSERT_FALSE(extents.full.empty());
  ASSERT_FALSE(extents.free.empty());

  const std::string sound = dir / "sound.bsfs";
  testing::WriteWholeFile(sound, testing::ReadWholeFile(dir / "c.bsfs"));
  SetExtentBits(sound, extents.mixed[0], true, false);   // taken from while wholly free
  SetExtentBits(sound, extents.mixed[1], false, false);  // a page freed once it was full
  EXPECT_EQ(Joined(CheckContainer(*Open(sound, 0))), "");

  struct Damage {
    int32_t extent;
    bool gam, sgam;
    const char* report;
  };
  const Damage damages[] = {
      {extents.mixed[0], true, true, "is marked both wholly free (GAM) and mixed (SGAM)"},
      {extents.free[0], false, false, "is wholly free but its GAM bit is not set"},
      {extents.free[0], false, true, "is wholly free but its GAM bit is not set"},
      {extents.full.back(), false, true, "is full but marked mixed (SGAM)"},
      {extents.full.back(), true, false, "is full but marked wholly free (GAM)"},
  };
  for (const Damage& d : damages) {
    const std::string damaged = dir / "damaged.bsfs";
    testing::WriteWholeFile(damaged, testing::ReadWholeFile(dir / "c.bsfs"));
    SetExtentBits(damaged, d.extent, d.gam, d.sgam);
    EXPECT_EQ(Joined(CheckContainer(*Open(damaged, 0))),
              "extent " + std::to_string(d.extent) + " " + d.report + "\n");
  }
}

}  // namespace
}  // namespace quillo
