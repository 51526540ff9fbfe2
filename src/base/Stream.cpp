/*
 * Builds the non-virtual helpers on the virtual primitives. The default Size seeks to the end and
 * back, so it needs a stream that can seek.
 */
#include "base/Stream.h"

#include <algorithm>
#include <vector>

#include "base/Exception.h"

namespace quillo {

int64_t TStream::Size() {
  const int64_t position = Position();
  const int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 rewinds the source and copies all of it; a negative count copies nothing.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count <= 0) return 0;
  constexpr int64_t kChunk = 64 * 1024;
  std::vector<char> chunk(static_cast<size_t>(std::min(count, kChunk)));
  for (int64_t left = count; left > 0;) {
    const int64_t n = std::min(left, kChunk);
    // A short read or write raises, leaving the target partly copied.
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

}  // namespace quillo
