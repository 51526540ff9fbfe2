#include "show/InputFiles.h"

#include <png.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

#include "base/Exception.h"
#include "base/Files.h"
#include "codecs/JpegEncoder.h"

namespace quillo {

namespace {

constexpr int kConvertedQuality = 92;

using TurboHandle = std::unique_ptr<void, int (*)(tjhandle)>;

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::string ToJpeg(const unsigned char* rgb, int width, int height, const std::string& path) {
  try {
    return EncodeJpeg(rgb, width, height, kConvertedQuality);
  } catch (const std::exception&) {
    throw Exception(path + ": cannot convert the picture to JPEG");
  }
}

std::string ConvertPng(const std::string& bytes, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw Exception(path + ": damaged PNG picture (" + image.message + ")");
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    throw Exception(path + ": damaged PNG picture (" + image.message + ")");
  }
  return ToJpeg(rgb.data(), static_cast<int>(image.width), static_cast<int>(image.height), path);
}

// BMP and PPM (or PGM) files, which the JPEG library reads by their content.
std::string ConvertBmpOrPpm(const std::string& path, const char* kind) {
  TurboHandle compressor(tjInitCompress(), tjDestroy);
  int width = 0, height = 0, format = TJPF_RGB;
  unsigned char* rgb =
      compressor ? tjLoadImage(path.c_str(), &width, 1, &height, &format, 0) : nullptr;
  if (rgb == nullptr) throw Exception(path + ": damaged " + kind + " picture");
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(rgb, tjFree);
  return ToJpeg(rgb, width, height, path);
}

bool IsMp3Frame(std::string_view bytes) {
  if (bytes.size() < 4) return false;
  const auto b1 = static_cast<unsigned char>(bytes[1]), b2 = static_cast<unsigned char>(bytes[2]);
  const bool sync = static_cast<unsigned char>(bytes[0]) == 0xFF && (b1 & 0xE0) == 0xE0;
  const bool version = ((b1 >> 3) & 3) != 1;  // not reserved
  const bool layer3 = ((b1 >> 1) & 3) == 1;
  const bool bitrate = (b2 >> 4) != 15, rate = ((b2 >> 2) & 3) != 3;
  return sync && version && layer3 && bitrate && rate;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) throw Exception(path + ": cannot read the file");
  return std::move(*bytes);
}

std::optional<PictureSize> JpegSize(std::string_view bytes) {
  if (!StartsWith(bytes, "\xFF\xD8\xFF")) return std::nullopt;
  TurboHandle decompressor(tjInitDecompress(), tjDestroy);
  PictureSize size;
  int subsampling = 0, colorspace = 0;
  if (!decompressor ||
      tjDecompressHeader3(decompressor.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size(), &size.width, &size.height, &subsampling,
                          &colorspace) != 0 ||
      size.width <= 0 || size.height <= 0)
    return std::nullopt;
  return size;
}

std::string LoadPicture(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (JpegSize(bytes)) return bytes;
  if (StartsWith(bytes, "\xFF\xD8\xFF")) throw Exception(path + ": damaged JPEG picture");
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return ConvertPng(bytes, path);
  if (StartsWith(bytes, "BM")) return ConvertBmpOrPpm(path, "BMP");
  if (bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6'))
    return ConvertBmpOrPpm(path, "PPM");
  throw Exception(path + ": not a picture (JPEG, PNG, BMP or PPM)");
}

std::optional<MusicKind> DetectMusic(std::string_view bytes) {
  if (bytes.size() >= 12 && StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WAVE")
    return MusicKind::Wav;
  if (StartsWith(bytes, "ID3") || IsMp3Frame(bytes)) return MusicKind::Mp3;
  return std::nullopt;
}

std::string LoadMusic(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (!DetectMusic(bytes)) throw Exception(path + ": not an MP3 or WAV file");
  return bytes;
}

}  // namespace quillo
