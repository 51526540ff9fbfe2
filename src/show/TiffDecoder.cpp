#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "show/PictureDecoders.h"

namespace quillo {

namespace {

// libtiff's largest single allocation: more than the strips of the largest
// picture that is packed (16-bit RGBA) need.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{1} << 30;

// The file's bytes as libtiff's client: read-only, never mapped.
struct MemoryInput {
  std::string_view bytes;
  toff_t at = 0;
  std::string error{};  // the library's last error
};

tmsize_t Read(thandle_t handle, void* target, tmsize_t count) {
  auto* input = static_cast<MemoryInput*>(handle);
  if (count < 0 || input->at >= input->bytes.size()) return 0;
  const size_t n = std::min(static_cast<size_t>(count), input->bytes.size() - input->at);
  std::memcpy(target, input->bytes.data() + input->at, n);
  input->at += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t, void*, tmsize_t) {
  return -1;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* input = static_cast<MemoryInput*>(handle);
  const toff_t base = whence == SEEK_CUR ? input->at : whence == SEEK_END ? input->bytes.size() : 0;
  // Seeking past the end is allowed: the next read finds nothing there.
  if (offset > std::numeric_limits<toff_t>::max() - base) return static_cast<toff_t>(-1);
  input->at = base + offset;
  return input->at;
}

int Close(thandle_t) {
  return 0;
}
toff_t Size(thandle_t handle) {
  return static_cast<MemoryInput*>(handle)->bytes.size();
}
int Map(thandle_t, void**, toff_t*) {
  return 0;
}
void Unmap(thandle_t, void*, toff_t) {}

// libtiff's errors are kept for the message, its warnings dropped: nothing is printed.
int KeepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  static_cast<MemoryInput*>(user)->error = text;
  return 1;
}
int DropWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

RgbPicture DecodeTiff(std::string_view bytes, RgbColor background) {
  MemoryInput input{bytes};
  // The library's reason may be damage or a kind of TIFF it cannot read.
  auto unreadable = [&] {
    return Exception("cannot read the TIFF picture (" +
                     (input.error.empty() ? std::string("no reason given") : input.error) + ")");
  };
  const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                             TIFFOpenOptionsFree);
  if (!options) throw Exception("cannot start the TIFF decoder");
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &input);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, &input);
  const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
      TIFFClientOpenExt("TIFF", "r", &input, Read, Write, Seek, Close, Size, Map, Unmap,
                        options.get()),
      TIFFClose);
  if (!tiff) throw unreadable();

  // The first page; later ones are never read.
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0)
    throw Exception("cannot read the TIFF picture (it gives no size)");
  CheckPictureSize(width, height);
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
    throw unreadable();

  RgbPicture picture(static_cast<int>(width), static_cast<int>(height), background);
  const uint32_t* pixel = raster.data();
  for (int y = 0; y < static_cast<int>(height); ++y)
    for (int x = 0; x < static_cast<int>(width); ++x, ++pixel) {
      // The library gives alpha premultiplied: back to plain colour to lay it over.
      const uint32_t alpha = TIFFGetA(*pixel);
      auto plain = [&](uint32_t value) {
        return static_cast<uint8_t>(
            alpha == 0 ? 0 : std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
      };
      picture.Put(x, y, {plain(TIFFGetR(*pixel)), plain(TIFFGetG(*pixel)), plain(TIFFGetB(*pixel))},
                  static_cast<uint8_t>(alpha));
    }
  return picture;
}

}  // namespace quillo
