#pragma once
// The largest part file the volume holding a container can take.

#include <cstdint>
#include <string>

#include "base/os/Env.h"

namespace quillo {

// The part-size answer for the largest file a volume of that kind holds.
inline constexpr int64_t kLargePartSize = 9223372036854775806;

// Asks the volume that holds fileName (or, for a file yet to be made, its
// directory): FAT/vfat 4,294,967,295; ISO 9660 0 (read-only media); UDF the
// bytes free to the caller; any other file system kLargePartSize. 0 when the
// volume cannot be asked.
int64_t MaxPartSizeForVolume(const std::string& fileName, Env& env = Env::Default());

// The answer for a volume as the Env describes it.
int64_t MaxPartSizeForVolume(const VolumeInfo& volume);

}  // namespace quillo
