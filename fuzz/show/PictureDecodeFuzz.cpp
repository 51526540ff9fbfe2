// Reads any bytes as a picture to pack, as quillo-pack does: a JPEG is
// decoded whole to be checked, any other format converted to pixels on a
// background. Failures must be clean exceptions; a converted picture is
// never empty.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Exception.h"
#include "show/PictureDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    if (bytes.starts_with("\xFF\xD8\xFF")) {
      CheckJpeg(bytes);
    } else {
      const RgbPicture picture = DecodePicture(bytes, {1, 2, 3});
      if (picture.Width() <= 0 || picture.Height() <= 0) __builtin_trap();
    }
  } catch (const Exception&) {
  }
  return 0;
}
