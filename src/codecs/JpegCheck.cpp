/*
 * Checks a JPEG for damage. It finds the start marker and reads the header, then decodes the whole
 * picture at the decoder's smallest scale into a throwaway buffer, with warnings treated as
 * errors. Any failure comes back as the decoder's message.
 */
#include "codecs/JpegCheck.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

#include "codecs/JpegDecoder.h"

namespace quillo {

std::string JpegDamage(std::string_view picture) {
  // Only the first kJpegSignatureWindow bytes are searched for the marker; anything before it is
  // skipped.
  const size_t start = picture.substr(0, kJpegSignatureWindow).find("\xFF\xD8\xFF");
  if (start == std::string_view::npos) return "not a JPEG picture";
  const std::string_view jpeg = picture.substr(start);
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  const auto size = static_cast<unsigned long>(jpeg.size());
  const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
  if (!decoder) return "the JPEG decoder cannot start";
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), bytes, size, &width, &height, &subsampling, &colorspace) !=
      0)
    return tjGetErrorStr2(decoder.get());
  // The smallest scale the decoder offers.
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  tjscalingfactor smallest{1, 1};
  // Fractions are compared by cross-multiplying in 64 bits; starting from 1/1, factors 1/2 and 1/8
  // leave 1/8.
  for (int i = 0; i < count; ++i)
    if (int64_t{factors[i].num} * smallest.denom < int64_t{smallest.num} * factors[i].denom)
      smallest = factors[i];
  const int scaledWidth = TJSCALED(width, smallest);
  const int scaledHeight = TJSCALED(height, smallest);
  // The player's own limit: past it no picture is shown.
  if (int64_t{scaledWidth} * scaledHeight > kMaxDecodedPixels) return "the picture is too large";
  // One byte a pixel (four for ink pictures, which have no grey output).
  const bool inks = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  std::vector<unsigned char> pixels(static_cast<size_t>(scaledWidth) * scaledHeight *
                                    (inks ? 4 : 1));
  // TJFLAG_STOPONWARNING turns warnings such as a premature end into failures, where DecodeJpeg
  // would still show such a picture.
  if (tjDecompress2(decoder.get(), bytes, size, pixels.data(), scaledWidth, 0, scaledHeight,
                    inks ? TJPF_CMYK : TJPF_GRAY, TJFLAG_STOPONWARNING) != 0)
    return tjGetErrorStr2(decoder.get());
  return {};
}

}  // namespace quillo
