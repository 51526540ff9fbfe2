/*
 * Wraps a file opened through Env::Default() as a stream with its own position. Each read or write
 * goes to the file at position_ and moves it by the bytes actually moved. Seek only sets the
 * position, and SetSize truncates the file and pulls the position back inside the new size.
 * Failing to open throws EFCreateError for Create and EFOpenError for any other mode.
 */
#include "base/FileStream.h"

#include <cerrno>
#include <cstring>

#include "base/Exception.h"

namespace quillo {

namespace {

OpenOptions OptionsFor(FileMode mode) {
  OpenOptions options;
  // OpenRead opens read-only. Create also creates and truncates, and any other mode writes to the
  // file as it stands.
  options.write = mode != FileMode::OpenRead;
  options.create = options.truncate = mode == FileMode::Create;
  return options;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, FileMode mode) : fileName_(fileName) {
  OsStatus status;
  file_ = Env::Default().Open(fileName, OptionsFor(mode), &status);
  if (!file_) {
    if (mode == FileMode::Create)
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + status.Text());
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + status.Text());
  }
}

TFileStream::~TFileStream() = default;

int64_t TFileStream::Read(void* buffer, int64_t count) {
  const int64_t moved = file_->Read(position_, buffer, count);
  position_ += moved;
  return moved;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const int64_t moved = file_->Write(position_, buffer, count);
  position_ += moved;
  return moved;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position_;
  if (origin == SeekOrigin::End) base = file_->Size();
  // Seeking past the end is allowed; only a negative result is refused, such as an offset of -10
  // from position 4.
  if (base < 0 || base + offset < 0)
    throw EStreamError("Cannot seek in \"" + fileName_ + "\". " + std::strerror(EINVAL));
  position_ = base + offset;
  return position_;
}

void TFileStream::SetSize(int64_t size) {
  if (const OsStatus status = file_->Truncate(size); !status.Ok())
    throw EStreamError("Cannot set the size of \"" + fileName_ + "\". " + status.Text());
  if (position_ > size) position_ = size;
}

}  // namespace quillo
