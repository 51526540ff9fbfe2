/*
 * Picks a decoder for any picture but a JPEG by testing its leading magic bytes. Each format is
 * tested in turn. HEIC and AVIF are recognised only so that they can be refused with a message of
 * their own. Anything else gets a message listing the supported formats.
 */
#include "show/PictureDecoders.h"

#include "base/Exception.h"

namespace quillo {

namespace {

// Phones' HEIC and AVIF pictures: ISO media files of an image brand.
bool IsHeifOrAvif(std::string_view bytes) {
  // HEIF and AVIF begin with an "ftyp" box whose type sits at byte 4 and whose brand sits at byte
  // 8.
  if (bytes.size() < 12 || bytes.substr(4, 4) != "ftyp") return false;
  const std::string_view brand = bytes.substr(8, 4);
  for (std::string_view image : {"heic", "heix", "heim", "heis", "mif1", "msf1", "avif", "avis"})
    if (brand == image) return true;
  return false;
}

}  // namespace

RgbPicture DecodePicture(std::string_view bytes, RgbColor background) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return DecodePng(bytes, background);
  if (bytes.starts_with("BM")) return DecodeBmp(bytes, background);
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
    return DecodeGif(bytes, background);
  // Classic TIFF and BigTIFF, in either byte order.
  for (std::string_view tiff : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv})
    if (bytes.starts_with(tiff)) return DecodeTiff(bytes, background);
  // The size check comes first, because a WebP file has "WEBP" at bytes 8 to 11 of its RIFF
  // header.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return DecodeWebp(bytes, background);
  // Only the binary forms are accepted; text PNM "P2" and "P3" fall through to "not a picture".
  if (bytes.starts_with("P5") || bytes.starts_with("P6")) return DecodePnm(bytes);
  // Tested last, so it only applies when no supported format matched.
  if (IsHeifOrAvif(bytes))
    throw Exception("HEIC and AVIF pictures are not packed; convert the picture to JPEG");
  throw Exception("not a picture (JPEG, PNG, BMP, GIF, TIFF, WebP, PPM or PGM)");
}

}  // namespace quillo
