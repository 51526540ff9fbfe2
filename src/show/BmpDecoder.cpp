// BMP files: a file header, an information header whose size tells its
// version, bit fields or a palette, and the rows of pixels.
//
//   file header, 14 bytes
//     0   2  "BM"
//     2   4  file size (not relied upon)
//     6   4  reserved
//     10  4  where the pixels start, from the start of the file
//   information header, at 14
//     0   4  its size: 12 (OS/2 1.x), 40, 52, 56, 108, 124 (Windows),
//            any other from 16 to 64 (OS/2 2.x, cut short after any field)
//   a 12-byte header
//     4   2  width          6   2  height (rows bottom-up)
//     8   2  planes         10  2  bits a pixel
//   any other header
//     4   4  width          8   4  height (negative: rows top-down)
//     12  2  planes         14  2  bits a pixel
//     16  4  compression    20  4  size of the pixel data (not relied upon)
//     24  8  resolution     32  4  colours in the palette (0: as many as the bits allow)
//     36  4  important colours
//     40 12  red, green and blue masks (headers of 52 bytes and more)
//     52  4  alpha mask (56 bytes and more)
//     56 ..  colour space, gamma, profile (108 and 124 bytes): not used
//   A 40-byte header with bit fields is followed by three masks (four with
//   alpha bit fields). Then the palette: entries of 3 bytes (blue, green,
//   red) after a 12-byte header, of 4 (blue, green, red, unused) otherwise.
//   Rows are padded to 4 bytes; run-length coded ones are not.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "show/PictureDecoders.h"

namespace quillo {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kOs2V1HeaderSize = 12;
constexpr size_t kWindowsV3HeaderSize = 40;

// Compression values; OS/2 2.x gives 3 and 4 other meanings.
enum : uint32_t {
  kUncompressed = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,  // OS/2 2.x: Huffman coding
  kJpeg = 4,       // OS/2 2.x: 24-bit run-length coding
  kPng = 5,
  kAlphaBitFields = 6,
};

[[noreturn]] void Damaged(const std::string& why) {
  throw Exception("damaged BMP picture (" + why + ")");
}

[[noreturn]] void NotPacked(const std::string& what, const char* advice = "") {
  throw Exception("a BMP picture " + what + " is not packed" + advice);
}

std::string Hex(uint32_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << value;
  return text.str();
}

// One channel of a 16- or 32-bit pixel: one run of set bits of its mask,
// scaled to 8 bits. An empty mask gives 0.
class Channel {
 public:
  Channel() = default;
  Channel(uint32_t mask, int pixelBits) : mask_(mask) {
    if (mask == 0) return;
    if (pixelBits < 32 && mask >> pixelBits != 0)
      Damaged("the mask " + Hex(mask) + " does not fit " + std::to_string(pixelBits) + " bits");
    shift_ = std::countr_zero(mask);
    bits_ = std::popcount(mask);
    if (bits_ != 32 - std::countl_zero(mask) - shift_)
      Damaged("the mask " + Hex(mask) + " is not one run of bits");
  }
  bool Empty() const { return bits_ == 0; }
  uint32_t Mask() const { return mask_; }
  uint8_t Of(uint32_t pixel) const {
    if (bits_ == 0) return 0;
    const uint32_t value = (pixel & mask_) >> shift_;
    if (bits_ >= 8) return static_cast<uint8_t>(value >> (bits_ - 8));
    const uint32_t top = (1u << bits_) - 1;
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
  }

 private:
  uint32_t mask_ = 0;
  int shift_ = 0, bits_ = 0;
};

struct BmpLayout {
  int width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = kUncompressed;
  std::array<Channel, 4> channels;  // red, green, blue, alpha: 16 and 32 bits
  std::array<RgbColor, 256> palette{};  // 8 bits and fewer; colours past the file's are black
  size_t pixelsAt = 0;
};

// The header's fields, every size and offset checked against the file.
BmpLayout ReadLayout(std::string_view file) {
  auto u16 = [&](size_t at) { return LoadLE<uint16_t>(file.data() + at); };
  auto u32 = [&](size_t at) { return LoadLE<uint32_t>(file.data() + at); };
  if (file.size() < kFileHeaderSize + 4) Damaged("the file ends inside its header");
  const uint32_t headerSize = u32(kFileHeaderSize);
  const bool os2v1 = headerSize == kOs2V1HeaderSize;
  const bool windows = headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                       headerSize == 108 || headerSize == 124;
  if (!os2v1 && !windows && (headerSize < 16 || headerSize > 64))
    Damaged("unknown header size " + std::to_string(headerSize));
  if (file.size() < kFileHeaderSize + headerSize) Damaged("the file ends inside its header");
  // A field the header is too short to hold reads as 0.
  auto field = [&](size_t at) {
    return at + 4 <= headerSize ? u32(kFileHeaderSize + at) : uint32_t{0};
  };

  BmpLayout layout;
  int64_t width = 0, height = 0;
  if (os2v1) {
    width = u16(kFileHeaderSize + 4);
    height = u16(kFileHeaderSize + 6);
    layout.bits = u16(kFileHeaderSize + 10);
  } else {
    width = static_cast<int32_t>(u32(kFileHeaderSize + 4));
    height = static_cast<int32_t>(u32(kFileHeaderSize + 8));
    layout.bits = u16(kFileHeaderSize + 14);
    layout.compression = field(16);
  }
  if (width <= 0 || height == 0)
    Damaged("a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  layout.topDown = height < 0;
  height = std::abs(height);
  CheckPictureSize(width, height);
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);

  const int bits = layout.bits;
  switch (layout.compression) {
    case kUncompressed:
      break;
    case kRle8:
    case kRle4:
      if (bits != (layout.compression == kRle8 ? 8 : 4))
        Damaged("run-length coding for " + std::to_string(bits) + " bits a pixel");
      if (layout.topDown) Damaged("run-length coded rows top-down");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (!windows) NotPacked("with OS/2 Huffman coding");
      if (bits != 16 && bits != 32)
        Damaged("bit fields for " + std::to_string(bits) + " bits a pixel");
      break;
    case kJpeg:
      if (!windows) NotPacked("with OS/2 run-length coding of 24 bits");
      NotPacked("that holds a JPEG picture", "; save it as a JPEG file");
    case kPng:
      NotPacked("that holds a PNG picture", "; save it as a PNG file");
    default:
      NotPacked("with compression " + std::to_string(layout.compression));
  }
  const bool paletted = bits == 1 || bits == 4 || bits == 8;
  if (!paletted && bits != 24 && !(!os2v1 && (bits == 16 || bits == 32)))
    NotPacked("of " + std::to_string(bits) + " bits a pixel");

  // Bit fields: in the header from 52 bytes on, else right after it.
  size_t paletteAt = kFileHeaderSize + headerSize;
  std::array<uint32_t, 4> masks{};
  if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
    if (headerSize == kWindowsV3HeaderSize) {
      const size_t count = layout.compression == kAlphaBitFields ? 4 : 3;
      if (file.size() < paletteAt + 4 * count) Damaged("the file ends inside its bit fields");
      for (size_t i = 0; i < count; ++i) masks[i] = u32(paletteAt + 4 * i);
      paletteAt += 4 * count;
    } else {
      for (size_t i = 0; i < 4; ++i) masks[i] = field(40 + 4 * i);
    }
  } else if (bits == 16) {
    masks = {0x7C00, 0x03E0, 0x001F, 0};  // 5-5-5
  } else if (bits == 32) {
    masks = {0xFF0000, 0xFF00, 0xFF, 0};  // blue, green, red, unused
  }
  for (size_t i = 0; i < 4; ++i) layout.channels[i] = Channel(masks[i], bits);

  if (paletted) {
    const uint32_t most = 1u << bits, stated = os2v1 ? 0 : field(32);
    const uint32_t count = stated == 0 ? most : std::min(stated, most);
    const size_t entrySize = os2v1 ? 3 : 4;
    if (file.size() - paletteAt < size_t{count} * entrySize)
      Damaged("the file ends inside its palette");
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = paletteAt + i * entrySize;
      layout.palette[i] = {static_cast<uint8_t>(file[at + 2]), static_cast<uint8_t>(file[at + 1]),
                           static_cast<uint8_t>(file[at])};
    }
  }

  layout.pixelsAt = u32(10);
  if (layout.pixelsAt < kFileHeaderSize + headerSize) Damaged("the pixels start inside the header");
  if (layout.pixelsAt > file.size()) Damaged("the pixels start past the end of the file");
  return layout;
}

void DecodeRows(std::string_view pixels, const BmpLayout& layout, RgbPicture& picture) {
  const int64_t width = layout.width, height = layout.height, bits = layout.bits;
  const int64_t stride = (width * bits + 31) / 32 * 4;
  // The last row's padding may be left out.
  const int64_t needed = stride * (height - 1) + (width * bits + 7) / 8;
  if (static_cast<int64_t>(pixels.size()) < needed)
    Damaged("the pixels end after " + std::to_string(pixels.size()) + " of " +
            std::to_string(needed) + " bytes");
  auto byte = [&](int64_t at) { return static_cast<uint8_t>(pixels[static_cast<size_t>(at)]); };
  auto word = [&](int64_t row, int64_t x) -> uint32_t {
    const char* at = pixels.data() + row * stride + x * bits / 8;
    return bits == 16 ? LoadLE<uint16_t>(at) : LoadLE<uint32_t>(at);
  };

  // Writers that know no alpha leave it 0: a picture with no pixel that is
  // not wholly transparent is taken as opaque.
  const Channel& alpha = layout.channels[3];
  bool useAlpha = false;
  for (int64_t row = 0; row < height && !alpha.Empty() && !useAlpha; ++row)
    for (int64_t x = 0; x < width && !useAlpha; ++x) useAlpha = (word(row, x) & alpha.Mask()) != 0;

  for (int64_t row = 0; row < height; ++row) {
    const int y = static_cast<int>(layout.topDown ? row : height - 1 - row);
    const int64_t start = row * stride;
    for (int x = 0; x < width; ++x) {
      if (bits <= 8) {
        const int64_t bit = x * bits;
        const int shift = static_cast<int>(8 - bits - bit % 8);  // leftmost pixel in the high bits
        const int index = (byte(start + bit / 8) >> shift) & ((1 << bits) - 1);
        picture.Put(x, y, layout.palette[static_cast<size_t>(index)]);
      } else if (bits == 24) {
        const int64_t at = start + x * 3;
        picture.Put(x, y, {byte(at + 2), byte(at + 1), byte(at)});
      } else {
        const uint32_t pixel = word(row, x);
        const auto& c = layout.channels;
        picture.Put(x, y, {c[0].Of(pixel), c[1].Of(pixel), c[2].Of(pixel)},
                    useAlpha ? alpha.Of(pixel) : uint8_t{255});
      }
    }
  }
}

// Run-length coded rows, bottom-up: pairs (count, colour) repeat a colour
// (RLE4: two alternating nibbles); (0, 0) ends a row, (0, 1) the picture,
// (0, 2) moves right and up by the next two bytes, (0, n) is followed by n
// colours padded to 2 bytes. Pixels no run reaches show the background.
void DecodeRunLengths(std::string_view data, const BmpLayout& layout, RgbPicture& picture) {
  const bool nibbles = layout.bits == 4;
  int64_t x = 0, row = 0;
  size_t at = 0;
  auto next = [&]() -> uint8_t {
    if (at >= data.size()) Damaged("the run-length data ends before the picture does");
    return static_cast<uint8_t>(data[at++]);
  };
  auto put = [&](uint8_t index) {
    if (x < layout.width)
      picture.Put(static_cast<int>(x), static_cast<int>(layout.height - 1 - row),
                  layout.palette[index]);
    ++x;
  };
  while (row < layout.height) {
    const uint8_t count = next(), value = next();
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(nibbles ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
      continue;
    }
    switch (value) {
      case 0:
        x = 0;
        ++row;
        break;
      case 1:
        return;
      case 2:
        x += next();
        row += next();
        break;
      default: {
        const size_t bytes = nibbles ? (value + 1) / 2 : value;
        uint8_t pair = 0;
        for (int i = 0; i < value; ++i) {
          if (!nibbles) {
            put(next());
          } else {
            if (i % 2 == 0) pair = next();
            put(i % 2 == 0 ? pair >> 4 : pair & 15);
          }
        }
        if (bytes % 2 == 1 && at < data.size()) ++at;  // padding; the file may end without it
      }
    }
  }
}

}  // namespace

RgbPicture DecodeBmp(std::string_view bytes, RgbColor background) {
  const BmpLayout layout = ReadLayout(bytes);
  RgbPicture picture(layout.width, layout.height, background);
  const std::string_view pixels = bytes.substr(layout.pixelsAt);
  if (layout.compression == kRle8 || layout.compression == kRle4)
    DecodeRunLengths(pixels, layout, picture);
  else
    DecodeRows(pixels, layout, picture);
  return picture;
}

}  // namespace quillo
