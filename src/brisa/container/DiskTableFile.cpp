#include "brisa/container/DiskTableFile.h"

#include <cerrno>
#include <cstring>

#include "base/Exception.h"
#include "base/StrUtils.h"

namespace quillo {

DiskTableFile::DiskTableFile(std::string fileName, std::string directory, Env& env)
    : TableFile(std::move(fileName)), env_(env), directory_(std::move(directory)) {}

DiskTableFile::~DiskTableFile() {
  Close();
}

bool DiskTableFile::OpenFile(bool create) {
  OpenOptions options;
  options.write = create || !ReadOnly();
  options.create = options.truncate = create;
  // Without sharing, no other opener may hold the file at the same time.
  if (Exclusive()) options.sharing = FileSharing::Exclusive;
  OsStatus status;
  file_ = env_.Open(Path(), options, &status);
  position_ = 0;
  return file_ != nullptr;
}

bool DiskTableFile::TryOpen() {
  return OpenFile(false);
}

void DiskTableFile::Open(bool create) {
  Close();
  if (create) {
    if (!OpenFile(true)) throw Exception("Cannot create file " + DoubleQuoted(Path()));
    return;
  }
  OpenWithReadOnlyFallback(Path());
}

void DiskTableFile::Close() {
  if (!file_) return;
  file_->Sync();
  file_.reset();
  // A temporary file is gone once closed.
  if (Temporary()) env_.Remove(Path());
}

void DiskTableFile::Flush() {
  if (file_) file_->Sync();
}

void DiskTableFile::Reopen() {
  if (!file_) return;
  const int64_t position = position_;
  file_.reset();
  OpenWithReadOnlyFallback(Path());
  position_ = position;
}

void DiskTableFile::SetExclusive(bool exclusive) {
  if (exclusive == Exclusive()) return;
  TableFile::SetExclusive(exclusive);
  Reopen();
}

void DiskTableFile::SetReadOnly(bool readOnly) {
  if (readOnly == ReadOnly()) return;
  TableFile::SetReadOnly(readOnly);
  Reopen();
}

void DiskTableFile::SetSize(int32_t size) {
  const OsStatus status =
      !file_ || size < 0 ? OsStatus::Error(EBADF, std::strerror(EBADF)) : file_->Truncate(size);
  if (!status.Ok())
    throw Exception("Cannot set the size of " + DoubleQuoted(Path()) + ": " + status.Text());
  position_ = size;
}

int32_t DiskTableFile::Read(void* buffer, int32_t count) {
  if (!file_ || count <= 0) return 0;
  const int64_t got = file_->Read(position_, buffer, count);
  position_ += got;
  return static_cast<int32_t>(got);
}

int32_t DiskTableFile::Seek(int32_t offset, SeekOrigin origin) {
  if (!file_) return -1;
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position_;
  if (origin == SeekOrigin::End) base = file_->Size();
  // A place before the start is refused and the position kept.
  if (base < 0 || base + offset < 0) return -1;
  position_ = base + offset;
  return Clamp32(position_);
}

int32_t DiskTableFile::Write(const void* buffer, int32_t count) {
  if (!file_ || count < 0) return 0;
  if (count == 0) {
    // Nothing is written either way; a failed truncation shows in the size.
    static_cast<void>(file_->Truncate(position_));
    return 0;
  }
  const int64_t put = file_->Write(position_, buffer, count);
  position_ += put;
  return static_cast<int32_t>(put);
}

void DiskTableFile::Replace(const void* buffer, int32_t count) {
  const std::string path = Path();
  const std::string fresh = path + ".new";
  OpenOptions options;
  options.write = options.create = options.truncate = true;
  OsStatus status;
  std::unique_ptr<OsFile> file =
      !file_ || ReadOnly() || Temporary() ? nullptr : env_.Open(fresh, options, &status);
  // Where no file can be made beside it, the file is written in place.
  if (!file) {
    TableFile::Replace(buffer, count);
    return;
  }
  if (file->Write(0, buffer, count) != count)
    status =
        file->LastError().Ok() ? OsStatus::Error(ENOSPC, std::strerror(ENOSPC)) : file->LastError();
  file.reset();
  if (status.Ok()) status = env_.Rename(fresh, path);
  if (!status.Ok()) {
    env_.Remove(fresh);
    throw Exception("Cannot write " + DoubleQuoted(path) + ": " + status.Text());
  }
  // The open file still holds the old bytes; the new ones take their place.
  Reopen();
  position_ = count;
}

}  // namespace quillo
