/*
 * Decodes a JPEG held in memory into a BGRA pixel buffer sized for a display box. DecodeJpeg finds
 * the signature and reads the header. It fits the picture's displayed shape (after the EXIF
 * orientation) into the box with FitInto, and lets ChooseScale pick a libjpeg-turbo reduction that
 * still covers that fit within kMaxDecodedPixels. It then decodes at that scale and turns the
 * pixels upright.
 */
#include "platform/imageview/JpegDecoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

#include "platform/classes/Exception.h"
#include "platform/imageview/ExifOrientation.h"

namespace quillo {

namespace {

using Handle = std::unique_ptr<void, int (*)(tjhandle)>;

// The scale to decode at: the greatest reduction whose picture still covers
// the fitted size, or the least one under the pixel cap.
tjscalingfactor ChooseScale(int width, int height, const FitRect& fit) {
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  std::vector<tjscalingfactor> down;
  for (int i = 0; i < count; ++i)
    if (factors[i].num <= factors[i].denom) down.push_back(factors[i]);
  // Largest reduction first.
  std::sort(down.begin(), down.end(), [](tjscalingfactor a, tjscalingfactor b) {
    return int64_t{a.num} * b.denom < int64_t{b.num} * a.denom;
  });
  auto pixels = [&](tjscalingfactor f) {
    return int64_t{TJSCALED(width, f)} * TJSCALED(height, f);
  };
  // When every factor is already over the cap, the greatest reduction stays chosen and DecodeJpeg
  // then rejects the picture as too large.
  tjscalingfactor choice = down.front();
  for (const tjscalingfactor f : down) {
    if (pixels(f) > kMaxDecodedPixels) break;  // less reduction only grows
    choice = f;
    // Example with 1/8 and 1/4 offered: 4000 x 3000 fitted to 800 x 600 gives 500 x 375 at 1/8,
    // which falls short, so the loop goes on; 1/4 gives 1000 x 750 and stops it.
    if (TJSCALED(width, f) >= fit.width && TJSCALED(height, f) >= fit.height) break;
  }
  return choice;
}

}  // namespace

// Scales to touch the box on its tighter side and centres the result; any size of 0 or less gives
// an empty FitRect. Example: 4000 x 3000 into 800 x 800 is wider, so 800 x 600 at x 0, y 100. The
// 64-bit products keep big sizes from overflowing, and the floor of 1 keeps a very thin picture
// visible.
FitRect FitInto(int width, int height, int boxWidth, int boxHeight) {
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
  FitRect r;
  if (int64_t{width} * boxHeight > int64_t{height} * boxWidth) {  // wider than the box
    r.width = boxWidth;
    r.height = static_cast<int>(std::max<int64_t>(1, int64_t{height} * boxWidth / width));
  } else {
    r.height = boxHeight;
    r.width = static_cast<int>(std::max<int64_t>(1, int64_t{width} * boxHeight / height));
  }
  r.x = (boxWidth - r.width) / 2;
  r.y = (boxHeight - r.height) / 2;
  return r;
}

DecodedPicture DecodeJpeg(std::string_view file, int boxWidth, int boxHeight) {
  // Leading bytes are skipped when the signature starts inside the first kJpegSignatureWindow
  // bytes; the decoder gets the data from there on.
  const size_t start = file.substr(0, kJpegSignatureWindow).find("\xFF\xD8\xFF");
  if (start == std::string_view::npos || start + 3 > kJpegSignatureWindow)
    throw Exception("The picture is not a JPEG file");
  const std::string_view jpeg = file.substr(start);
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  const auto size = static_cast<unsigned long>(jpeg.size());

  Handle decoder(tjInitDecompress(), tjDestroy);
  if (!decoder) throw Exception("Cannot start the JPEG decoder");
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), bytes, size, &width, &height, &subsampling, &colorspace) !=
      0)
    throw Exception(std::string("Damaged JPEG picture: ") + tjGetErrorStr2(decoder.get()));

  const int orientation = ExifOrientation(jpeg);
  // Orientations 5 to 8 swap the sides, so the fit is computed for the displayed shape and swapped
  // back to the stored shape that ChooseScale measures.
  const bool turned = orientation >= 5;
  FitRect fit = FitInto(turned ? height : width, turned ? width : height, boxWidth, boxHeight);
  if (turned) std::swap(fit.width, fit.height);
  const tjscalingfactor scale = ChooseScale(width, height, fit);
  DecodedPicture picture;
  picture.width = TJSCALED(width, scale);
  picture.height = TJSCALED(height, scale);
  if (int64_t{picture.width} * picture.height > kMaxDecodedPixels)
    throw Exception("The picture is too large (" + std::to_string(width) + " x " +
                    std::to_string(height) + ")");
  // Four bytes per pixel for TJPF_BGRA; a pitch of 0 below means rows packed at width times that.
  picture.pixels.resize(size_t(picture.width) * picture.height * 4);
  // A picture that decodes with warnings only (a cut-short file, stray bytes)
  // is shown as far as it decoded; a fatal error is a damaged picture.
  if (tjDecompress2(decoder.get(), bytes, size, picture.pixels.data(), picture.width, 0,
                    picture.height, TJPF_BGRA, 0) != 0 &&
      tjGetErrorCode(decoder.get()) == TJERR_FATAL)
    throw Exception(std::string("Damaged JPEG picture: ") + tjGetErrorStr2(decoder.get()));
  ApplyOrientation(orientation, picture.pixels, picture.width, picture.height);
  return picture;
}

}  // namespace quillo
