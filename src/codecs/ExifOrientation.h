#pragma once
// The EXIF orientation of a JPEG file (tag 0x0112 of the first image file
// directory in an "Exif" APP1 segment) and how to apply it to pixels.

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillo {

// 1 .. 8; 1 (as stored) when the file says nothing or its EXIF data is damaged.
int ExifOrientation(std::string_view jpeg);

// Turns 4-byte pixels of width x height into their upright form; width and
// height become the upright size (swapped for orientations 5 to 8).
void ApplyOrientation(int orientation, std::vector<uint8_t>& pixels, int& width, int& height);

}  // namespace quillo
