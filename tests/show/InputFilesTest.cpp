/*
 * Tests name ordering with NaturalLess, music recognition by content with DetectMusic, and
 * LoadPicture and LoadMusic on files in a temporary folder. Helpers build the inputs by hand or
 * with libpng and libjpeg-turbo: Ogg first pages, solid-colour PNGs, JPEGs in several colour
 * spaces, and headers of each format that claim a size. A JPEG that decodes whole must come back
 * byte for byte, while other formats are converted to JPEG based on their content rather than
 * their extension. Damaged, oversized or unsupported files must be refused with a one-line message
 * that starts with the path.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <vector>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/container/TestFiles.h"
#include "codecs/Checksums.h"
#include "show/DemoShow.h"
#include "show/InputFiles.h"
#include "show/NaturalOrder.h"

namespace quillo {
namespace {

using quillo::testing::TempDir;
using quillo::testing::WriteWholeFile;

TEST(NaturalOrderTest, NumbersByValueLettersWithoutCase) {
  // Each pair is checked both ways, so each asserts a strict order: digit runs compare by value,
  // letters compare without case, and a name that is a prefix of another comes first.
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
  // A name is not less than itself, as a strict ordering requires.
  EXPECT_FALSE(NaturalLess("same", "same"));
  // Digit runs longer than any integer still compare.
  EXPECT_TRUE(NaturalLess("a99999999999999999999999", "a100000000000000000000000"));
}

// First packets of Ogg files: Vorbis's identification header, Opus's, FLAC's (0x7F "FLAC").
const std::string kVorbisPacket("\x01vorbis\0\0\0\0\x01", 12);
const std::string kOpusPacket = "OpusHead\x01\x02";
const std::string kOggFlacPacket = "\x7F\x46LAC\x01";

// An Ogg file's first page holding one packet.
std::string OggPage(const std::string& packet) {
  // The 26-byte page header, zero except for its first six bytes, runs up to the segment count.
  std::string page = std::string("OggS\0\x02", 6) + std::string(20, '\0');  // to the segment count
  page += static_cast<char>(1);
  // One segment, whose lacing value is the packet's length; a packet longer than 254 bytes would
  // not fit this layout.
  page += static_cast<char>(packet.size());
  return page + packet;
}

TEST(InputFilesTest, MusicByContent) {
  const std::string wav = MakeToneWav(440, 10);
  // MP3 frame headers pass only for layer III with a valid bit rate and version. An Ogg file
  // passes only when its first packet is Vorbis, and RIFF only when it is WAVE.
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
      {OggPage(kVorbisPacket), MusicKind::Ogg},
      {OggPage(kOpusPacket), std::nullopt},
      {OggPage(kOggFlacPacket), std::nullopt},
      {std::string("OggS\0\x02", 6), std::nullopt},
      {"fLaC\0\0\0\x22", std::nullopt},
      {"RIFF\x24\0\0\0AVI LIST", std::nullopt},
      {"RIFF", std::nullopt},
      {"", std::nullopt},
  };
  // The failure message gives only the input's size, since the bytes are binary.
  for (const auto& c : cases) EXPECT_EQ(DetectMusic(c.bytes), c.kind) << c.bytes.size();
}

// A small picture of one colour in the layout a converter expects.
std::vector<unsigned char> SolidRgb(int width, int height, unsigned char r, unsigned char g,
                                    unsigned char b) {
  // Three bytes per pixel, row after row, so a 24x16 picture takes 1152 bytes.
  std::vector<unsigned char> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  return rgb;
}

std::string PngFile(const std::vector<unsigned char>& rgb, int width, int height) {
  // The simplified libpng API needs the struct zeroed and its version set before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // Called without a buffer, the function only reports the size needed; the second call writes
  // into a buffer of that size.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr));
  return bytes;
}

// The colour in the middle of a JPEG file's picture.
std::vector<int> CentreColour(const std::string& jpeg, int width, int height) {
  tjhandle decompressor = tjInitDecompress();
  // Decoded as packed RGB; a pitch of 0 means rows of width times three bytes.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  EXPECT_EQ(tjDecompress2(decompressor, reinterpret_cast<const unsigned char*>(jpeg.data()),
                          jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0),
            0);
  tjDestroy(decompressor);
  // The byte offset of the pixel at row height/2 and column width/2: for 24x16 this is (8*24+12)*3
  // = 612.
  const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
  return {rgb[centre], rgb[centre + 1], rgb[centre + 2]};
}

TEST(InputFilesTest, JpegAsItIsOtherPicturesConvertedByContent) {
  TempDir dir;
  const std::string jpeg = MakeDemoPicture(40, 30, 1);
  WriteWholeFile(dir / "photo.jpg", jpeg);
  EXPECT_EQ(LoadPicture(dir / "photo.jpg", clBlack), jpeg);
  // The JPEG is taken by its content, whatever its name.
  WriteWholeFile(dir / "photo.png", jpeg);
  EXPECT_EQ(LoadPicture(dir / "photo.png", clBlack), jpeg);

  constexpr int kWidth = 24, kHeight = 16;
  const std::vector<unsigned char> orange = SolidRgb(kWidth, kHeight, 240, 130, 20);
  WriteWholeFile(dir / "orange.png", PngFile(orange, kWidth, kHeight));
  // tjSaveImage picks BMP or PPM from the extension, giving two more files of the same colour.
  for (const char* name : {"orange.bmp", "orange.ppm"})
    ASSERT_EQ(tjSaveImage((dir / name).c_str(), const_cast<unsigned char*>(orange.data()), kWidth,
                          0, kHeight, TJPF_RGB, 0),
              0);
  // A PNG named like a JPEG is still converted.
  WriteWholeFile(dir / "orange-png.jpg", PngFile(orange, kWidth, kHeight));
  for (const char* name : {"orange.png", "orange.bmp", "orange.ppm", "orange-png.jpg"}) {
    const std::string converted = LoadPicture(dir / name, clBlack);
    // Each converted file must be a JPEG of the source's size. Its middle pixel must be within 6
    // of the source colour in every channel, which allows for lossy coding.
    const std::optional<PictureSize> size = JpegSize(converted);
    ASSERT_TRUE(size) << name;
    EXPECT_EQ(size->width, kWidth);
    EXPECT_EQ(size->height, kHeight);
    const std::vector<int> centre = CentreColour(converted, kWidth, kHeight);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], orange[i], 6) << name << " channel " << i;
  }
}

// A JPEG of one colour space, by the library: YCbCr from RGB, grey, or YCCK from CMYK.
std::string JpegOf(int pixelFormat, int subsampling) {
  constexpr int kWidth = 32, kHeight = 24;
  // tjPixelSize gives the bytes per pixel: 3 for RGB, 1 for grey, 4 for CMYK.
  std::vector<unsigned char> pixels(size_t{kWidth} * kHeight * tjPixelSize[pixelFormat]);
  // A repeating byte pattern rather than one colour, so the coded data has varied content.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  tjhandle compressor = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Quality 90 and no flags; the library allocates the output, which is copied and then freed with
  // tjFree.
  EXPECT_EQ(tjCompress2(compressor, pixels.data(), kWidth, 0, kHeight, pixelFormat, &jpeg, &size,
                        subsampling, 90, 0),
            0);
  std::string bytes(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(compressor);
  return bytes;
}

// The file's message when LoadPicture refuses it; "taken" when it does not.
std::string Refusal(const std::string& path) {
  try {
    LoadPicture(path, clBlack);
    return "taken";
  } catch (const Exception& e) {
    return e.Message();
  }
}

TEST(InputFilesTest, JpegKeptByteForByteOnlyWhenItDecodesWhole) {
  TempDir dir;
  const std::string colour = JpegOf(TJPF_RGB, TJSAMP_420), grey = JpegOf(TJPF_GRAY, TJSAMP_GRAY),
                    inks = JpegOf(TJPF_CMYK, TJSAMP_444);
  for (const std::string& jpeg : {colour, grey, inks}) {
    WriteWholeFile(dir / "kept.jpg", jpeg);
    EXPECT_EQ(LoadPicture(dir / "kept.jpg", clBlack), jpeg);
  }
  // Trailing bytes after the end of the picture (some cameras add them) are kept too.
  WriteWholeFile(dir / "trailer.jpg", colour + "trailer");
  EXPECT_EQ(LoadPicture(dir / "trailer.jpg", clBlack), colour + "trailer");

  // The last two bytes are the end-of-image marker: cut before it, the coded data ends early.
  const std::string damagedData = [&] {
    std::string bytes = colour;
    // Every byte from 20 past the start-of-scan marker up to the end-of-image marker becomes 0xFF.
    // This leaves the headers and the end marker intact but the coded data unreadable.
    const size_t scan = bytes.find("\xFF\xDA");
    for (size_t i = scan + 20; i < bytes.size() - 2; ++i) bytes[i] = '\xFF';
    return bytes;
  }();
  // Each message must start with the path and the damage wording and must contain the library's
  // reason. For the header-only file the reason is empty, so any text passes.
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } refused[] = {
      {"half.jpg", colour.substr(0, colour.size() / 2), "Premature end of JPEG file"},
      {"half-inks.jpg", inks.substr(0, inks.size() / 2), "Premature end of JPEG file"},
      {"no-end.jpg", colour.substr(0, colour.size() - 2), "Premature end of JPEG file"},
      {"header-only.jpg", colour.substr(0, colour.find("\xFF\xDA")), ""},
      {"damaged.jpg", damagedData, "Corrupt JPEG data"},
  };
  for (const auto& r : refused) {
    WriteWholeFile(dir / r.name, r.bytes);
    const std::string message = Refusal(dir / r.name);
    EXPECT_TRUE(message.starts_with(dir / r.name + ": damaged JPEG picture (")) << message;
    EXPECT_NE(message.find(r.reason), std::string::npos) << message;
  }
}

// Each format's header claiming a size, the file holding nothing more.
std::string JpegClaiming(int width, int height) {
  std::string bytes = JpegOf(TJPF_RGB, TJSAMP_420);
  const size_t frame = bytes.find("\xFF\xC0");  // start of frame: length, precision, height, width
  // After the marker come a two-byte length and a one-byte precision, so height sits at offsets
  // 5–6 and width at 7–8, each big-endian.
  bytes[frame + 5] = static_cast<char>(height >> 8), bytes[frame + 6] = static_cast<char>(height);
  bytes[frame + 7] = static_cast<char>(width >> 8), bytes[frame + 8] = static_cast<char>(width);
  return bytes;
}
std::string BigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::string PngClaiming(uint32_t width, uint32_t height) {
  // Chunks: length (big-endian), type, data, CRC-32 of type and data. IHDR
  // holds width, height, depth 8, colour type 2 and three zeros; the reader
  // stops before the data of the first IDAT, left empty.
  auto chunk = [](const std::string& typeAndData) {
    // The CRC covers the type and data, while the length counts only the data: the size less the
    // four type bytes.
    const uint32_t crc = Crc32(typeAndData.data(), typeAndData.size());
    return BigEndian32(static_cast<uint32_t>(typeAndData.size() - 4)) + typeAndData +
           BigEndian32(crc);
  };
  // The eight-byte PNG signature, then IHDR and an empty IDAT.
  return "\x89PNG\r\n\x1A\n" +
         chunk("IHDR" + BigEndian32(width) + BigEndian32(height) +
               std::string("\x08\x02\0\0\0", 5)) +
         chunk("IDAT");
}
std::string GifClaiming(uint16_t width, uint16_t height) {
  // Logical screen of that size without a colour table, then an image
  // descriptor (',', left, top, width, height, flags) of the same size.
  std::string gif = "GIF89a";
  AppendLE<uint16_t>(gif, width);
  AppendLE<uint16_t>(gif, height);
  // Three zero bytes for flags, background and aspect, then the ',' separator and a zero left and
  // top.
  gif += std::string("\0\0\0,\0\0\0\0", 8);
  AppendLE<uint16_t>(gif, width);
  AppendLE<uint16_t>(gif, height);
  // A zero flags byte, then 2 as the LZW minimum code size; the file ends there.
  return gif + std::string("\0\x02", 2);
}
std::string BmpClaiming(int32_t width, int32_t height) {
  std::string bmp = "BM";
  // File size, reserved, where the pixels start, header size.
  for (uint32_t v : {54u, 0u, 54u, 40u}) AppendLE<uint32_t>(bmp, v);
  // A negative height means rows stored top down, and the refusal must report its magnitude.
  AppendLE<int32_t>(bmp, width);
  AppendLE<int32_t>(bmp, height);
  // One plane and 24 bits per pixel; the 24 zero bytes complete the 40-byte info header.
  AppendLE<uint16_t>(bmp, 1);
  AppendLE<uint16_t>(bmp, 24);
  return bmp + std::string(24, '\0');
}

TEST(InputFilesTest, PicturesOverTheLimitRefusedFromTheirHeader) {
  TempDir dir;
  // The megapixels are rounded up to one decimal: 8001x8000 is 64,008,000 pixels and reads 64.1,
  // not 64.0. A whole number such as 96 has no decimal.
  const struct {
    const char* name;
    std::string bytes;
    const char* size;
  } cases[] = {
      {"big.jpg", JpegClaiming(12000, 8000), "12000x8000 pixels (96 MP)"},
      {"big.png", PngClaiming(8001, 8000), "8001x8000 pixels (64.1 MP)"},
      {"big.gif", GifClaiming(12000, 8000), "12000x8000 pixels (96 MP)"},
      {"big.bmp", BmpClaiming(12000, -8000), "12000x8000 pixels (96 MP)"},
      {"big.ppm", "P6 65535 65535 255\n", "65535x65535 pixels (4294.9 MP)"},
  };
  for (const auto& c : cases) {
    WriteWholeFile(dir / c.name, c.bytes);
    EXPECT_EQ(Refusal(dir / c.name),
              dir / c.name + ": the picture is " + c.size + "; at most 64 MP are packed");
  }
}

TEST(InputFilesTest, RefusalsNameTheFile) {
  TempDir dir;
  // Each message must start with the path and the listed text, and stay on one line.
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"text.jpg", "just some text",
       ": not a picture (JPEG, PNG, BMP, GIF, TIFF, WebP, PPM or PGM)"},
      {"cut.jpg", "\xFF\xD8\xFF\xE0 nothing more", ": damaged JPEG picture ("},
      {"cut.png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", ": damaged PNG picture ("},
      {"cut.bmp", "BM\x10\0\0\0", ": damaged BMP picture (the file ends inside its header)"},
      {"cut.ppm", "P6\n4 4\n255\n\x01\x02", ": damaged PPM picture (the samples end after"},
      {"cut.gif", "GIF89a\x01\0\x01\0", ": damaged GIF picture ("},
      {"cut.tif", std::string("II*\0\x08\0\0\0\x01\0", 10), ": cannot read the TIFF picture ("},
      {"cut.webp", std::string("RIFF\x20\0\0\0WEBPVP8 \x14\0\0\0", 20), ": damaged WebP picture ("},
      {"phone.heic",
       std::string("\0\0\0\x18"
                   "ftypheic\0\0\0\0",
                   16),
       ": HEIC and AVIF pictures are not packed; convert the picture to JPEG"},
  };
  for (const auto& c : cases) {
    WriteWholeFile(dir / c.name, c.bytes);
    const std::string message = Refusal(dir / c.name);
    EXPECT_TRUE(message.starts_with(dir / c.name + c.message)) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
  // A file that does not exist gets its own message.
  EXPECT_EQ(Refusal(dir / "missing.jpg"), dir / "missing.jpg" + ": cannot read the file");

  // Music of a recognized but unplayable kind is refused with its kind named and a conversion
  // suggested; anything else is refused as not MP3, WAV or OGG Vorbis.
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } music[] = {
      {"song.mp3", "not music at all", ": not an MP3, WAV or OGG Vorbis file"},
      {"song.flac", std::string("fLaC\0\0\0\x22", 8),
       ": FLAC music is not played by the show's player; convert it to OGG Vorbis or MP3"},
      {"song.oga", OggPage(kOggFlacPacket),
       ": FLAC music is not played by the show's player; convert it to OGG Vorbis or MP3"},
      {"song.opus", OggPage(kOpusPacket),
       ": Opus music is not played by the show's player; convert it to OGG Vorbis or MP3"},
      {"song.m4a",
       std::string("\0\0\0\x20"
                   "ftypM4A \0\0\0\0",
                   16),
       ": AAC or M4A music is not played by the show's player; convert it to OGG Vorbis or MP3"},
  };
  for (const auto& m : music) {
    WriteWholeFile(dir / m.name, m.bytes);
    try {
      LoadMusic(dir / m.name);
      ADD_FAILURE() << m.name << " was taken";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), dir / m.name + m.message);
    }
  }
  // An Ogg file whose first packet is Vorbis comes back unchanged, though it holds nothing past
  // that packet.
  const std::string ogg = OggPage(kVorbisPacket);
  WriteWholeFile(dir / "song.ogg", ogg);
  EXPECT_EQ(LoadMusic(dir / "song.ogg"), ogg);
}

}  // namespace
}  // namespace quillo
