/*
 * Decodes a WebP file into an RgbPicture laid over the background: a still picture whole, an
 * animation by its first frame placed on the canvas. DecodeWebp reads the features, checks the
 * size, then calls DecodeOnto. DecodeOnto decodes into its own RGBA buffer and lays each pixel
 * over the picture with its alpha. Every failure raises an Exception, through Damaged when the
 * file's data is at fault.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "show/PictureDecoders.h"

namespace quillo {

namespace {

[[noreturn]] void Damaged(const std::string& why) {
  throw Exception("damaged WebP picture (" + why + ")");
}

[[noreturn]] void Damaged(VP8StatusCode status) {
  // Each case throws, directly or through the other Damaged, so none falls through.
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
      Damaged("the file ends early");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      throw Exception("a WebP picture of a kind the decoder does not know is not packed");
    case VP8_STATUS_OUT_OF_MEMORY:
      throw Exception("not enough memory to decode the WebP picture");
    default:
      Damaged("its coded data is invalid");
  }
}

// Decodes one coded picture of width x height and lays it over the picture at
// (left, top), where it fits.
void DecodeOnto(const uint8_t* data, size_t size, int width, int height, int left, int top,
                RgbPicture& picture) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw Exception("cannot start the WebP decoder");
  config.output.colorspace = MODE_RGBA;
  // The decoder writes into rgba, which is sized exactly width x height x 4, with rows of width x
  // 4 bytes.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rgba.data();
  config.output.u.RGBA.stride = width * 4;
  config.output.u.RGBA.size = rgba.size();
  const VP8StatusCode status = WebPDecode(data, size, &config);
  // The status is checked only after the output buffer is freed, so a failed decode does not skip
  // the freeing.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) Damaged(status);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      picture.Put(left + x, top + y, {p[0], p[1], p[2]}, p[3]);
    }
}

}  // namespace

RgbPicture DecodeWebp(std::string_view bytes, RgbColor background) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (const VP8StatusCode status = WebPGetFeatures(data, bytes.size(), &features);
      status != VP8_STATUS_OK)
    Damaged(status);
  // The size of the picture, or of an animation's canvas.
  CheckPictureSize(features.width, features.height);
  RgbPicture picture(features.width, features.height, background);
  if (!features.has_animation) {
    DecodeOnto(data, bytes.size(), features.width, features.height, 0, 0, picture);
    return picture;
  }
  // An animation shows its first frame, placed on the canvas.
  const WebPData whole{data, bytes.size()};
  const std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demuxer(WebPDemux(&whole),
                                                                     WebPDemuxDelete);
  if (!demuxer) Damaged("its animation cannot be read");
  WebPIterator frame;
  // libwebp numbers frames from 1, so this asks for the first frame.
  if (!WebPDemuxGetFrame(demuxer.get(), 1, &frame)) Damaged("its animation has no frame");
  const std::unique_ptr<WebPIterator, void (*)(WebPIterator*)> release(&frame,
                                                                       WebPDemuxReleaseIterator);
  // The checks subtract rather than add offset and size. For example, a canvas 100 wide with
  // x_offset 90 and width 20 gives 20 > 10, so the frame is refused.
  if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width <= 0 || frame.height <= 0 ||
      frame.width > picture.Width() - frame.x_offset ||
      frame.height > picture.Height() - frame.y_offset)
    Damaged("its first frame lies off the canvas");
  DecodeOnto(frame.fragment.bytes, frame.fragment.size, frame.width, frame.height, frame.x_offset,
             frame.y_offset, picture);
  return picture;
}

}  // namespace quillo
