#pragma once
// Small JPEG files made for the tests: the left half one colour, the right
// half another, and helpers to reach into their bytes.

#include <turbojpeg.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillo {

inline std::string MakeJpeg(int width, int height, uint32_t left = 0xFF0000,
                            uint32_t right = 0x0000FF) {
  std::vector<unsigned char> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = x < width / 2 ? left : right;
      unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
  tjhandle h = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(h, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0) != 0)
    throw std::runtime_error("compress");
  std::string file(reinterpret_cast<char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(h);
  return file;
}

// The offset of the baseline frame header's height field (FF C0, length 2, precision 1).
inline size_t FrameSizeOffset(const std::string& jpeg) {
  const size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) throw std::runtime_error("no SOF0");
  return sof + 5;
}

// The same file claiming another size (its scan data stays as it was).
inline std::string WithClaimedSize(std::string jpeg, int width, int height) {
  const size_t at = FrameSizeOffset(jpeg);
  jpeg[at] = char(height >> 8), jpeg[at + 1] = char(height);
  jpeg[at + 2] = char(width >> 8), jpeg[at + 3] = char(width);
  return jpeg;
}

}  // namespace quillo
