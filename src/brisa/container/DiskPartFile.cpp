/*
 * A part file on disk opened through env_, keeping its own position for Read, Write and Seek like
 * DiskFile. Changing the exclusive or read-only flag reopens an open file, so the new sharing and
 * write locks take effect. The position is kept across the reopen.
 */
#include "brisa/container/DiskPartFile.h"

#include "base/Exception.h"

namespace quillo {

DiskPartFile::~DiskPartFile() {
  Close();
}

void DiskPartFile::SetExclusive(bool exclusive) {
  // An unchanged flag causes no reopen.
  if (exclusive == Exclusive()) return;
  PartFile::SetExclusive(exclusive);
  Reopen();
}

void DiskPartFile::SetReadOnly(bool readOnly) {
  if (readOnly == ReadOnly()) return;
  PartFile::SetReadOnly(readOnly);
  Reopen();
}

void DiskPartFile::Reopen() {
  if (!IsOpen()) return;
  // The position is saved because Open resets it. If the reopen fails, the file stays closed.
  const int64_t position = position_;
  Close();
  if (Open(false)) position_ = position;
}

void DiskPartFile::SetSize(int64_t size) {
  // The position is set before truncating, so it holds even when truncation raises.
  position_ = size;
  if (const OsStatus status = file_->Truncate(size); !status.Ok())
    throw Exception("System Error. Code: " + std::to_string(status.Code()) + ". " + status.Text());
}

void DiskPartFile::Close() {
  if (!file_) return;
  if (!ReadOnly()) Flush();
  file_.reset();
}

void DiskPartFile::Flush() {
  if (file_) file_->Sync();
}

bool DiskPartFile::Open(bool create) {
  openError_.clear();
  // An open file returns true without taking new options; Reopen closes first for that reason.
  if (file_) return true;
  OpenOptions options;
  options.write = !ReadOnly();
  // Creating also truncates an existing file.
  options.create = options.truncate = create;
  options.sharing = Exclusive() ? FileSharing::Exclusive : FileSharing::Shared;
  options.singleWriter = !ReadOnly();
  options.regularOnly = true;
  OsStatus status;
  // FileName() is used as the path as it stands, with no directory prefix.
  file_ = env_.Open(FileName(), options, &status);
  if (!file_) {
    openError_ = status.Text();
    return false;
  }
  position_ = 0;
  return true;
}

int64_t DiskPartFile::Read(void* buffer, int64_t count) {
  if (!file_) return 0;
  const int64_t moved = file_->Read(position_, buffer, count);
  position_ += moved;
  return moved;
}

int64_t DiskPartFile::Seek(SeekOrigin origin, int64_t offset) {
  if (!file_) return -1;
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position_;
  if (origin == SeekOrigin::End) base = file_->Size();
  // A place before the start is refused, and the position is kept.
  if (base < 0 || base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}

int64_t DiskPartFile::Write(const void* buffer, int64_t count) {
  if (!file_ || count < 0) return 0;
  if (count == 0) {  // a zero-length write ends the file here
    static_cast<void>(file_->Truncate(position_));
    return 0;
  }
  // Only the bytes actually written advance the position.
  const int64_t moved = file_->Write(position_, buffer, count);
  position_ += moved;
  return moved;
}

// A closed file reads nothing and returns 0.
int64_t DiskPartFile::ReadAt(int64_t position, std::span<const IoPiece> pieces) {
  return file_ ? file_->ReadAt(position, pieces) : 0;
}

int64_t DiskPartFile::WriteAt(int64_t position, std::span<const IoPiece> pieces) {
  return file_ ? file_->WriteAt(position, pieces) : 0;
}

}  // namespace quillo
