/*
 * Maps the volume kind the Env reports to the largest part file: fixed limits for FAT and ordinary
 * volumes, the free bytes for UDF, and 0 for ISO 9660 and unknown volumes.
 */
#include "brisa/container/VolumeLimits.h"

namespace quillo {

namespace {

constexpr int64_t kFatLargestFile = 4294967295;

}  // namespace

int64_t MaxPartSizeForVolume(const VolumeInfo& volume) {
  switch (volume.kind) {
    case VolumeKind::Unknown:
    case VolumeKind::Iso9660:
      return 0;
    case VolumeKind::Fat:
      return kFatLargestFile;
    case VolumeKind::Udf:
      return volume.freeBytes;
    case VolumeKind::Ordinary:
      return kLargePartSize;
  }
  return 0;
}

int64_t MaxPartSizeForVolume(const std::string& fileName, Env& env) {
  return MaxPartSizeForVolume(env.Volume(fileName));
}

}  // namespace quillo
