/*
 * Runs CheckContainer over single-file containers that are either sound or deliberately damaged,
 * and looks for its report lines. Open builds a TBSingleFileSystem for a path in a given mode, and
 * MakeSample creates a container with two files. Joined turns the report into one string, so an
 * empty result means no problems. The damage is done while no file system is open, by writing one
 * byte at a data page's file offset or by rewriting a directory item. The container is then
 * reopened with mode 0 for the check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "TestFiles.h"
#include "engine/container/ContainerCheck.h"
#include "engine/container/PartHeader.h"

namespace quillo {
namespace {

using testing::TempDir;

std::unique_ptr<TBSingleFileSystem> Open(const std::string& path, uint32_t mode) {
  return std::make_unique<TBSingleFileSystem>(path, mode, false, "", "", "", 4096, 8, -1);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  // Each line ends with a newline, so an empty report gives an empty string.
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// A container with two files, a.dat (5000 bytes) and b.dat (10 bytes).
void MakeSample(const std::string& path) {
  auto fs = Open(path, TPageFileManager::kCreateMode);
  const std::string bytes(5000, 'a');
  // b.dat takes the first 10 of the same 5000 bytes.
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
    // This file system closes at the end of the block, so the raw write below happens with nothing
    // open on the container.
    auto fs = Open(dir / "c.bsfs", 0);
    const TDirItem item = fs->Directory().ReadItem(0);
    // DataList[1] is the second data page of a.dat, item 0.
    const int32_t page = fs->Maps().GetMaps(item).DataList[1];
    // The file offset is the page file's base offset plus the part header plus the page's
    // position, then 40 bytes into the page.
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
    TDirItem b = fs->Directory().ReadItem(1);
    b.FirstMapPageNo = fs->Directory().ReadItem(0).FirstMapPageNo;  // b now claims a's pages
    fs->Directory().WriteItem(1, b);
  }
  const std::string report = Joined(CheckContainer(*Open(dir / "c.bsfs", 0)));
  EXPECT_NE(report.find("is used twice: by file a.dat (item 0) (map) and by file b.dat"),
            std::string::npos)
      << report;
  // After the edit, b.dat's own pages stay marked used, but no item points at them.
  EXPECT_NE(report.find("is marked used but nothing uses it"), std::string::npos) << report;
}

}  // namespace
}  // namespace quillo
