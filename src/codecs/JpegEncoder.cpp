/*
 * Compresses packed RGB pixels into an in-memory JPEG with 4:2:0 subsampling and copies the
 * library's output buffer into a string before freeing it.
 */
#include "codecs/JpegEncoder.h"

#include <turbojpeg.h>

#include <memory>

#include "base/Exception.h"

namespace quillo {

std::string EncodeJpeg(const unsigned char* rgb, int width, int height, int quality) {
  std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
  if (!compressor) throw Exception("Cannot start the JPEG encoder");
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const bool encoded = tjCompress2(compressor.get(), rgb, width, 0, height, TJPF_RGB, &jpeg, &size,
                                   TJSAMP_420, quality, 0) == 0;
  // The library may have allocated the output even when it failed.
  std::string file = encoded ? std::string(reinterpret_cast<const char*>(jpeg), size) : "";
  // Freed on success and failure alike, and only after the copy has been made.
  tjFree(jpeg);
  if (!encoded) throw Exception(std::string("Cannot encode JPEG: ") + tjGetErrorStr2(compressor.get()));
  return file;
}

}  // namespace quillo
