#include "base/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Exception.h"
#include "base/os/PosixIo.h"

namespace quillo {

namespace {

int OpenFlags(FileMode mode) {
  switch (mode) {
    case FileMode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case FileMode::OpenRead: return O_RDONLY;
    case FileMode::OpenWrite: return O_WRONLY;
    case FileMode::OpenReadWrite: return O_RDWR;
  }
  return O_RDONLY;
}

std::string SystemError() { return std::strerror(errno); }

}  // namespace

TFileStream::TFileStream(const std::string& fileName, FileMode mode) : fileName_(fileName) {
  fd_ = ::open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (mode == FileMode::Create)
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemError());
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemError());
  }
}

TFileStream::~TFileStream() { ::close(fd_); }

int64_t TFileStream::Read(void* buffer, int64_t count) { return ReadFully(fd_, buffer, count); }

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  return WriteFully(fd_, buffer, count);
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Beginning ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (position < 0) throw EStreamError("Cannot seek in \"" + fileName_ + "\". " + SystemError());
  return position;
}

void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    throw EStreamError("Cannot set the size of \"" + fileName_ + "\". " + SystemError());
  if (Position() > size) SetPosition(size);
}

}  // namespace quillo
