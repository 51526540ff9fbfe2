/*
 * A file held only in memory, backed by a TMemoryStream that Open(true) makes. Before that, reads
 * and writes return 0, Seek returns -1, Bytes is empty and SetSize does nothing.
 */
#include "engine/container/MemoryFile.h"

#include "platform/classes/Exception.h"

namespace quillo {

void TBSFSMemoryFile::SetSize(int64_t size) {
  if (stream_) stream_->SetSize(size);
}

bool TBSFSMemoryFile::Open(bool create) {
  // Open(false) throws rather than returning false.
  if (!create)
    throw Exception("TBSFSMemoryFile.Open - File cannot be open, only creation is available.");
  // Calling Open(true) again replaces the stream and drops its bytes.
  stream_ = std::make_unique<TMemoryStream>();
  return true;
}

int64_t TBSFSMemoryFile::Read(void* buffer, int64_t count) {
  return stream_ ? stream_->Read(buffer, count) : 0;
}

int64_t TBSFSMemoryFile::Seek(SeekOrigin origin, int64_t offset) {
  // Note that the stream takes offset first, then origin.
  return stream_ ? stream_->Seek(offset, origin) : -1;
}

int64_t TBSFSMemoryFile::Write(const void* buffer, int64_t count) {
  return stream_ ? stream_->Write(buffer, count) : 0;
}

std::string_view TBSFSMemoryFile::Bytes() const {
  return stream_ ? stream_->Bytes() : std::string_view();
}

}  // namespace quillo
