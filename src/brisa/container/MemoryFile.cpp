/*
 * Backs an EngineFile with an in-memory stream that only the create path makes. Reads, seeks,
 * writes and resizes act on that stream. While there is none, they return 0 or -1 and have no
 * effect. Close drops the stream only in the part role, so a table-role file keeps its bytes.
 */
#include "brisa/container/MemoryFile.h"

#include <algorithm>

#include "base/Exception.h"

namespace quillo {

bool MemoryFile::OpenAsFlagged(bool create) {
  // The error message names the class that fits the file's role.
  if (!create)
    throw Exception(std::string(Role() == FileRole::Part ? "TBSFSMemoryFile" : "TMemoryFile") +
                    ".Open - File cannot be open, only creation is available.");
  stream_ = std::make_unique<TMemoryStream>();
  return true;
}

void MemoryFile::Close() {
  if (Role() == FileRole::Part) stream_.reset();
}

void MemoryFile::Resize(int64_t size) {
  // A negative size is clamped to an empty stream.
  if (stream_) stream_->SetSize(std::max<int64_t>(size, 0));
}

int64_t MemoryFile::Read(void* buffer, int64_t count) {
  return stream_ && count > 0 ? stream_->Read(buffer, count) : 0;
}

int64_t MemoryFile::Seek(int64_t offset, SeekOrigin origin) {
  return stream_ ? stream_->Seek(offset, origin) : -1;
}

int64_t MemoryFile::WriteBytes(const void* buffer, int64_t count) {
  return stream_ && count > 0 ? stream_->Write(buffer, count) : 0;
}

std::string_view MemoryFile::Bytes() const {
  return stream_ ? stream_->Bytes() : std::string_view();
}

}  // namespace quillo
