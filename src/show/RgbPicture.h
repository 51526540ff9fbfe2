#pragma once
// The pixels of a picture on its way to JPEG: 8-bit RGB, rows top to bottom
// without padding. A converter starts from a picture filled with the slide's
// background and lays each decoded pixel over it with its coverage, so
// transparent and uncovered parts show the background. Also the largest
// picture that is packed, checked from a file's header before any decoding.

#include <cstdint>
#include <vector>

#include "base/SystemColors.h"

namespace quillo {

// Megapixels as cameras count them: a picture of more pixels is not packed.
inline constexpr int64_t kMaxPicturePixels = 64'000'000;

// Raises Exception ("the picture is 12000x8000 pixels (96 MP); at most 64 MP
// are packed") when a picture of width x height (both positive) exceeds
// kMaxPicturePixels.
void CheckPictureSize(int64_t width, int64_t height);

class RgbPicture {
 public:
  // width x height pixels of one colour; the size passed CheckPictureSize.
  RgbPicture(int width, int height, RgbColor fill);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint8_t* Data() const { return pixels_.data(); }
  RgbColor At(int x, int y) const {
    const uint8_t* p = &pixels_[Offset(x, y)];
    return {p[0], p[1], p[2]};
  }

  // Lays colour over pixel (x, y), inside the picture, with coverage alpha
  // (255: opaque, 0: leaves the pixel as it is).
  void Put(int x, int y, RgbColor colour, uint8_t alpha = 255) {
    uint8_t* p = &pixels_[Offset(x, y)];
    if (alpha == 255) {
      p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
    } else {
      p[0] = Over(colour.r, p[0], alpha);
      p[1] = Over(colour.g, p[1], alpha);
      p[2] = Over(colour.b, p[2], alpha);
    }
  }

 private:
  size_t Offset(int x, int y) const { return (static_cast<size_t>(y) * width_ + x) * 3; }
  static uint8_t Over(int top, int below, int alpha) {
    return static_cast<uint8_t>((top * alpha + below * (255 - alpha) + 127) / 255);
  }

  int width_, height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace quillo
