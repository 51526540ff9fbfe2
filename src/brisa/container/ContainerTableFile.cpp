#include "brisa/container/ContainerTableFile.h"

#include "base/Exception.h"
#include "base/StrUtils.h"

namespace quillo {

ContainerTableFile::~ContainerTableFile() {
  Close();
}

bool ContainerTableFile::TryOpen() {
  const uint32_t mode = (ReadOnly() ? 0u : 2u) | (Exclusive() ? 0x10u : 0x40u);
  handle_ = fs_.FileOpen(prefix_ + FileName(), mode);
  return handle_ > 0;
}

void ContainerTableFile::Open(bool create) {
  Close();
  if (create) {
    handle_ = fs_.FileOpen(prefix_ + FileName(), TPageFileManager::kCreateMode);
    if (handle_ <= 0) throw Exception("Cannot create file " + DoubleQuoted(FileName()));
    return;
  }
  OpenWithReadOnlyFallback(FileName());
}

void ContainerTableFile::Close() {
  if (handle_ <= 0) return;
  Flush();
  fs_.FileClose(handle_);
  handle_ = -1;
}

void ContainerTableFile::Reopen() {
  if (handle_ <= 0) return;
  const int64_t position = fs_.FileSeek(handle_, 1, 0);
  fs_.FileClose(handle_);
  handle_ = -1;
  OpenWithReadOnlyFallback(FileName());
  fs_.FileSeek(handle_, 0, position);
}

void ContainerTableFile::SetExclusive(bool exclusive) {
  if (exclusive == Exclusive()) return;
  TableFile::SetExclusive(exclusive);
  Reopen();
}

void ContainerTableFile::SetReadOnly(bool readOnly) {
  if (readOnly == ReadOnly()) return;
  TableFile::SetReadOnly(readOnly);
  Reopen();
}

void ContainerTableFile::SetSize(int32_t size) {
  fs_.FileSetSize(handle_, size);
}

int32_t ContainerTableFile::Read(void* buffer, int32_t count) {
  return Clamp32(fs_.FileRead(handle_, buffer, count));
}

int32_t ContainerTableFile::Seek(int32_t offset, SeekOrigin origin) {
  const int32_t code = origin == SeekOrigin::Beginning ? 0 : origin == SeekOrigin::Current ? 1 : 2;
  return Clamp32(fs_.FileSeek(handle_, code, offset));
}

int32_t ContainerTableFile::Write(const void* buffer, int32_t count) {
  return Clamp32(fs_.FileWrite(handle_, buffer, count));
}

}  // namespace quillo
