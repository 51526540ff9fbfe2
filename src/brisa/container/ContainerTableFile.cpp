/*
 * Adapts one ContainerFileSystem handle to the EngineFile interface. Opening turns the EngineFile
 * read-only and exclusive flags into a container open mode. Reads, seeks, writes and resizes are
 * passed on to that handle. After each read the container's LastError is kept, so ReadFailure can
 * name the cause.
 */
#include "brisa/container/ContainerTableFile.h"

namespace quillo {

ContainerTableFile::~ContainerTableFile() {
  Close();
}

bool ContainerTableFile::OpenAsFlagged(bool create) {
  // Closes any earlier handle first, without flushing.
  Release();
  const uint32_t mode = create ? TPageFileManager::kCreateMode
                               : (ReadOnly() ? 0u : 2u) | (Exclusive() ? 0x10u : 0x40u);
  handle_ = fs_.FileOpen(FileName(), mode);
  // Handles start at 1, so 0 or less means the open failed.
  return handle_ > 0;
}

void ContainerTableFile::Release() {
  if (handle_ <= 0) return;
  fs_.FileClose(handle_);
  handle_ = -1;
}

void ContainerTableFile::Close() {
  if (handle_ <= 0) return;
  // FileFlush flushes the whole container page file, not only this file.
  Flush();
  Release();
}

int64_t ContainerTableFile::Read(void* buffer, int64_t count) {
  const int64_t done = fs_.FileRead(handle_, buffer, count, pastChecksums_);
  readError_ = fs_.LastError();
  return done;
}

std::string ContainerTableFile::ReadFailure() const {
  const char* why = ContainerErrorText(readError_);
  return why == nullptr ? std::string() : FileName() + ": " + why;
}

int64_t ContainerTableFile::Seek(int64_t offset, SeekOrigin origin) {
  // Any origin other than Beginning or Current maps to 2, from the end.
  const int32_t code = origin == SeekOrigin::Beginning ? 0 : origin == SeekOrigin::Current ? 1 : 2;
  return fs_.FileSeek(handle_, code, offset);
}

int64_t ContainerTableFile::WriteBytes(const void* buffer, int64_t count) {
  return fs_.FileWrite(handle_, buffer, count);
}

}  // namespace quillo
