#include <gtest/gtest.h>

#include "TestFiles.h"
#include "brisa/container/VolumeLimits.h"

namespace quillo {
namespace {

TEST(VolumeLimitsTest, AnswersByFileSystemType) {
  struct Case {
    int64_t type;
    int64_t answer;
  };
  const Case cases[] = {
      {0x4d44, 4294967295},          // FAT and vfat
      {0x9660, 0},                   // ISO 9660
      {0x15013346, 123456789},       // UDF: the free bytes
      {0xEF53, kLargePartSize},      // ext2/3/4
      {0x58465342, kLargePartSize},  // xfs
      {0x01021994, kLargePartSize},  // tmpfs
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaxPartSizeForFileSystem(c.type, 123456789), c.answer) << c.type;
}

TEST(VolumeLimitsTest, AsksTheVolumeOfAFileYetToBeMade) {
  testing::TempDir dir;
  // The test machine's temporary directory is on a file system without a small file limit.
  EXPECT_EQ(MaxPartSizeForVolume(dir / "not-yet"), kLargePartSize);
  EXPECT_EQ(MaxPartSizeForVolume("/no/such/directory/file"), 0);
}

}  // namespace
}  // namespace quillo
