#pragma once
// RGB pixels to a JPEG file with libjpeg-turbo (4:2:0 chroma).

#include <string>

namespace quillo {

// rgb holds width x height pixels of three bytes, rows without padding.
// Raises Exception when the encoder fails.
std::string EncodeJpeg(const unsigned char* rgb, int width, int height, int quality);

}  // namespace quillo
