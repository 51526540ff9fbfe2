#include "brisa/container/TableFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "base/Exception.h"
#include "base/StrUtils.h"

namespace quillo {

namespace {

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t TableFile::Size() {
  const int32_t position = Position();
  const int32_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

void TableFile::ReadBuffer(void* buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count)
    throw Exception("TAbstractFile.ReadBuffer - Stream read error");
}

void TableFile::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count)
    throw Exception("TAbstractFile.WriteBuffer - Stream write error");
}

int32_t TableFile::CopyFrom(TableFile& source, int32_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, 61440)));
  for (int32_t left = count; left > 0;) {
    const int32_t piece = std::min(left, static_cast<int32_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), piece);
    WriteBuffer(buffer.data(), piece);
    left -= piece;
  }
  return count;
}

void TableFile::Replace(const void* buffer, int32_t count) {
  Seek(0, SeekOrigin::Beginning);
  WriteBuffer(buffer, count);
  SetSize(count);
}

void TableFile::OpenWithReadOnlyFallback(const std::string& path) {
  if (TryOpen()) return;
  if (!ReadOnly()) {
    SetReadOnly(true);
    if (TryOpen()) return;
    SetReadOnly(false);
  }
  throw Exception("Cannot open file " + DoubleQuoted(path));
}

// ---- DiskTableFile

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

// ---- MemoryTableFile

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
  Stream().SetSize(std::max(size, 0));
}

int32_t MemoryTableFile::Read(void* buffer, int32_t count) {
  return count <= 0 ? 0 : Clamp32(Stream().Read(buffer, count));
}

int32_t MemoryTableFile::Seek(int32_t offset, SeekOrigin origin) {
  return Clamp32(Stream().Seek(offset, origin));
}

int32_t MemoryTableFile::Write(const void* buffer, int32_t count) {
  return count <= 0 ? 0 : Clamp32(Stream().Write(buffer, count));
}

// ---- ContainerTableFile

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
