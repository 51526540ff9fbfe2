/*
 * Checks the picture decoders against pictures whose pixels are known in advance. BMP files are
 * laid out byte by byte from a Bmp description by BmpFile, PNG and GIF files are written through
 * libpng's simplified API and giflib, and PPM and PGM files are spelt out as strings. Each
 * decoder's RgbPicture is compared pixel by pixel with ExpectPixels, which takes a 3x2 picture
 * with the top row first. Pixels with alpha are expected already laid over kBackground, the colour
 * passed to DecodeBmp, DecodePng and DecodeGif. Damaged files must throw Exception with an exact
 * message, and shortened copies of good files must throw rather than read past their end.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "show/PictureDecoders.h"

namespace quillo {
namespace {

// kDusk gives each channel a different value, so a decoder that swaps red and blue or drops a
// channel shows up in the pixel checks.
constexpr RgbColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0}, kDusk{10, 20, 30};
// The slide's background, $00BBGGRR as stored.
constexpr TColor kBackgroundColor = 0x00804020;
// The same colour split from kBackgroundColor: with $00BBGGRR = 0x00804020, RR is 0x20, GG is 0x40
// and BB is 0x80.
constexpr RgbColor kBackground{0x20, 0x40, 0x80};
// Red at alpha 128 over the background: 255*128/255 + 32*127/255 = 143.9,
// 64*127/255 = 31.9, 128*127/255 = 63.8.
constexpr RgbColor kHalfRed{144, 32, 64};

// ResolveColor turns a stored TColor into RGB. CheckPictureSize refuses pictures above 64 million
// pixels, with a message that gives both sizes and the megapixel count.
TEST(RgbPictureTest, BackgroundAndSizeLimit) {
  EXPECT_EQ(ResolveColor(kBackgroundColor), kBackground);
  // A system colour is laid under a picture as the player draws it (window colour: white).
  EXPECT_EQ(ResolveColor(static_cast<TColor>(0xFF000005u)), (RgbColor{255, 255, 255}));
  // The limit is on the product and is inclusive. 8000x8000 and 64000000x1 are both exactly
  // 64,000,000 pixels and pass, while 8001x8000 is 64,008,000 pixels, shown rounded as 64.1 MP.
  const struct {
    int64_t width, height;
    const char* message;  // none: packed
  } cases[] = {
      {8000, 8000, nullptr},
      {64'000'000, 1, nullptr},
      {12000, 8000, "the picture is 12000x8000 pixels (96 MP); at most 64 MP are packed"},
      {8001, 8000, "the picture is 8001x8000 pixels (64.1 MP); at most 64 MP are packed"},
      {100000, 100000, "the picture is 100000x100000 pixels (10000 MP); at most 64 MP are packed"},
  };
  // A case with no message must return, and any throw must carry the case's message. For a
  // packable case the message is compared with the empty string, so an unexpected throw fails as a
  // mismatch.
  for (const auto& c : cases) {
    try {
      CheckPictureSize(c.width, c.height);
      EXPECT_EQ(c.message, nullptr) << c.width << "x" << c.height << " was packed";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message ? c.message : "");
    }
  }
  // Two 32-bit sizes whose product overflows 64 bits.
  EXPECT_THROW(CheckPictureSize(4294967295, 4294967295), Exception);
}

// Expects every pixel of a 3x2 picture, the top row first.
void ExpectPixels(const RgbPicture& picture, const std::array<RgbColor, 6>& want,
                  const char* name) {
  // ASSERT_EQ returns from ExpectPixels on a wrong size, so At is never asked for a pixel the
  // picture does not have.
  ASSERT_EQ(picture.Width(), 3) << name;
  ASSERT_EQ(picture.Height(), 2) << name;
  for (int i = 0; i < 6; ++i) {
    // Index i runs across each row: i = 4 is x = 1, y = 1, the middle pixel of the bottom row.
    const RgbColor got = picture.At(i % 3, i / 3);
    // Channels are printed through int so the message shows numbers.
    EXPECT_EQ(got, want[i]) << name << " pixel " << i % 3 << "," << i / 3 << ": " << int{got.r}
                            << " " << int{got.g} << " " << int{got.b};
  }
}

// --- BMP

std::string Le16(uint16_t v) {
  // Le16 and Le32 give a value's bytes low byte first, as BMP stores its fields: 0x0102 becomes 02
  // 01.
  std::string s;
  AppendLE<uint16_t>(s, v);
  return s;
}
std::string Le32(uint32_t v) {
  std::string s;
  AppendLE<uint32_t>(s, v);
  return s;
}
// BMP stores a colour blue first, both for 24-bit pixels and for the 3-byte palette entries of an
// OS/2 1.x header.
std::string Bgr(RgbColor c) {
  return {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
}
// The 4-byte palette entry of the larger headers: blue, green, red and a zero byte.
std::string Bgr0(RgbColor c) {
  return Bgr(c) + '\0';
}

// The fields of a BMP file; the file is laid out by BmpFile.
struct Bmp {
  // 12 selects the OS/2 1.x header with 16-bit sizes; any other value gets the 40-byte layout, cut
  // or zero-padded to this size.
  uint32_t headerSize = 40;
  // The default 3x2 is the size ExpectPixels wants; a negative height marks rows stored top-down.
  int32_t width = 3, height = 2;
  uint16_t bits = 24;
  // The codes these tests use: 0 none, 1 RLE8, 2 RLE4, 3 bit fields (OS/2 Huffman coding with the
  // 64-byte header), 4 a JPEG inside, 5 a PNG inside, 6 bit fields with alpha.
  uint32_t compression = 0;
  // With a header shorter than 40 bytes, BmpFile writes the masks nowhere.
  std::vector<uint32_t> masks{};  // in the header from 52 bytes on, else after it
  std::string palette{};          // entries as stored
  // Written apart from palette, so the two can disagree, as in the refused file that claims 200
  // colours but holds 6.
  uint32_t colours = 0;           // the header's palette size
  // Its size also fills the header's image-size field, and the file size counts it.
  std::string pixels{};
  std::optional<uint32_t> pixelsAt{};  // else right after the palette
};

// The file header is "BM", the file size, four zero bytes and the offset of the pixels, 14 bytes
// in all. Then come the info header, the masks (40-byte header only), the palette and the pixels.
// For the default 24-bit Bmp with kRows24, the pixels start at 14 + 40 = 54 and the file is 54 +
// 24 = 78 bytes.
std::string BmpFile(const Bmp& b) {
  std::string info = Le32(b.headerSize);
  // 4 + 2 + 2 + 2 + 2 = 12 bytes: size, width, height, one plane and bits a pixel.
  if (b.headerSize == 12) {
    info += Le16(static_cast<uint16_t>(b.width)) + Le16(static_cast<uint16_t>(b.height)) + Le16(1) +
            Le16(b.bits);
  } else {
    // The 40-byte fields are size, width, height, planes, bits, compression, image size, two
    // resolutions, palette size and a zero count of important colours. A negative height goes in
    // as its two's complement.
    info += Le32(static_cast<uint32_t>(b.width)) + Le32(static_cast<uint32_t>(b.height)) + Le16(1) +
            Le16(b.bits) + Le32(b.compression) + Le32(static_cast<uint32_t>(b.pixels.size())) +
            Le32(2835) + Le32(2835) + Le32(b.colours) + Le32(0);
  }
  std::string masks;
  for (uint32_t m : b.masks) masks += Le32(m);
  // Above 40 bytes the masks sit at offset 40 inside the header: 52 bytes hold three masks, 56
  // hold four.
  if (b.headerSize > 40) info += masks;
  // Cutting keeps the leading fields: a 16-byte header holds size, width, height, planes and bits
  // (4+4+4+2+2). A 108- or 124-byte header is zero-padded past the masks.
  info.resize(b.headerSize, '\0');
  // A 40-byte header puts its masks right after itself, ahead of the palette.
  const std::string after = (b.headerSize == 40 ? masks : "") + b.palette;
  // 14 is the size of the file header.
  const auto pixelsAt = static_cast<uint32_t>(14 + info.size() + after.size());
  // The offset field takes Bmp::pixelsAt when set, else the computed position.
  return "BM" + Le32(pixelsAt + static_cast<uint32_t>(b.pixels.size())) + Le32(0) +
         Le32(b.pixelsAt.value_or(pixelsAt)) + info + after + b.pixels;
}

// Six colours as a palette of 4-byte entries: red, green, blue, white, black, dusk.
const std::string kPalette6 =
    Bgr0(kRed) + Bgr0(kGreen) + Bgr0(kBlue) + Bgr0(kWhite) + Bgr0(kBlack) + Bgr0(kDusk);
// 24-bit rows, bottom-up and padded to 12 bytes: white black dusk, red green blue.
const std::string kRows24 = Bgr(kWhite) + Bgr(kBlack) + Bgr(kDusk) + std::string(3, '\0') +
                            Bgr(kRed) + Bgr(kGreen) + Bgr(kBlue) + std::string(3, '\0');
// The decoded order, top row first. kRows24 and the indexed cases store the bottom row (white,
// black, dusk) first.
const std::array<RgbColor, 6> kSix = {kRed, kGreen, kBlue, kWhite, kBlack, kDusk};

// 32-bit pixels of masks R 0xFF0000, G 0xFF00, B 0xFF, A 0xFF000000.
std::string Argb(RgbColor c, uint8_t alpha) {
  // In memory the bytes are B, G, R, A. Read as a little-endian 32-bit value, this puts alpha
  // under 0xFF000000 and red under 0xFF0000.
  return Bgr(c) + static_cast<char>(alpha);
}
// Half-transparent red, wholly transparent green, the rest opaque.
const std::string kAlphaBottom = Argb(kWhite, 255) + Argb(kBlack, 255) + Argb(kDusk, 255);
const std::string kAlphaTop = Argb(kRed, 128) + Argb(kGreen, 0) + Argb(kBlue, 255);
// The half-transparent red becomes kHalfRed, and the wholly transparent green becomes exactly the
// background.
const std::array<RgbColor, 6> kAlphaWant = {kHalfRed, kBackground, kBlue, kWhite, kBlack, kDusk};
// In the order BmpFile writes them: red, green, blue, alpha.
const std::vector<uint32_t> kArgbMasks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// Covers every BMP header size from 12 to 124 bytes, with depths 1, 4, 8, 16, 24 and 32, plain,
// run-length and bit-field coded. Each case decodes to the same six colours or to a stated
// variant.
TEST(BmpDecoderTest, EveryHeaderVersionAndDepth) {
  // 5-bit values 1, 2, 3 scale to 8, 16, 25 (255/31 each, rounded); 6-bit 2 to 8.
  constexpr RgbColor kDusk555{8, 16, 25}, kDusk565{8, 8, 25};
  // 4-bit channels scale by 17.
  constexpr RgbColor kDusk4444{17, 34, 51};
  // At 1 bit a pixel the high bit is the leftmost pixel, and rows are padded to 4 bytes. 0x20 =
  // 00100000 gives indexes 0, 0, 1 (dusk, dusk, white) for the bottom row, and 0xBF = 10111111
  // gives 1, 0, 1 for the top. At 4 bits, 0x34 0x50 is indexes 3, 4, 5 (white, black, dusk) and
  // 0x01 0x20 is 0, 1, 2. The 4444 case reads r1 g2 b3 from 0xF123 and takes 0x00F0, whose alpha
  // is 0, as the background.
  const struct {
    const char* name;
    // RLE8 trace: 02 03 is two pixels of index 3 (white), 01 05 is one dusk, and 00 00 ends the
    // row. 00 03 is an absolute run of 00 01 02 with one pad byte to keep it even, and 00 01 ends
    // the picture. RLE4 trace: 03 34 is three pixels alternating 3 and 4 (white, black, white). On
    // the top row, 01 00 is one red, 00 02 01 00 moves one pixel right without drawing (leaving
    // the background), and 01 20 is one blue.
    Bmp bmp;
    // When a 32-bit picture has an alpha mask but every alpha byte is 0, as in the 108-byte case,
    // the pixels are expected opaque. The BGRX case at 32 bits with compression 0 ignores its
    // fourth byte entirely. With height -2 the first stored row is the top one, so kRows24 reads
    // white, black, dusk on top.
    std::array<RgbColor, 6> want;
  } cases[] = {
      {"OS/2 1.x, 1 bit",
       {.headerSize = 12,
        .bits = 1,
        .palette = Bgr(kDusk) + Bgr(kWhite),
        // bottom 0 0 1, top 1 0 1; the bits past the row are not pixels
        .pixels = std::string("\x20\0\0\0\xBF\0\0\0", 8)},
       {kWhite, kDusk, kWhite, kDusk, kDusk, kWhite}},
      {"OS/2 1.x, 24 bits", {.headerSize = 12, .pixels = kRows24}, kSix},
      {"OS/2 2.x cut to 16 bytes, 24 bits", {.headerSize = 16, .pixels = kRows24}, kSix},
      {"OS/2 2.x, 4 bits",
       {.headerSize = 64,
        .bits = 4,
        .palette = kPalette6,
        .colours = 6,
        .pixels = std::string("\x34\x50\0\0\x01\x20\0\0", 8)},
       kSix},
      {"Windows 3, 8 bits",
       {.bits = 8,
        .palette = kPalette6,
        .colours = 6,
        .pixels = std::string("\x03\x04\x05\0\x00\x01\x02\0", 8)},
       kSix},
      {"Windows 3, 24 bits", {.pixels = kRows24}, kSix},
      {"Windows 3, 16 bits 5-5-5 (the top bit is not used)",
       {.bits = 16,
        .pixels = Le16(0xFFFF) + Le16(0) + Le16(1 << 10 | 2 << 5 | 3) + Le16(0) + Le16(0x7C00) +
                  Le16(0x03E0) + Le16(0x001F) + Le16(0)},
       {kRed, kGreen, kBlue, kWhite, kBlack, kDusk555}},
      {"Windows 3, 16 bits in bit fields 5-6-5",
       {.bits = 16,
        .compression = 3,
        .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = Le16(0xFFFF) + Le16(0) + Le16(1 << 11 | 2 << 5 | 3) + Le16(0) + Le16(0xF800) +
                  Le16(0x07E0) + Le16(0x001F) + Le16(0)},
       {kRed, kGreen, kBlue, kWhite, kBlack, kDusk565}},
      {"Windows 3, 16 bits in alpha bit fields 4-4-4-4",
       {.bits = 16,
        .compression = 6,
        .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
        .pixels = Le16(0xFFFF) + Le16(0xF000) + Le16(0xF123) + Le16(0) + Le16(0xFF00) +
                  Le16(0x00F0) + Le16(0xF00F) + Le16(0)},
       {kRed, kBackground, kBlue, kWhite, kBlack, kDusk4444}},
      {"Windows 3, 32 bits BGRX (X is not alpha)",
       {.bits = 32,
        .pixels = Argb(kWhite, 0) + Argb(kBlack, 0x55) + Argb(kDusk, 0) + Argb(kRed, 1) +
                  Argb(kGreen, 0) + Argb(kBlue, 0)},
       kSix},
      {"Windows 3, RLE8: runs, an absolute run",
       {.bits = 8,
        .compression = 1,
        .palette = kPalette6,
        .colours = 6,
        .pixels = std::string("\x02\x03\x01\x05\0\0"
                              "\0\x03\x00\x01\x02\0"
                              "\0\x01",
                              14)},
       {kRed, kGreen, kBlue, kWhite, kWhite, kDusk}},
      {"Windows 3, RLE4: a run of two colours, a move right leaving the background",
       {.bits = 4,
        .compression = 2,
        .palette = kPalette6,
        .colours = 6,
        .pixels = std::string("\x03\x34\0\0"
                              "\x01\x00\0\x02\x01\x00\x01\x20"
                              "\0\x01",
                              14)},
       {kRed, kBackground, kBlue, kWhite, kBlack, kWhite}},
      {"Windows 52, 32 bits RGBX in bit fields",
       {.headerSize = 52,
        .bits = 32,
        .compression = 3,
        .masks = {0xFF, 0xFF00, 0xFF0000},
        .pixels = std::string("\xFF\xFF\xFF\0"
                              "\0\0\0\0"
                              "\x0A\x14\x1E\0"
                              "\xFF\0\0\0"
                              "\0\xFF\0\0"
                              "\0\0\xFF\0",
                              24)},
       kSix},
      {"Windows 56, 32 bits with alpha",
       {.headerSize = 56,
        .bits = 32,
        .compression = 3,
        .masks = kArgbMasks,
        .pixels = kAlphaBottom + kAlphaTop},
       kAlphaWant},
      {"Windows 108, 32 bits with an alpha mask but no alpha",
       {.headerSize = 108,
        .bits = 32,
        .compression = 3,
        .masks = kArgbMasks,
        .pixels = Argb(kWhite, 0) + Argb(kBlack, 0) + Argb(kDusk, 0) + Argb(kRed, 0) +
                  Argb(kGreen, 0) + Argb(kBlue, 0)},
       kSix},
      {"Windows 124, 24 bits top-down",
       {.headerSize = 124, .height = -2, .pixels = kRows24},
       {kWhite, kBlack, kDusk, kRed, kGreen, kBlue}},
      {"Windows 124, 32 bits with alpha top-down",
       {.headerSize = 124,
        .height = -2,
        .bits = 32,
        .compression = 3,
        .masks = kArgbMasks,
        .pixels = kAlphaTop + kAlphaBottom},
       kAlphaWant},
  };
  for (const auto& c : cases) {
    try {
      // A throw becomes a failure naming the case, so the remaining cases still run.
      ExpectPixels(DecodeBmp(BmpFile(c.bmp), kBackground), c.want, c.name);
    } catch (const Exception& e) {
      ADD_FAILURE() << c.name << ": " << e.Message();
    }
  }
}

TEST(BmpDecoderTest, DamagedOrLyingFilesAreRefused) {
  // The default 78-byte file: a 14-byte file header, a 40-byte info header and 24 bytes of pixels.
  const std::string good = BmpFile({.pixels = kRows24});
  // Three pixels of index 1, an end of row, then three of index 2. Both rows are filled, but no
  // end-of-picture code follows, and the decoder refuses it.
  const std::string rle =
      BmpFile({.bits = 8,
               .compression = 1,
               .palette = kPalette6,
               .colours = 6,
               .pixels = std::string("\x03\x01\0\0\x03\x02", 6)});  // no end of the picture
  // Overwrites the 4-byte field at an offset: 10 is the pixel offset, 14 the header size, 18 the
  // width and 22 the height.
  auto with = [](std::string file, size_t at, uint32_t value) {
    return file.replace(at, 4, Le32(value));
  };
  // For the cut file, 78 - 5 = 73 bytes leave 73 - 54 = 19 bytes of pixels. The first row takes 12
  // and the last needs 9, so 21 are needed in all. The huge size is caught by the size check
  // before any pixels are needed.
  const struct {
    const char* name;
    std::string file;
    std::string message;
  } cases[] = {
      {"cut in its header", good.substr(0, 30),
       "damaged BMP picture (the file ends inside its header)"},
      {"header of 200 bytes", with(good, 14, 200), "damaged BMP picture (unknown header size 200)"},
      {"header of 13 bytes", with(good, 14, 13), "damaged BMP picture (unknown header size 13)"},
      {"pixels past the end", with(good, 10, static_cast<uint32_t>(good.size() + 1)),
       "damaged BMP picture (the pixels start past the end of the file)"},
      {"pixels inside the header", with(good, 10, 20),
       "damaged BMP picture (the pixels start inside the header)"},
      // Rows of 12 bytes; the last row needs 9 of its 12.
      {"pixels cut short", good.substr(0, good.size() - 5),
       "damaged BMP picture (the pixels end after 19 of 21 bytes)"},
      {"a palette larger than the file",
       BmpFile({.bits = 8, .palette = kPalette6, .colours = 200, .pixels = std::string(8, '\0')}),
       "damaged BMP picture (the file ends inside its palette)"},
      {"a huge size", with(with(good, 18, 12000), 22, 8000),
       "the picture is 12000x8000 pixels (96 MP); at most 64 MP are packed"},
      {"a negative width", with(good, 18, static_cast<uint32_t>(-3)),
       "damaged BMP picture (a picture of -3x2 pixels)"},
      {"a JPEG inside", BmpFile({.bits = 0, .compression = 4, .pixels = "\xFF\xD8\xFF"}),
       "a BMP picture that holds a JPEG picture is not packed; save it as a JPEG file"},
      {"a PNG inside", BmpFile({.bits = 0, .compression = 5, .pixels = "\x89PNG"}),
       "a BMP picture that holds a PNG picture is not packed; save it as a PNG file"},
      {"OS/2 Huffman coding", BmpFile({.headerSize = 64, .bits = 1, .compression = 3}),
       "a BMP picture with OS/2 Huffman coding is not packed"},
      {"2 bits a pixel", BmpFile({.bits = 2, .pixels = std::string(8, '\0')}),
       "a BMP picture of 2 bits a pixel is not packed"},
      {"a mask in two runs",
       BmpFile({.bits = 16,
                .compression = 3,
                .masks = {0xF0F0, 0x0F00, 0x000F},
                .pixels = std::string(16, '\0')}),
       "damaged BMP picture (the mask 0xF0F0 is not one run of bits)"},
      {"a mask wider than the pixel",
       BmpFile({.bits = 16,
                .compression = 3,
                .masks = {0x1F0000, 0x07E0, 0x001F},
                .pixels = std::string(16, '\0')}),
       "damaged BMP picture (the mask 0x1F0000 does not fit 16 bits)"},
      {"run-length data without its end", rle,
       "damaged BMP picture (the run-length data ends before the picture does)"},
      {"run-length rows top-down", with(rle, 22, static_cast<uint32_t>(-2)),
       "damaged BMP picture (run-length coded rows top-down)"},
  };
  for (const auto& c : cases) {
    try {
      DecodeBmp(c.file, kBackground);
      ADD_FAILURE() << c.name << " was taken";
    } catch (const Exception& e) {
      // The message is compared whole, so its wording is part of what is checked.
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
  // No cut of a file leads to a crash or a read past it.
  for (const std::string& file : {good, rle})
    for (size_t size = 0; size + 3 < file.size(); ++size)  // a row's last padding may be missing
      EXPECT_THROW(DecodeBmp(file.substr(0, size), kBackground), Exception) << size;
}

// --- PPM and PGM

TEST(PnmDecoderTest, SamplesOfEveryDepth) {
  // 16-bit samples: 65535 is full, 32768 is 127.5 rounded up.
  const std::string ppm16 =
      std::string("P6\n# a comment\n3 2\n65535\n") + std::string(
                                                         "\xFF\xFF\0\0\0\0"
                                                         "\0\0\xFF\xFF\0\0"
                                                         "\0\0\0\0\xFF\xFF"
                                                         "\x80\0\x80\0\x80\0"
                                                         "\0\0\0\0\0\0"
                                                         "\xFF\xFF\xFF\xFF\xFF\xFF",
                                                         36);
  // A PGM header may be split by spaces and a tab; a largest value of 15 keeps one byte a sample.
  const std::string pgm4 = std::string("P5 3 2 15\t") + std::string("\x0F\x00\x05\x0A\x0F\x0F", 6);
  const struct {
    const char* name;
    std::string file;
    std::array<RgbColor, 6> want;
  } cases[] = {
      {"PPM of 16 bits", ppm16, {kRed, kGreen, kBlue, {128, 128, 128}, kBlack, kWhite}},
      // 15 is the largest value: 5 is 85, 10 is 170.
      {"PGM of 4 bits", pgm4, {kWhite, kBlack, {85, 85, 85}, {170, 170, 170}, kWhite, kWhite}},
  };
  // DecodePnm takes no background, since neither format carries alpha.
  for (const auto& c : cases) ExpectPixels(DecodePnm(c.file), c.want, c.name);

  // Expected sample counts: a 3x2 P6 needs 3*2*3 = 18 bytes, and a P5 with 65535 needs 2 bytes a
  // sample, so 3*2*2 = 12. 8000x8000 passes the size check and then needs 8000*8000*3 =
  // 192,000,000 bytes.
  const struct {
    std::string file;
    std::string message;
  } refused[] = {
      {"P6 3 2 255\n\x01\x02", "damaged PPM picture (the samples end after 2 of 18 bytes)"},
      {"P5 3 2 65535\n", "damaged PGM picture (the samples end after 0 of 12 bytes)"},
      {"P6 3 2 65536\n", "damaged PPM picture (largest sample value above 65535)"},
      {"P6 3 0 255\n", "damaged PPM picture (a picture of 3x0 pixels)"},
      {"P6 3 # cut", "damaged PPM picture (no height)"},
      {"P6 3 2 255", "damaged PPM picture (no space after the header)"},
      {"P6 99999999999 2 255\n", "damaged PPM picture (width above 2147483647)"},
      // The size is checked before the samples: no pixels are needed for it.
      {"P6 12000 8000 255\n", "the picture is 12000x8000 pixels (96 MP); at most 64 MP are packed"},
      {"P6 8000 8000 255\n", "damaged PPM picture (the samples end after 0 of 192000000 bytes)"},
  };
  for (const auto& r : refused) {
    try {
      DecodePnm(r.file);
      ADD_FAILURE() << r.file << " was taken";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
  }
}

// --- PNG

std::string PngFile(const std::vector<uint8_t>& pixels, int width, int height, uint32_t format) {
  // png_image belongs to libpng's simplified API; the structure is zeroed and its version set
  // before writing.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  png_alloc_size_t size = 0;
  // With no buffer the call only stores the needed size, and the second call writes into a buffer
  // of that size. Row stride 0 means rows of width times the format's channels.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
  return bytes;
}

TEST(PngDecoderTest, AlphaAndGreyLaidOverTheBackground) {
  // RGBA, top row then bottom row.
  const std::vector<uint8_t> rgba = {255, 0,   0,   128, 0, 255, 0, 0,   0,  0,  255, 255,
                                     255, 255, 255, 255, 0, 0,   0, 255, 10, 20, 30,  255};
  // The same pixels as kAlphaWant, top row first, so the expectation is shared with the 32-bit BMP
  // cases.
  ExpectPixels(DecodePng(PngFile(rgba, 3, 2, PNG_FORMAT_RGBA), kBackground), kAlphaWant, "RGBA");
  // Grey with alpha: opaque 200, transparent, 50 at alpha 51: 50*51/255 = 10
  // plus 204/255 of the background's 32, 64, 128 (25.6, 51.2, 102.4).
  const std::vector<uint8_t> greyAlpha = {200, 255, 0, 0, 50, 51, 0, 255, 255, 255, 100, 255};
  // Adding the two parts gives 10 + 25.6 = 35.6, 10 + 51.2 = 61.2 and 10 + 102.4 = 112.4, rounded
  // to 36, 61 and 112.
  const RgbColor fifty{36, 61, 112};
  ExpectPixels(
      DecodePng(PngFile(greyAlpha, 3, 2, PNG_FORMAT_GA), kBackground),
      {RgbColor{200, 200, 200}, kBackground, fifty, kBlack, kWhite, RgbColor{100, 100, 100}},
      "grey and alpha");
}

// --- GIF

int WriteToString(GifFileType* gif, const GifByteType* bytes, int count) {
  // giflib's output callback: UserData is the string given to EGifOpen, and returning count
  // reports every byte as written.
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

// A GIF of a screen x screen logical screen holding frames of the given rows
// (colour indexes), the first at (1, 1), index 3 transparent.
std::string GifFile(int screen, const std::vector<std::vector<GifPixelType>>& frameRows,
                    bool interlaced, int frames) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToString, &error);
  const GifColorType colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // Asks for GIF89, which the graphics control extension carrying the transparent index needs.
  EGifSetGifVersion(gif, true);
  // A screen x screen logical screen with colour resolution 2 and background index 0, using the
  // 4-colour map as its global map.
  EXPECT_EQ(EGifPutScreenDesc(gif, screen, screen, 2, 0, map), GIF_OK);
  const int width = static_cast<int>(frameRows[0].size()),
            height = static_cast<int>(frameRows.size());
  for (int frame = 0; frame < frames; ++frame) {
    // Each frame gets a control block making index 3 transparent. Index 3 is black in the map, so
    // a decoder that ignored transparency would show black.
    GraphicsControlBlock control{};
    control.TransparentColor = 3;
    control.DelayTime = 10;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
    // Every frame sits at (1, 1) with no local colour map.
    EXPECT_EQ(EGifPutImageDesc(gif, 1, 1, width, height, interlaced, nullptr), GIF_OK);
    // Interlaced rows are stored in four passes.
    std::vector<int> order;
    // The four interlace passes: for 10 rows the stored order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (interlaced) {
      for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int row = start; row < height; row += step) order.push_back(row);
    } else {
      for (int row = 0; row < height; ++row) order.push_back(row);
    }
    for (int row : order) {
      std::vector<GifPixelType> line = frameRows[static_cast<size_t>(row)];
      if (frame > 0) line.assign(line.size(), 1);  // later frames are all green: they must not show
      EXPECT_EQ(EGifPutLine(gif, line.data(), width), GIF_OK);
    }
  }
  GifFreeMapObject(map);
  // Closing writes the trailer through WriteToString, so out is complete only after it.
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  return out;
}

// Three frames are written and only the first must show. The same rows are checked plain and
// interlaced, so a decoder that kept the stored order would misplace rows.
TEST(GifDecoderTest, FirstFrameOnTheScreenInterlacedOrNot) {
  // Ten rows of two pixels, their indexes running 0 red, 1 green, 2 blue, 3 transparent.
  std::vector<std::vector<GifPixelType>> rows;
  for (int row = 0; row < 10; ++row)
    rows.push_back({static_cast<GifPixelType>(row % 4), static_cast<GifPixelType>((row + 1) % 4)});
  // Index 3 maps to the background because the control block makes it transparent.
  const RgbColor colourOf[] = {kRed, kGreen, kBlue, kBackground};
  for (const bool interlaced : {false, true}) {
    const RgbPicture picture = DecodeGif(GifFile(4, rows, interlaced, 3), kBackground);
    // The 4 x 4 screen grows to hold the 2 x 10 frame at (1, 1).
    ASSERT_EQ(picture.Width(), 4);
    // Height 11 is the frame's top at 1 plus its 10 rows; width 4 already holds x from 1 to 2.
    ASSERT_EQ(picture.Height(), 11);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool inFrame = x >= 1 && x <= 2 && y >= 1;
        // Frame row y - 1 starts with index (y - 1) % 4, and its second pixel is one more. At (2,
        // 1) the index is (0 + 1) % 4 = 1, green.
        const RgbColor want = inFrame ? colourOf[(y - 1 + x - 1) % 4] : kBackground;
        EXPECT_EQ(picture.At(x, y), want) << (interlaced ? "interlaced " : "") << x << "," << y;
      }
  }
  // Cuts at 6 bytes (the signature alone), 13 (signature and screen descriptor), half the file and
  // all but 2 bytes must each throw.
  const std::string gif = GifFile(4, rows, true, 1);
  for (const size_t size : {size_t{6}, size_t{13}, gif.size() / 2, gif.size() - 2})
    EXPECT_THROW(DecodeGif(gif.substr(0, size), kBackground), Exception) << size;
}

}  // namespace
}  // namespace quillo
