#include <turbojpeg.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "show/PictureDecoders.h"

namespace quillo {

namespace {

[[noreturn]] void Damaged(tjhandle decoder) {
  throw Exception(std::string("damaged JPEG picture (") + tjGetErrorStr2(decoder) + ")");
}

}  // namespace

void CheckJpeg(std::string_view bytes) {
  std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
  if (!decoder) throw Exception("cannot start the JPEG decoder");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), data, bytes.size(), &width, &height, &subsampling,
                          &colorspace) != 0)
    Damaged(decoder.get());
  CheckPictureSize(width, height);
  // An eighth of the size is decoded from the DC coefficients alone, but every
  // coefficient is still read: damage and an early end are found all the same.
  const tjscalingfactor eighth{1, 8};
  const int scaledWidth = TJSCALED(width, eighth), scaledHeight = TJSCALED(height, eighth);
  // The library turns CMYK and YCCK into nothing but CMYK.
  const int format = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? TJPF_CMYK : TJPF_RGB;
  std::vector<unsigned char> pixels(static_cast<size_t>(scaledWidth) * scaledHeight *
                                    tjPixelSize[format]);
  // A warning (a cut-short file, corrupt data) counts as damage.
  if (tjDecompress2(decoder.get(), data, bytes.size(), pixels.data(), scaledWidth, 0, scaledHeight,
                    format, TJFLAG_STOPONWARNING) != 0)
    Damaged(decoder.get());
}

}  // namespace quillo
