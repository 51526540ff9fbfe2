#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "show/PictureDecoders.h"

namespace quillo {

RgbPicture DecodePng(std::string_view bytes, RgbColor background) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  auto damaged = [&] {
    return Exception(std::string("damaged PNG picture (") + image.message + ")");
  };
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) throw damaged();
  std::unique_ptr<png_image, void (*)(png_imagep)> opened(&image, png_image_free);
  CheckPictureSize(image.width, image.height);
  // Every kind of PNG as 8-bit RGBA, laid over the background like the other
  // formats (libpng's own background would mix in linear light).
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) throw damaged();
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  RgbPicture picture(width, height, background);
  const uint8_t* p = rgba.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, p += 4) picture.Put(x, y, {p[0], p[1], p[2]}, p[3]);
  return picture;
}

}  // namespace quillo
