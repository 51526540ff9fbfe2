#include <gtest/gtest.h>

#include "TestFiles.h"
#include "brisa/container/VolumeLimits.h"

namespace quillo {
namespace {

TEST(VolumeLimitsTest, AnswersByKindOfVolume) {
  struct Case {
    VolumeKind kind;
    int64_t answer;
  };
  const Case cases[] = {
      {VolumeKind::Fat, 4294967295},
      {VolumeKind::Iso9660, 0},
      {VolumeKind::Udf, 123456789},  // the free bytes
      {VolumeKind::Ordinary, kLargePartSize},
      {VolumeKind::Unknown, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaxPartSizeForVolume(VolumeInfo{c.kind, 123456789}), c.answer)
        << static_cast<int>(c.kind);
}

TEST(VolumeLimitsTest, AsksTheVolumeOfAFileYetToBeMade) {
  testing::TempDir dir;
  // The test machine's temporary directory is on a file system without a small file limit.
  EXPECT_EQ(MaxPartSizeForVolume(dir / "not-yet"), kLargePartSize);
  EXPECT_EQ(MaxPartSizeForVolume("/no/such/directory/file"), 0);
}

}  // namespace
}  // namespace quillo
