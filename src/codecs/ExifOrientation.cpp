#include "codecs/ExifOrientation.h"

#include <cstring>
#include <utility>

namespace quillo {

namespace {

using namespace std::string_view_literals;

constexpr uint16_t kOrientationTag = 0x0112;
constexpr size_t kIfdEntrySize = 12;  // tag 2, type 2, count 4, value 4

// Reads 16 and 32-bit values of a TIFF block in its own byte order, refusing reads past its end.
class TiffReader {
 public:
  TiffReader(std::string_view data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}
  bool U16(size_t at, uint16_t& v) const {
    if (at > data_.size() || data_.size() - at < 2) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(data_.data() + at);
    v = bigEndian_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
    return true;
  }
  bool U32(size_t at, uint32_t& v) const {
    uint16_t a, b;
    if (!U16(at, a) || !U16(at + 2, b)) return false;
    v = bigEndian_ ? (uint32_t(a) << 16 | b) : (uint32_t(b) << 16 | a);
    return true;
  }

 private:
  std::string_view data_;
  bool bigEndian_;
};

int OrientationInTiff(std::string_view tiff) {
  const std::string_view order = tiff.substr(0, 4);
  if (order != "II*\0"sv && order != "MM\0*"sv) return 1;
  const TiffReader reader(tiff, order[0] == 'M');
  uint32_t ifd = 0;
  uint16_t count = 0;
  if (!reader.U32(4, ifd) || !reader.U16(ifd, count)) return 1;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = size_t{ifd} + 2 + i * kIfdEntrySize;
    uint16_t tag = 0, value = 0;
    if (!reader.U16(entry, tag)) return 1;
    if (tag != kOrientationTag) continue;
    if (!reader.U16(entry + 8, value) || value < 1 || value > 8) return 1;
    return value;
  }
  return 1;
}

}  // namespace

int ExifOrientation(std::string_view jpeg) {
  // Walk the marker segments after the start of image up to the start of scan.
  size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<uint8_t>(jpeg[at + 1]);
    if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
    const size_t length =
        size_t{static_cast<uint8_t>(jpeg[at + 2])} << 8 | static_cast<uint8_t>(jpeg[at + 3]);
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    const std::string_view body = jpeg.substr(at + 4, length - 2);
    if (marker == 0xE1 && body.substr(0, 6) == "Exif\0\0"sv)
      return OrientationInTiff(body.substr(6));
    at += 2 + length;
  }
  return 1;
}

void ApplyOrientation(int orientation, std::vector<uint8_t>& pixels, int& width, int& height) {
  if (orientation < 2 || orientation > 8) return;
  const int w = width, h = height;
  const bool swap = orientation >= 5;
  const int outWidth = swap ? h : w, outHeight = swap ? w : h;
  // Where the upright pixel (dx, dy) comes from.
  auto source = [&](int dx, int dy) -> std::pair<int, int> {
    switch (orientation) {
      case 2:
        return {w - 1 - dx, dy};  // mirrored
      case 3:
        return {w - 1 - dx, h - 1 - dy};  // upside down
      case 4:
        return {dx, h - 1 - dy};  // mirrored upside down
      case 5:
        return {dy, dx};  // transposed
      case 6:
        return {dy, h - 1 - dx};  // turned a quarter right
      case 7:
        return {w - 1 - dy, h - 1 - dx};  // transversed
      default:
        return {w - 1 - dy, dx};  // 8: turned a quarter left
    }
  };
  std::vector<uint8_t> out(pixels.size());
  for (int dy = 0; dy < outHeight; ++dy)
    for (int dx = 0; dx < outWidth; ++dx) {
      const auto [sx, sy] = source(dx, dy);
      std::memcpy(&out[(size_t(dy) * outWidth + dx) * 4], &pixels[(size_t(sy) * w + sx) * 4], 4);
    }
  pixels = std::move(out);
  width = outWidth;
  height = outHeight;
}

}  // namespace quillo
