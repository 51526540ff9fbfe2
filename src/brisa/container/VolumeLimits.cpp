#include "brisa/container/VolumeLimits.h"

#include <sys/statfs.h>

#include <limits>

namespace quillo {

namespace {

// File-system magic numbers of statfs.
constexpr int64_t kFatMagic = 0x4d44;  // msdos and vfat
constexpr int64_t kIso9660Magic = 0x9660;
constexpr int64_t kUdfMagic = 0x15013346;

constexpr int64_t kFatLargestFile = 4294967295;

std::string DirectoryOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

}  // namespace

int64_t MaxPartSizeForFileSystem(int64_t fileSystemType, int64_t freeBytes) {
  switch (fileSystemType) {
    case kFatMagic:
      return kFatLargestFile;
    case kIso9660Magic:
      return 0;
    case kUdfMagic:
      return freeBytes;
    default:
      return kLargePartSize;
  }
}

int64_t MaxPartSizeForVolume(const std::string& fileName) {
  struct statfs volume {};
  if (::statfs(fileName.c_str(), &volume) != 0 &&
      ::statfs(DirectoryOf(fileName).c_str(), &volume) != 0)
    return 0;
  const auto blockSize = static_cast<unsigned long long>(volume.f_bsize);
  const auto freeBlocks = static_cast<unsigned long long>(volume.f_bavail);
  const unsigned long long largest = std::numeric_limits<int64_t>::max();
  const unsigned long long freeBytes =
      blockSize != 0 && freeBlocks > largest / blockSize ? largest : freeBlocks * blockSize;
  return MaxPartSizeForFileSystem(static_cast<int64_t>(volume.f_type),
                                  static_cast<int64_t>(freeBytes));
}

}  // namespace quillo
