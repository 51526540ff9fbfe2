#pragma once
// A directory item: one file or folder of the container, 512 bytes stored,
// integers little-endian.
//   offset size field
//   0      4    FirstMapPageNo   first page of the file's map chain, -1 none (and for folders)
//   4      8    FileSize
//   12     8    CreationTime     UTC file time (100 ns since 1601-01-01)
//   20     8    LastWriteTime
//   28     8    LastAccessTime
//   36     4    Attributes       0 file, 16 folder
//   40     4    ParentID         item number of the containing folder, -1 the root
//   44     4    reserved
//   48     172  PasswordRecord   the file's own, zero when none
//   220    1    IsFolder
//   221    1    Deleted          1 = free slot
//   222    1    HasPassword
//   223    1    reserved
//   224    260  FileName         NUL-terminated, at most 259 characters
//   484    28   reserved

#include <cstdint>
#include <string>

#include "brisa/container/ContainerHeader.h"

namespace quillo {

inline constexpr int kDirItemSize = 512;
inline constexpr size_t kMaxItemNameLength = 259;
inline constexpr int32_t kFolderAttribute = 16;

struct DirectoryItem {
  int32_t FirstMapPageNo = -1;
  int64_t FileSize = 0;
  int64_t CreationTime = 0;
  int64_t LastWriteTime = 0;
  int64_t LastAccessTime = 0;
  int32_t Attributes = 0;
  int32_t ParentID = -1;
  TPasswordRecord PasswordRecord;
  bool IsFolder = false;
  bool Deleted = false;
  bool HasPassword = false;
  std::string FileName;  // at most kMaxItemNameLength bytes

  void Encode(uint8_t* out) const;
  void Decode(const uint8_t* in);
};

// The current local time at 2-second resolution, as a UTC file time.
int64_t NowAsFileTime();

}  // namespace quillo
