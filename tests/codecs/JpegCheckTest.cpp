#include <gtest/gtest.h>

#include "TestJpeg.h"
#include "codecs/JpegCheck.h"

namespace quillo {
namespace {

// Pictures that the player would still show (a cut-short one shows what
// decoded) are not whole: the check catches what the player lets pass.
TEST(JpegCheckTest, OnlyAPictureThatDecodesToItsEndIsWhole) {
  const std::string jpeg = MakeJpeg(64, 64);
  std::string header = jpeg;
  header[FrameSizeOffset(jpeg) - 1] = 7;  // the frame header's sample precision
  const struct {
    const char* name;
    std::string picture;
    bool whole;
  } cases[] = {
      {"whole", jpeg, true},
      {"after a 97-byte prefix", std::string(97, 'x') + jpeg, true},
      {"a bigger one", MakeJpeg(640, 480), true},
      {"cut short in its scan", jpeg.substr(0, jpeg.size() - 40), false},
      {"cut before its scan", jpeg.substr(0, 20), false},
      {"without its end of image", jpeg.substr(0, jpeg.size() - 2), false},
      {"a damaged frame header", header, false},
      {"not a JPEG", "GIF89a and more", false},
      {"empty", "", false},
      {"claiming a size past the player's limit", WithClaimedSize(MakeJpeg(64, 64), 60000, 60000),
       false},
  };
  for (const auto& c : cases) {
    const std::string damage = JpegDamage(c.picture);
    EXPECT_EQ(damage.empty(), c.whole) << c.name << ": " << damage;
  }
}

}  // namespace
}  // namespace quillo
