#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <vector>

#include "base/Exception.h"
#include "brisa/container/TestFiles.h"
#include "show/DemoShow.h"
#include "show/InputFiles.h"
#include "show/NaturalOrder.h"

namespace quillo {
namespace {

using quillo::testing::TempDir;
using quillo::testing::WriteWholeFile;

TEST(NaturalOrderTest, NumbersByValueLettersWithoutCase) {
  const std::vector<std::pair<std::string, std::string>> ordered =
      {
          {"img2.jpg", "img10.jpg"}, {"img9", "img10"},   {"IMG1.jpg", "img2.jpg"},
          {"a.jpg", "B.jpg"},        {"x10y2", "x10y10"}, {"img", "img1"},
          {"img02", "img2"},  // equal numbers: byte order decides
          {"img2", "img2a"},         {"99", "100"},       {"photo 7", "photo 12"},
      };
  for (const auto& [before, after] : ordered) {
    EXPECT_TRUE(NaturalLess(before, after)) << before << " < " << after;
    EXPECT_FALSE(NaturalLess(after, before)) << after << " < " << before;
  }
  EXPECT_FALSE(NaturalLess("same", "same"));
  // Digit runs longer than any integer still compare.
  EXPECT_TRUE(NaturalLess("a99999999999999999999999", "a100000000000000000000000"));
}

TEST(InputFilesTest, MusicByContent) {
  const std::string wav = MakeToneWav(440, 10);
  const struct {
    std::string bytes;
    std::optional<MusicKind> kind;
  } cases[] = {
      {wav, MusicKind::Wav},
      {std::string("ID3\x04\0\0\0\0\0\0", 10), MusicKind::Mp3},
      {std::string("\xFF\xFB\x90\x64", 4), MusicKind::Mp3},  // MPEG-1 layer III, 128 kbit/s
      {std::string("\xFF\xF3\x48\xC4", 4), MusicKind::Mp3},  // MPEG-2 layer III
      {std::string("\xFF\xFD\x90\x64", 4), std::nullopt},    // layer II
      {std::string("\xFF\xFB\xF0\x64", 4), std::nullopt},    // bad bit rate
      {std::string("\xFF\xEB\x90\x64", 4), std::nullopt},    // reserved version
      {"OggS\0\x02", std::nullopt},
      {"RIFF\x24\0\0\0AVI LIST", std::nullopt},
      {"RIFF", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectMusic(c.bytes), c.kind) << c.bytes.size();
}

// A small picture of one colour in the layout a converter expects.
std::vector<unsigned char> SolidRgb(int width, int height, unsigned char r, unsigned char g,
                                    unsigned char b) {
  std::vector<unsigned char> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  return rgb;
}

std::string PngFile(const std::vector<unsigned char>& rgb, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr));
  return bytes;
}

// The colour in the middle of a JPEG file's picture.
std::vector<int> CentreColour(const std::string& jpeg, int width, int height) {
  tjhandle decompressor = tjInitDecompress();
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  EXPECT_EQ(tjDecompress2(decompressor, reinterpret_cast<const unsigned char*>(jpeg.data()),
                          jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0),
            0);
  tjDestroy(decompressor);
  const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
  return {rgb[centre], rgb[centre + 1], rgb[centre + 2]};
}

TEST(InputFilesTest, JpegAsItIsOtherPicturesConvertedByContent) {
  TempDir dir;
  const std::string jpeg = MakeDemoPicture(40, 30, 1);
  WriteWholeFile(dir / "photo.jpg", jpeg);
  EXPECT_EQ(LoadPicture(dir / "photo.jpg"), jpeg);
  // The JPEG is taken by its content, whatever its name.
  WriteWholeFile(dir / "photo.png", jpeg);
  EXPECT_EQ(LoadPicture(dir / "photo.png"), jpeg);

  constexpr int kWidth = 24, kHeight = 16;
  const std::vector<unsigned char> orange = SolidRgb(kWidth, kHeight, 240, 130, 20);
  WriteWholeFile(dir / "orange.png", PngFile(orange, kWidth, kHeight));
  for (const char* name : {"orange.bmp", "orange.ppm"})
    ASSERT_EQ(tjSaveImage((dir / name).c_str(), const_cast<unsigned char*>(orange.data()), kWidth,
                          0, kHeight, TJPF_RGB, 0),
              0);
  // A PNG named like a JPEG is still converted.
  WriteWholeFile(dir / "orange-png.jpg", PngFile(orange, kWidth, kHeight));
  for (const char* name : {"orange.png", "orange.bmp", "orange.ppm", "orange-png.jpg"}) {
    const std::string converted = LoadPicture(dir / name);
    const std::optional<PictureSize> size = JpegSize(converted);
    ASSERT_TRUE(size) << name;
    EXPECT_EQ(size->width, kWidth);
    EXPECT_EQ(size->height, kHeight);
    const std::vector<int> centre = CentreColour(converted, kWidth, kHeight);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], orange[i], 6) << name << " channel " << i;
  }
}

TEST(InputFilesTest, RefusalsNameTheFile) {
  TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"text.jpg", "just some text", ": not a picture (JPEG, PNG, BMP or PPM)"},
      {"cut.jpg", "\xFF\xD8\xFF\xE0 nothing more", ": damaged JPEG picture"},
      {"cut.png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", ": damaged PNG picture"},
      {"cut.bmp", "BM\x10\0\0\0", ": damaged BMP picture"},
      {"cut.ppm", "P6\n4 4\n255\n\x01\x02", ": damaged PPM picture"},
      {"anim.gif", "GIF89a\x01\0\x01\0", ": not a picture (JPEG, PNG, BMP or PPM)"},
  };
  for (const auto& c : cases) {
    WriteWholeFile(dir / c.name, c.bytes);
    try {
      LoadPicture(dir / c.name);
      ADD_FAILURE() << c.name << " was taken";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().starts_with(dir / c.name)) << e.Message();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.name << ": " << e.Message();
    }
  }
  WriteWholeFile(dir / "song.mp3", "not music at all");
  EXPECT_THROW(
      {
        try {
          LoadMusic(dir / "song.mp3");
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), (dir / "song.mp3") + ": not an MP3 or WAV file");
          throw;
        }
      },
      Exception);
  EXPECT_THROW(LoadPicture(dir / "missing.jpg"), Exception);
}

}  // namespace
}  // namespace quillo
