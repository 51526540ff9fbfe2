#pragma once
// How the container fuzz targets turn their input into a container file.
//
// The first input byte chooses how the rest becomes the file:
//   bit 0 set: the rest is the container stream; a valid part header is put
//              in front of it and, with bit 1 set, the container header's
//              checksum is made right, so that the fuzzer reaches the header
//              values and what lies behind the checksum;
//   bit 0 clear: the rest is the whole file, part header included.
// The file goes to a private scratch directory, made anew for each input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quillo::fuzzing {

// The private scratch directory of this process (its path; it may not exist yet).
const std::filesystem::path& ScratchDirectory();
// Writes the container file for the input and returns its path.
std::string WriteContainerFile(const uint8_t* data, size_t size);
// Removes the scratch directory and everything in it.
void RemoveContainerFile();

}  // namespace quillo::fuzzing
