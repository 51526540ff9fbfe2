/*
 * Gives a part file size lookup, exact-count reads and writes and a piece-wise copy, all built
 * only on the subclass's Seek, Read and Write. A subclass therefore supplies just those primitives
 * and gets the rest.
 */
#include "brisa/container/PartFile.h"

#include <algorithm>
#include <vector>

#include "base/Exception.h"

namespace quillo {

PartFile::PartFile(std::string fileName, bool readOnly, bool exclusive)
    : fileName_(std::move(fileName)), readOnly_(readOnly), exclusive_(exclusive) {}

int64_t PartFile::Size() {
  const int64_t position = Position();
  const int64_t size = Seek(SeekOrigin::End, 0);
  SetPosition(position);
  return size;
}

void PartFile::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count)
    throw Exception("TBSFSAbstractFile.ReadBuffer - Stream read error");
}

void PartFile::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count)
    throw Exception("TBSFSAbstractFile.WriteBuffer - Stream write error");
}

int64_t PartFile::CopyFrom(PartFile& source, int64_t count) {
  constexpr int64_t kPiece = 61440;
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // A negative count copies nothing and returns 0. So does an empty source when count was 0.
  if (count <= 0) return 0;
  std::vector<char> piece(static_cast<size_t>(std::min(count, kPiece)));
  for (int64_t left = count; left > 0;) {
    // The copy goes through one buffer in pieces of at most 61440 bytes: 100000 bytes move as
    // 61440, then 38560.
    const int64_t n = std::min(left, kPiece);
    source.ReadBuffer(piece.data(), n);
    WriteBuffer(piece.data(), n);
    left -= n;
  }
  return count;
}

}  // namespace quillo
