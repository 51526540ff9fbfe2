#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestJpeg.h"
#include "base/Exception.h"
#include "codecs/ExifOrientation.h"
#include "codecs/JpegDecoder.h"

namespace quillo {
namespace {

// BGRA pixel at (x, y) as 0xRRGGBB.
uint32_t Pixel(const DecodedPicture& p, int x, int y) {
  const uint8_t* q = &p.pixels[(size_t(y) * p.width + x) * 4];
  return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
}
bool Reddish(uint32_t c) {
  return (c >> 16) > 200 && (c & 0xFF) < 60;
}
bool Bluish(uint32_t c) {
  return (c & 0xFF) > 200 && (c >> 16) < 60;
}

std::string DecodeError(const std::string& file, int box = 100) {
  try {
    DecodeJpeg(file, box, box);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(decoded)";
}

// A JPEG file made by ImageMagick's convert from `arguments` (the output's
// name is added at the end).
std::string Convert(const std::string& arguments) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() /
      ("quillo-convert-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(std::hash<std::string>()(arguments)) + ".jpg");
  EXPECT_EQ(std::system(("convert " + arguments + " " + out.string()).c_str()), 0) << arguments;
  std::ifstream in(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(out);
  return bytes;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

uint32_t Middle(const std::string& file) {
  const DecodedPicture p = DecodeJpeg(file, 1000, 1000);
  return Pixel(p, p.width / 2, p.height / 2);
}

// Print and photo tools write CMYK and YCCK pictures, mostly by Adobe's
// convention (an APP14 "Adobe" segment, ink values stored inverted): they
// show in the colours of the same picture saved as RGB.
TEST(JpegDecoderTest, CmykAndYcckPicturesShowInTheirColours) {
#ifdef _WIN32
  GTEST_SKIP() << "the pictures are made by ImageMagick, which runs on the Linux side";
#endif
  for (const char* colour : {"red", "lime", "navy", "gold", "gray60", "white", "black"}) {
    SCOPED_TRACE(colour);
    const std::string solid = std::string("-size 48x32 xc:") + colour + " -quality 95";
    const uint32_t rgb = Middle(Convert(solid));
    EXPECT_TRUE(Near(Middle(Convert(solid + " -colorspace CMYK")), rgb, 16));
  }
  // YCCK, Adobe's convention, from the codec itself: red is no cyan, full
  // magenta and yellow, no black, stored inverted.
  std::vector<uint8_t> inks(32 * 16 * 4);
  for (size_t i = 0; i < inks.size(); i += 4) inks[i] = 255, inks[i + 3] = 255;
  tjhandle encoder = tjInitCompress();
  unsigned char* ycck = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(
      tjCompress2(encoder, inks.data(), 32, 0, 16, TJPF_CMYK, &ycck, &size, TJSAMP_444, 95, 0), 0);
  const std::string file(reinterpret_cast<const char*>(ycck), size);
  tjFree(ycck);
  tjDestroy(encoder);
  EXPECT_TRUE(Near(Middle(file), 0xFF0000, 16)) << std::hex << Middle(file);

  // Without the Adobe segment the values are the inks themselves: the same
  // stored values then read as full cyan and black.
  std::string plain = Convert("-size 48x32 xc:red -colorspace CMYK");
  ASSERT_EQ(plain.substr(2, 2), "\xFF\xEE");  // convert writes the segment first
  plain.erase(2, 2 + ((uint8_t(plain[4]) << 8) | uint8_t(plain[5])));
  EXPECT_TRUE(Near(Middle(plain), 0x000000, 16)) << std::hex << Middle(plain);
}

TEST(JpegDecoderTest, DecodesUprightPixels) {
  const DecodedPicture p = DecodeJpeg(MakeJpeg(40, 20), 1000, 1000);
  ASSERT_EQ(p.width, 40);
  ASSERT_EQ(p.height, 20);
  EXPECT_TRUE(Reddish(Pixel(p, 5, 10)));
  EXPECT_TRUE(Bluish(Pixel(p, 35, 10)));
}

TEST(JpegDecoderTest, StartOfImageWithinTheFirstHundredBytes) {
  const std::string jpeg = MakeJpeg(16, 16);
  EXPECT_EQ(DecodeJpeg(std::string(97, 'x') + jpeg, 100, 100).width, 16);  // FF D8 FF at 97..99
  EXPECT_EQ(DecodeError(std::string(98, 'x') + jpeg), "The picture is not a JPEG file");
  EXPECT_EQ(DecodeError("GIF89a and more"), "The picture is not a JPEG file");
  EXPECT_EQ(DecodeError(""), "The picture is not a JPEG file");
}

TEST(JpegDecoderTest, DamagedPicturesRaiseOrShowWhatDecodes) {
  const std::string jpeg = MakeJpeg(64, 64);
  EXPECT_NE(DecodeError(jpeg.substr(0, 20)).find("Damaged JPEG picture"), std::string::npos);
  std::string scrambled = jpeg;
  for (size_t i = 4; i < 200 && i < scrambled.size(); ++i) scrambled[i] = char(i * 37);
  EXPECT_NE(DecodeError(scrambled), "(decoded)");
  // A file cut short in its scan data shows the part that decoded.
  const DecodedPicture cut = DecodeJpeg(jpeg.substr(0, jpeg.size() - 40), 100, 100);
  EXPECT_EQ(cut.width, 64);
}

TEST(JpegDecoderTest, HugePicturesDecodeReducedOrAreRefused) {
  // A 20000 x 20000 header over a small scan: decoded at 1/8, 2500 x 2500, covering 1920 x 1080.
  const std::string huge = WithClaimedSize(MakeJpeg(64, 64), 20000, 20000);
  const DecodedPicture p = DecodeJpeg(huge, 1920, 1080);
  EXPECT_EQ(p.width, 2500);
  EXPECT_EQ(p.height, 2500);
  // 60000 x 60000 stays above the pixel cap even at 1/8.
  EXPECT_NE(DecodeError(WithClaimedSize(MakeJpeg(64, 64), 60000, 60000), 1920).find("too large"),
            std::string::npos);
}

TEST(JpegDecoderTest, ReducesToTheSmallestScaleThatCoversTheBox) {
  // 1600 x 1200 into 400 x 400: fitted 400 x 300; 1/4 gives exactly 400 x 300.
  const DecodedPicture p = DecodeJpeg(MakeJpeg(1600, 1200), 400, 400);
  EXPECT_EQ(p.width, 400);
  EXPECT_EQ(p.height, 300);
  // Into 500 x 500 (fitted 500 x 375): 3/8 gives 600 x 450.
  EXPECT_EQ(DecodeJpeg(MakeJpeg(1600, 1200), 500, 500).width, 600);
}

TEST(JpegDecoderTest, FitKeepsTheAspectAndCentres) {
  struct Case {
    int w, h, bw, bh;
    FitRect fit;
  } cases[] = {
      {1600, 1200, 1920, 1080, {240, 0, 1440, 1080}},
      {1920, 1080, 1280, 1024, {0, 152, 1280, 720}},
      {100, 100, 1920, 1080, {420, 0, 1080, 1080}},  // small pictures grow to fit
      {20000, 1, 1920, 1080, {0, 539, 1920, 1}},     // never thinner than a pixel
      {0, 10, 100, 100, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitInto(c.w, c.h, c.bw, c.bh), c.fit) << c.w << "x" << c.h;
}

// An APP1 "Exif" segment holding one IFD entry: orientation.
std::string ExifSegment(int orientation, bool bigEndian) {
  std::string tiff =
      bigEndian ? std::string("MM\0*\0\0\0\x08", 8) : std::string("II*\0\x08\0\0\0", 8);
  auto u16 = [&](int v) {
    tiff += bigEndian ? std::string{char(v >> 8), char(v)} : std::string{char(v), char(v >> 8)};
  };
  u16(1);                                          // one entry
  u16(0x0112), u16(3);                             // orientation, SHORT
  u16(bigEndian ? 0 : 1), u16(bigEndian ? 1 : 0);  // count 1
  u16(orientation), u16(0);                        // value
  tiff += std::string(4, '\0');                    // no next IFD
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  const size_t length = body.size() + 2;
  return std::string("\xFF\xE1") + char(length >> 8) + char(length) + body;
}

std::string WithExif(const std::string& jpeg, const std::string& segment) {
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

TEST(JpegDecoderTest, ExifOrientationTurnsThePicture) {
  const std::string jpeg = MakeJpeg(40, 20);  // red left, blue right
  EXPECT_EQ(ExifOrientation(jpeg), 1);
  EXPECT_EQ(ExifOrientation(WithExif(jpeg, ExifSegment(6, false))), 6);
  EXPECT_EQ(ExifOrientation(WithExif(jpeg, ExifSegment(8, true))), 8);
  EXPECT_EQ(ExifOrientation(WithExif(jpeg, ExifSegment(9, true))), 1);  // out of range

  // 6: a quarter turn right; the left (red) half comes on top.
  const DecodedPicture right = DecodeJpeg(WithExif(jpeg, ExifSegment(6, false)), 1000, 1000);
  ASSERT_EQ(right.width, 20);
  ASSERT_EQ(right.height, 40);
  EXPECT_TRUE(Reddish(Pixel(right, 10, 5)));
  EXPECT_TRUE(Bluish(Pixel(right, 10, 35)));
  // 8: a quarter turn left; the red half goes to the bottom.
  const DecodedPicture left = DecodeJpeg(WithExif(jpeg, ExifSegment(8, true)), 1000, 1000);
  EXPECT_TRUE(Bluish(Pixel(left, 10, 5)));
  EXPECT_TRUE(Reddish(Pixel(left, 10, 35)));
  // 2: mirrored.
  const DecodedPicture mirrored = DecodeJpeg(WithExif(jpeg, ExifSegment(2, false)), 1000, 1000);
  EXPECT_TRUE(Bluish(Pixel(mirrored, 5, 10)));
}

TEST(JpegDecoderTest, EveryOrientationOnASmallGrid) {
  // 3 x 2 pixels numbered 0 1 2 / 3 4 5; the upright grids worked out by hand.
  const std::vector<uint8_t> expected[9] = {
      {},
      {0, 1, 2, 3, 4, 5},
      {2, 1, 0, 5, 4, 3},
      {5, 4, 3, 2, 1, 0},
      {3, 4, 5, 0, 1, 2},
      {0, 3, 1, 4, 2, 5},
      {3, 0, 4, 1, 5, 2},
      {5, 2, 4, 1, 3, 0},
      {2, 5, 1, 4, 0, 3},
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    std::vector<uint8_t> pixels;
    for (uint8_t i = 0; i < 6; ++i) pixels.insert(pixels.end(), {i, i, i, 255});
    int width = 3, height = 2;
    ApplyOrientation(orientation, pixels, width, height);
    EXPECT_EQ(width, orientation >= 5 ? 2 : 3) << orientation;
    std::vector<uint8_t> order;
    for (size_t i = 0; i < pixels.size(); i += 4) order.push_back(pixels[i]);
    EXPECT_EQ(order, expected[orientation]) << "orientation " << orientation;
  }
}

TEST(JpegDecoderTest, DamagedExifIsIgnored) {
  const std::string jpeg = MakeJpeg(16, 16);
  std::string segment = ExifSegment(6, false);
  segment[14] = '\x7F';  // the IFD offset points far past the segment
  EXPECT_EQ(ExifOrientation(WithExif(jpeg, segment)), 1);
  const std::string cut = WithExif(jpeg, ExifSegment(6, false)).substr(0, 20);
  EXPECT_EQ(ExifOrientation(cut), 1);
  std::string longSegment = ExifSegment(6, false);
  longSegment[2] = '\x7F';  // a segment length past the end of the file
  EXPECT_EQ(ExifOrientation(WithExif(jpeg, longSegment).substr(0, 60)), 1);
}

}  // namespace
}  // namespace quillo
