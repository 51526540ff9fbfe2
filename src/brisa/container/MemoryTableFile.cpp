/*
 * A table file with 32-bit sizes and offsets over an in-memory stream. Each operation reaches the
 * stream through Stream(), which raises when Open(true) has not run, and each result from the
 * stream is passed through Clamp32.
 */
#include "brisa/container/MemoryTableFile.h"

#include <algorithm>

#include "base/Exception.h"

namespace quillo {

TMemoryStream& MemoryTableFile::Stream() {
  if (!stream_)
    throw Exception("TMemoryFile.Open - File cannot be open, only creation is available.");
  return *stream_;
}

void MemoryTableFile::Open(bool create) {
  if (!create)
    throw Exception("TMemoryFile.Open - File cannot be open, only creation is available.");
  stream_ = std::make_unique<TMemoryStream>();
}

void MemoryTableFile::SetSize(int32_t size) {
  // A negative size becomes 0.
  Stream().SetSize(std::max(size, 0));
}

int32_t MemoryTableFile::Read(void* buffer, int32_t count) {
  // A count of zero or less returns 0 before Stream() is called, so it does not raise even on an
  // unopened file.
  return count <= 0 ? 0 : Clamp32(Stream().Read(buffer, count));
}

int32_t MemoryTableFile::Seek(int32_t offset, SeekOrigin origin) {
  return Clamp32(Stream().Seek(offset, origin));
}

int32_t MemoryTableFile::Write(const void* buffer, int32_t count) {
  return count <= 0 ? 0 : Clamp32(Stream().Write(buffer, count));
}

}  // namespace quillo
