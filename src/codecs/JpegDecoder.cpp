#include "codecs/JpegDecoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

#include "base/Exception.h"
#include "codecs/ExifOrientation.h"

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
  tjscalingfactor choice = down.front();
  for (const tjscalingfactor f : down) {
    if (pixels(f) > kMaxDecodedPixels) break;  // less reduction only grows
    choice = f;
    if (TJSCALED(width, f) >= fit.width && TJSCALED(height, f) >= fit.height) break;
  }
  return choice;
}

// Whether the picture carries Adobe's APP14 segment before its scan: CMYK
// and YCCK pictures written by Adobe's convention (most writers follow it)
// store their ink values inverted.
bool HasAdobeSegment(std::string_view jpeg) {
  size_t at = 2;  // after the start of image
  while (at + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<uint8_t>(jpeg[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA) break;  // start of scan: no more segments ahead of the picture
    const size_t length =
        static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]);
    if (length < 2) break;
    if (marker == 0xEE && jpeg.substr(at + 4, 5) == "Adobe") return true;
    at += 2 + length;
  }
  return false;
}

// Ink to light: red is what cyan and black leave of white, and so on.
void CmykToBgra(const std::vector<uint8_t>& cmyk, bool inverted, std::vector<uint8_t>& bgra) {
  for (size_t i = 0, o = 0; i + 3 < cmyk.size(); i += 4, o += 4) {
    auto light = [&](uint8_t ink) {
      const int left = inverted ? ink : 255 - ink;
      const int black = inverted ? cmyk[i + 3] : 255 - cmyk[i + 3];
      return static_cast<uint8_t>((left * black + 127) / 255);
    };
    bgra[o] = light(cmyk[i + 2]);
    bgra[o + 1] = light(cmyk[i + 1]);
    bgra[o + 2] = light(cmyk[i]);
    bgra[o + 3] = 255;
  }
}

}  // namespace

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
  picture.pixels.resize(size_t(picture.width) * picture.height * 4);
  // CMYK and YCCK pictures decode to ink values, turned into light after.
  const bool inks = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  std::vector<uint8_t> cmyk(inks ? picture.pixels.size() : 0);
  // A picture that decodes with warnings only (a cut-short file, stray bytes)
  // is shown as far as it decoded; a fatal error is a damaged picture.
  if (tjDecompress2(decoder.get(), bytes, size, inks ? cmyk.data() : picture.pixels.data(),
                    picture.width, 0, picture.height, inks ? TJPF_CMYK : TJPF_BGRA, 0) != 0 &&
      tjGetErrorCode(decoder.get()) == TJERR_FATAL)
    throw Exception(std::string("Damaged JPEG picture: ") + tjGetErrorStr2(decoder.get()));
  if (inks) CmykToBgra(cmyk, HasAdobeSegment(jpeg), picture.pixels);
  ApplyOrientation(orientation, picture.pixels, picture.width, picture.height);
  return picture;
}

}  // namespace quillo
