#pragma once
// JPEG pictures to pixels with libjpeg-turbo. The start of image (FF D8 FF)
// must lie within the first 100 bytes; decoding starts there. A picture
// larger than its box is decoded at a reduced scale (1/2, 1/4, 1/8, ...) that
// still covers the box, and never above kMaxDecodedPixels, so even a
// 20000 x 20000 picture takes little memory. The EXIF orientation is applied.
// Thread-safe (no shared state).

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillo {

inline constexpr int64_t kMaxDecodedPixels = 40'000'000;
inline constexpr int64_t kMaxPictureFileSize = 512LL << 20;
inline constexpr size_t kJpegSignatureWindow = 100;

struct DecodedPicture {
  int width = 0, height = 0;    // upright
  std::vector<uint8_t> pixels;  // BGRA (SDL's ARGB8888), rows without padding
};

// Raises Exception naming what is wrong with a picture it cannot decode.
DecodedPicture DecodeJpeg(std::string_view file, int boxWidth, int boxHeight);

// Where a picture of width x height lands when fitted into the box keeping its
// aspect ratio and centred (never enlarged beyond the box, never zero).
struct FitRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FitRect&) const = default;
};
FitRect FitInto(int width, int height, int boxWidth, int boxHeight);

}  // namespace quillo
