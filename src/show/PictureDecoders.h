#pragma once
// The picture formats a show is made from, each read from a file's bytes.
// A converter gives the picture's pixels with transparency laid over the
// background; the JPEG check leaves a JPEG as it is. Each checks the size in
// the file's header against CheckPictureSize before decoding, and raises
// Exception with a one-line reason ("damaged BMP picture (...)") that the
// caller prefixes with the file's name. Thread-safe (no shared state).

#include <string_view>

#include "show/RgbPicture.h"

namespace quillo {

// Any picture but a JPEG, told by its first bytes: each format below.
RgbPicture DecodePicture(std::string_view bytes, RgbColor background);

// Decodes the whole JPEG (at 1/8 scale: the coded data is still read to its
// end) and raises with the library's reason for any damage or early end.
void CheckJpeg(std::string_view bytes);

// BMP of every header version: OS/2 1.x (12 bytes) and 2.x (16 to 64),
// Windows 40, 52, 56, 108 and 124; 1, 4 and 8 bits with a palette, 16 and 32
// with bit fields (an alpha field laid over the background), 24, RLE8 and
// RLE4, bottom-up or top-down.
RgbPicture DecodeBmp(std::string_view bytes, RgbColor background);

// Binary PPM (P6) and PGM (P5), up to 16 bits a sample.
RgbPicture DecodePnm(std::string_view bytes);

// PNG of every kind: palette, grey, 16-bit, alpha or a transparent colour.
RgbPicture DecodePng(std::string_view bytes, RgbColor background);

// The first picture of a GIF, placed on its logical screen; the transparent
// colour and what the picture leaves uncovered show the background.
RgbPicture DecodeGif(std::string_view bytes, RgbColor background);

// The first page of a TIFF, turned upright.
RgbPicture DecodeTiff(std::string_view bytes, RgbColor background);

// A WebP picture; of an animated one, the first frame on its canvas.
RgbPicture DecodeWebp(std::string_view bytes, RgbColor background);

}  // namespace quillo
