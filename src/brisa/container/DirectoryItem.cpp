/*
 * Converts a directory item to and from its 512-byte stored form, and gives the current time as a
 * file time. Encode clears the whole slot first, so reserved bytes and an absent password record
 * are stored as zeros. Decode reads every field back, including the password record even when
 * HasPassword is clear.
 */
#include "brisa/container/DirectoryItem.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/LittleEndian.h"
#include "base/Reproducible.h"

namespace quillo {

void DirectoryItem::Encode(uint8_t* out) const {
  // Clearing first also ends the name: at most 259 bytes are copied into the 260-byte field, so
  // the last byte is always zero.
  std::memset(out, 0, kDirItemSize);
  StoreLE<int32_t>(out + 0, FirstMapPageNo);
  StoreLE<int64_t>(out + 4, FileSize);
  StoreLE<int64_t>(out + 12, CreationTime);
  StoreLE<int64_t>(out + 20, LastWriteTime);
  StoreLE<int64_t>(out + 28, LastAccessTime);
  StoreLE<int32_t>(out + 36, Attributes);
  StoreLE<int32_t>(out + 40, ParentID);
  if (HasPassword) PasswordRecord.Encode(out + 48);
  out[220] = IsFolder ? 1 : 0;
  out[221] = Deleted ? 1 : 0;
  out[222] = HasPassword ? 1 : 0;
  // A longer name is cut to 259 bytes here.
  std::memcpy(out + 224, FileName.data(), std::min(FileName.size(), kMaxItemNameLength));
}

void DirectoryItem::Decode(const uint8_t* in) {
  FirstMapPageNo = LoadLE<int32_t>(in + 0);
  FileSize = LoadLE<int64_t>(in + 4);
  CreationTime = LoadLE<int64_t>(in + 12);
  LastWriteTime = LoadLE<int64_t>(in + 20);
  LastAccessTime = LoadLE<int64_t>(in + 28);
  Attributes = LoadLE<int32_t>(in + 36);
  ParentID = LoadLE<int32_t>(in + 40);
  PasswordRecord.Decode(in + 48);
  IsFolder = in[220] != 0;
  Deleted = in[221] != 0;
  HasPassword = in[222] != 0;
  const auto* name = reinterpret_cast<const char*>(in + 224);
  // strnlen stops at the first NUL or after 259 bytes, so a field without a terminator still
  // yields at most 259 characters.
  FileName.assign(name, strnlen(name, kMaxItemNameLength));
}

int64_t NowAsFileTime() {
  // Seconds between 1601-01-01 and 1970-01-01.
  constexpr int64_t kEpochDifference = 11644473600LL;
  // Local time zones lie whole minutes from UTC, so rounding the UTC seconds
  // down to even equals rounding the local time to the DOS 2-second step.
  const int64_t now =
      ReproducibleTime().value_or(static_cast<int64_t>(std::time(nullptr)));
  // When ReproducibleTime holds a value, it replaces the clock. Example: now = 1001 becomes 1000;
  // adding the epoch difference and multiplying by 10^7 gives 100-ns units since 1601.
  return (now - now % 2 + kEpochDifference) * 10000000LL;
}

}  // namespace quillo
