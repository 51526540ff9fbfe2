/*
 * Keeps a part file's bytes in an in-memory stream that Open(true) makes and Close drops.
 * Sequential Read, Write and Seek pass straight to the stream. ReadAt copies from the stream's
 * bytes without moving its position. WriteAt seeks to its position, writes, and then puts back the
 * remembered position, so positional I/O never disturbs sequential callers.
 */
#include "brisa/container/MemoryPartFile.h"

#include <algorithm>
#include <cstring>

#include "base/Exception.h"

namespace quillo {

void MemoryPartFile::SetSize(int64_t size) {
  if (stream_) stream_->SetSize(size);
}

bool MemoryPartFile::Open(bool create) {
  if (!create)
    throw Exception("TBSFSMemoryFile.Open - File cannot be open, only creation is available.");
  stream_ = std::make_unique<TMemoryStream>();
  return true;
}

int64_t MemoryPartFile::Read(void* buffer, int64_t count) {
  return stream_ ? stream_->Read(buffer, count) : 0;
}

// The stream takes the offset before the origin, the reverse of this method's order.
int64_t MemoryPartFile::Seek(SeekOrigin origin, int64_t offset) {
  return stream_ ? stream_->Seek(offset, origin) : -1;
}

int64_t MemoryPartFile::Write(const void* buffer, int64_t count) {
  return stream_ ? stream_->Write(buffer, count) : 0;
}

int64_t MemoryPartFile::ReadAt(int64_t position, std::span<const IoPiece> pieces) {
  const std::string_view bytes = Bytes();
  // A position at or past the end reads nothing. This also covers a closed file, whose Bytes() is
  // empty.
  if (position < 0 || static_cast<uint64_t>(position) >= bytes.size()) return 0;
  std::string_view rest = bytes.substr(static_cast<size_t>(position));
  int64_t done = 0;
  for (const IoPiece& piece : pieces) {
    const size_t n = std::min(piece.Size, rest.size());
    if (n > 0) std::memcpy(piece.Data, rest.data(), n);
    rest.remove_prefix(n);
    done += static_cast<int64_t>(n);
    // A short piece means the content ran out, so later pieces are left untouched and the count
    // stops there.
    if (n < piece.Size) break;
  }
  return done;
}

int64_t MemoryPartFile::WriteAt(int64_t position, std::span<const IoPiece> pieces) {
  if (!stream_ || position < 0) return 0;
  // The stream's own position is saved here and restored after the writes.
  const int64_t remembered = stream_->Position();
  stream_->Seek(position, SeekOrigin::Beginning);
  int64_t done = 0;
  for (const IoPiece& piece : pieces) {
    const auto size = static_cast<int64_t>(piece.Size);
    const int64_t written = size > 0 ? stream_->Write(piece.Data, size) : 0;
    done += written;
    // A short write ends the loop; only the bytes actually written are counted.
    if (written < size) break;
  }
  stream_->Seek(remembered, SeekOrigin::Beginning);
  return done;
}

std::string_view MemoryPartFile::Bytes() const {
  return stream_ ? stream_->Bytes() : std::string_view();
}

}  // namespace quillo
