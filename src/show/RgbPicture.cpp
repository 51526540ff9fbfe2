#include "show/RgbPicture.h"

#include <cmath>
#include <string>

#include "base/Exception.h"

namespace quillo {

void CheckPictureSize(int64_t width, int64_t height) {
  // In double: two 32-bit sizes may overflow 64 bits when multiplied.
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (pixels <= static_cast<double>(kMaxPicturePixels)) return;
  // Tenths of a megapixel, rounded up so that a picture just over the limit
  // does not read as being at it.
  const auto tenths = static_cast<int64_t>(std::ceil(pixels / 100'000));
  std::string megapixels = std::to_string(tenths / 10);
  if (tenths % 10 != 0) megapixels += "." + std::to_string(tenths % 10);
  throw Exception("the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                  " pixels (" + megapixels + " MP); at most " +
                  std::to_string(kMaxPicturePixels / 1'000'000) + " MP are packed");
}

RgbPicture::RgbPicture(int width, int height, RgbColor fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 3) {
  for (size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
  }
}

}  // namespace quillo
