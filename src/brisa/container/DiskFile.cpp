/*
 * Implements EngineFile on an OsFile from the Env. Read, WriteBytes and Seek use a position kept
 * here, while ReadAt and WriteBytesAt take explicit positions and leave it alone. OpenAsFlagged
 * picks the open options from the role and the read-only and exclusive flags. ReplaceBytes writes
 * a sibling file, renames it over the path, and then reopens it.
 */
#include "brisa/container/DiskFile.h"

#include <cerrno>
#include <cstring>

#include "base/Exception.h"
#include "base/StrUtils.h"

namespace quillo {

DiskFile::DiskFile(std::string fileName, DiskFileOptions options)
    : EngineFile(std::move(fileName), options.role),
      env_(*options.env),
      directory_(std::move(options.directory)) {
  SetReadOnly(options.readOnly);
  SetExclusive(options.exclusive);
}

DiskFile::~DiskFile() {
  Close();
}

bool DiskFile::OpenAsFlagged(bool create) {
  Release();
  OpenOptions options;
  // Creating always opens for writing, even when the file is read-only.
  options.write = create || !ReadOnly();
  options.create = options.truncate = create;
  if (Role() == FileRole::Part) {
    options.sharing = Exclusive() ? FileSharing::Exclusive : FileSharing::Shared;
    options.singleWriter = options.write;
    options.regularOnly = true;
  } else if (Exclusive()) {
    options.sharing = FileSharing::Exclusive;
  }
  OsStatus status;
  file_ = env_.Open(Path(), options, &status);
  // The OS error text is kept when the open fails; a failed open leaves file_ null.
  if (!file_) openError_ = status.Text();
  position_ = 0;
  return file_ != nullptr;
}

void DiskFile::Close() {
  if (!file_) return;
  // Only a writable file is synced; a temporary file is removed after it is released.
  if (!ReadOnly()) file_->Sync();
  file_.reset();
  if (Temporary()) env_.Remove(Path());
}

void DiskFile::Flush() {
  if (file_) file_->Sync();
}

void DiskFile::Resize(int64_t size) {
  const OsStatus status =
      !file_ || size < 0 ? OsStatus::Error(EBADF, std::strerror(EBADF)) : file_->Truncate(size);
  if (!status.Ok())
    throw Exception("Cannot set the size of " + DoubleQuoted(Path()) + ": " + status.Text());
  // The position moves to the new end of the file.
  position_ = size;
}

int64_t DiskFile::Read(void* buffer, int64_t count) {
  if (!file_ || count <= 0) return 0;
  // Only the bytes actually read advance the position.
  const int64_t got = file_->Read(position_, buffer, count);
  position_ += got;
  return got;
}

int64_t DiskFile::Seek(int64_t offset, SeekOrigin origin) {
  if (!file_) return -1;
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position_;
  if (origin == SeekOrigin::End) base = file_->Size();
  // A place before the start is refused and the position kept.
  if (base < 0 || base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}

int64_t DiskFile::WriteBytes(const void* buffer, int64_t count) {
  if (!file_ || count < 0) return 0;
  if (count == 0) {
    // Nothing is written either way; a failed truncation shows in the size.
    static_cast<void>(file_->Truncate(position_));
    return 0;
  }
  const int64_t put = file_->Write(position_, buffer, count);
  position_ += put;
  return put;
}

int64_t DiskFile::ReadAt(int64_t position, std::span<const IoPiece> pieces) {
  return file_ ? file_->ReadAt(position, pieces) : 0;
}

int64_t DiskFile::WriteBytesAt(int64_t position, std::span<const IoPiece> pieces) {
  return file_ ? file_->WriteAt(position, pieces) : 0;
}

void DiskFile::ReplaceBytes(const void* buffer, int64_t count) {
  const std::string path = Path();
  // The sibling's path is the file's path with ".new" appended.
  const std::string fresh = path + ".new";
  OpenOptions options;
  options.write = options.create = options.truncate = true;
  OsStatus status;
  std::unique_ptr<OsFile> file =
      !file_ || ReadOnly() || Temporary() ? nullptr : env_.Open(fresh, options, &status);
  // Where no file can be made beside it, the file is written in place.
  if (!file) {
    EngineFile::ReplaceBytes(buffer, count);
    return;
  }
  if (file->Write(0, buffer, count) != count)
    status =
        file->LastError().Ok() ? OsStatus::Error(ENOSPC, std::strerror(ENOSPC)) : file->LastError();
  // The sibling is closed before it is renamed.
  file.reset();
  if (status.Ok()) status = env_.Rename(fresh, path);
  if (!status.Ok()) {
    // On any failure, the sibling is removed and the old file keeps its bytes.
    env_.Remove(fresh);
    throw Exception("Cannot write " + DoubleQuoted(path) + ": " + status.Text());
  }
  // The open file still holds the old bytes; the new ones take their place.
  Reopen();
  // The position is left at the end of the new content.
  position_ = count;
}

}  // namespace quillo
