// Binary PPM (P6) and PGM (P5): the magic, then width, height and the
// largest sample value (1 to 65535) as decimal numbers between whitespace and
// '#' comments (to the end of the line), one whitespace byte, and the samples
// row by row: red, green, blue (P6) or grey (P5), one byte each when the
// largest value is below 256, else two, the high byte first.

#include <limits>
#include <string>

#include "base/Exception.h"
#include "show/PictureDecoders.h"

namespace quillo {

namespace {

constexpr int64_t kLargestSampleValue = 65535;

class PnmReader {
 public:
  PnmReader(std::string_view file, const char* kind) : file_(file), kind_(kind) {}

  [[noreturn]] void Damaged(const std::string& why) const {
    throw Exception(std::string("damaged ") + kind_ + " picture (" + why + ")");
  }

  // The next number of the header, at most limit.
  int64_t Number(const char* what, int64_t limit) {
    SkipSpaceAndComments();
    if (at_ >= file_.size() || !IsDigit(file_[at_])) Damaged("no " + std::string(what));
    int64_t value = 0;
    while (at_ < file_.size() && IsDigit(file_[at_])) {
      value = value * 10 + (file_[at_++] - '0');
      if (value > limit) Damaged(std::string(what) + " above " + std::to_string(limit));
    }
    return value;
  }

  // The samples after the one whitespace byte that ends the header.
  std::string_view Samples() {
    if (at_ >= file_.size() || !IsSpace(file_[at_])) Damaged("no space after the header");
    return file_.substr(at_ + 1);
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  void SkipSpaceAndComments() {
    while (at_ < file_.size()) {
      if (file_[at_] == '#') {
        while (at_ < file_.size() && file_[at_] != '\n') ++at_;
      } else if (IsSpace(file_[at_])) {
        ++at_;
      } else {
        return;
      }
    }
  }

  std::string_view file_;
  const char* kind_;
  size_t at_ = 2;  // past the magic
};

}  // namespace

RgbPicture DecodePnm(std::string_view bytes) {
  const bool grey = bytes.substr(0, 2) == "P5";
  PnmReader reader(bytes, grey ? "PGM" : "PPM");
  constexpr int64_t kLargestSide = std::numeric_limits<int32_t>::max();
  const int64_t width = reader.Number("width", kLargestSide);
  const int64_t height = reader.Number("height", kLargestSide);
  if (width == 0 || height == 0)
    reader.Damaged("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                   " pixels");
  CheckPictureSize(width, height);
  const int64_t largest = reader.Number("largest sample value", kLargestSampleValue);
  if (largest == 0) reader.Damaged("the largest sample value is 0");
  const std::string_view samples = reader.Samples();

  const int64_t channels = grey ? 1 : 3, sampleSize = largest > 255 ? 2 : 1;
  const int64_t needed = width * height * channels * sampleSize;
  if (static_cast<int64_t>(samples.size()) < needed)
    reader.Damaged("the samples end after " + std::to_string(samples.size()) + " of " +
                   std::to_string(needed) + " bytes");
  size_t at = 0;
  auto sample = [&]() -> uint8_t {
    int64_t value = static_cast<uint8_t>(samples[at++]);
    if (sampleSize == 2) value = value << 8 | static_cast<uint8_t>(samples[at++]);
    if (value >= largest) return 255;
    return static_cast<uint8_t>((value * 255 + largest / 2) / largest);
  };
  RgbPicture picture(static_cast<int>(width), static_cast<int>(height), RgbColor{});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (grey) {
        const uint8_t level = sample();
        picture.Put(x, y, {level, level, level});
      } else {
        const uint8_t r = sample(), g = sample(), b = sample();
        picture.Put(x, y, {r, g, b});
      }
    }
  return picture;
}

}  // namespace quillo
