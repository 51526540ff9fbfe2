// Decodes any bytes as a slide's picture into a small box, as the image view
// does: the start-of-image search, the header, the EXIF orientation, reduced
// decoding and turning the pixels upright. Failures must be clean exceptions.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Exception.h"
#include "codecs/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  try {
    const DecodedPicture picture = DecodeJpeg(file, 320, 200);
    if (picture.pixels.size() != size_t(picture.width) * picture.height * 4) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
