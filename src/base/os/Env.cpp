/*
 * Wraps a single buffer as one IoPiece and hands it to ReadAt or WriteAt.
 */
#include "base/os/Env.h"

namespace quillo {

int64_t OsFile::Read(int64_t position, void* buffer, int64_t count) {
  // A zero or negative count returns 0 before the cast to size_t could turn it into a huge size.
  if (count <= 0) return 0;
  const IoPiece piece{buffer, static_cast<size_t>(count)};
  return ReadAt(position, std::span(&piece, 1));
}

int64_t OsFile::Write(int64_t position, const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // The cast is needed only because IoPiece holds a non-const pointer.
  const IoPiece piece{const_cast<void*>(buffer), static_cast<size_t>(count)};
  return WriteAt(position, std::span(&piece, 1));
}

}  // namespace quillo
