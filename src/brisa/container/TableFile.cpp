/*
 * Implements TableFile's shared helpers on top of its pure virtual Seek, Read, Write and SetSize.
 * These cover size lookup, exact-count transfers, piece-wise copying, whole-content replacement
 * and a read-only retry when opening.
 */
#include "brisa/container/TableFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "base/Exception.h"
#include "base/StrUtils.h"

namespace quillo {

int32_t TableFile::Clamp32(int64_t v) {
  // Values outside 32 bits saturate: 5000000000 becomes 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t TableFile::Size() {
  const int32_t position = Position();
  const int32_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

void TableFile::ReadBuffer(void* buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count)
    throw Exception("TAbstractFile.ReadBuffer - Stream read error");
}

void TableFile::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count)
    throw Exception("TAbstractFile.WriteBuffer - Stream write error");
}

int32_t TableFile::CopyFrom(TableFile& source, int32_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // Copies through one buffer in pieces of at most 61440 bytes.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, 61440)));
  for (int32_t left = count; left > 0;) {
    const int32_t piece = std::min(left, static_cast<int32_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), piece);
    WriteBuffer(buffer.data(), piece);
    left -= piece;
  }
  return count;
}

void TableFile::Replace(const void* buffer, int32_t count) {
  Seek(0, SeekOrigin::Beginning);
  WriteBuffer(buffer, count);
  // Truncating after the write drops any old bytes past count and leaves the position at count.
  SetSize(count);
}

void TableFile::OpenWithReadOnlyFallback(const std::string& path) {
  if (TryOpen()) return;
  if (!ReadOnly()) {
    SetReadOnly(true);
    if (TryOpen()) return;
    // Restores the flag, so a failed open leaves the file's read-only setting as it was.
    SetReadOnly(false);
  }
  throw Exception("Cannot open file " + DoubleQuoted(path));
}

}  // namespace quillo
