#include "brisa/container/DiskFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Exception.h"
#include "base/os/PosixIo.h"

namespace quillo {

namespace {

std::string SystemErrorText(int error) {
  return "System Error. Code: " + std::to_string(error) + ". " + std::strerror(error);
}

int Whence(SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Beginning:
      return SEEK_SET;
    case SeekOrigin::Current:
      return SEEK_CUR;
    case SeekOrigin::End:
      return SEEK_END;
  }
  return SEEK_SET;
}

// Moves the bytes of the pieces, in order, with as few vectored calls as the
// system allows, retrying after interrupts and short transfers. transfer(vector,
// n, done) moves up to the bytes of n iovecs at done bytes past the start.
// Returns the bytes moved; fewer than the pieces hold at the end of the file
// or on an error.
template <class Transfer>
int64_t TransferVector(std::span<const TIoPiece> pieces, Transfer transfer) {
  constexpr size_t kMaxVector = 256;  // well below IOV_MAX
  iovec vector[kMaxVector];
  int64_t done = 0;
  size_t next = 0;    // the first piece not yet done
  size_t partly = 0;  // bytes of it already moved
  size_t fresh = 0;   // bytes the last call moved, not yet accounted to pieces
  for (;;) {
    while (next < pieces.size() && fresh >= pieces[next].Size - partly) {
      fresh -= pieces[next].Size - partly;
      ++next;
      partly = 0;
    }
    if (next == pieces.size()) return done;
    partly += fresh;
    int n = 0;
    for (size_t i = next; i < pieces.size() && n < static_cast<int>(kMaxVector); ++i, ++n) {
      const size_t skip = i == next ? partly : 0;
      vector[n] = {static_cast<char*>(pieces[i].Data) + skip, pieces[i].Size - skip};
    }
    const ssize_t moved = transfer(vector, n, done);
    if (moved < 0 && errno == EINTR) {
      fresh = 0;
      continue;
    }
    if (moved <= 0) return done;
    done += moved;
    fresh = static_cast<size_t>(moved);
  }
}

}  // namespace

TBSFSDiskFile::~TBSFSDiskFile() {
  Close();
}

void TBSFSDiskFile::SetExclusive(bool exclusive) {
  if (exclusive == Exclusive()) return;
  TBSFSAbstractFile::SetExclusive(exclusive);
  Reopen();
}

void TBSFSDiskFile::SetReadOnly(bool readOnly) {
  if (readOnly == ReadOnly()) return;
  TBSFSAbstractFile::SetReadOnly(readOnly);
  Reopen();
}

void TBSFSDiskFile::Reopen() {
  if (!IsOpen()) return;
  const int64_t position = Position();
  Close();
  if (Open(false)) SetPosition(position);
}

void TBSFSDiskFile::SetSize(int64_t size) {
  if (::lseek(fd_, size, SEEK_SET) < 0 || ::ftruncate(fd_, size) != 0)
    throw Exception(SystemErrorText(errno));
}

void TBSFSDiskFile::Close() {
  if (fd_ < 0) return;
  if (!ReadOnly()) Flush();
  ::close(fd_);
  fd_ = -1;
}

void TBSFSDiskFile::Flush() {
  if (fd_ >= 0) ::fsync(fd_);
}

bool TBSFSDiskFile::TakeLocks() {
  if (::flock(fd_, (Exclusive() ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return false;
  if (ReadOnly()) return true;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file, however long
  return ::fcntl(fd_, F_OFD_SETLK, &whole) == 0;
}

bool TBSFSDiskFile::Open(bool create) {
  openError_.clear();
  if (fd_ >= 0) return true;
  const int access = ReadOnly() ? O_RDONLY : O_RDWR;
  // O_NONBLOCK keeps a FIFO from stalling the open; only regular files are accepted.
  fd_ = ::open(FileName().c_str(), access | (create ? O_CREAT : 0) | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    openError_ = std::strerror(errno);
    return false;
  }
  struct stat entry {};
  if (::fstat(fd_, &entry) != 0 || !S_ISREG(entry.st_mode))
    openError_ = "not a regular file";
  else if (!TakeLocks())
    openError_ = errno == EWOULDBLOCK || errno == EACCES ? "the file is in use by another process"
                                                         : std::strerror(errno);
  else if (create && ::ftruncate(fd_, 0) != 0)
    openError_ = std::strerror(errno);
  if (!openError_.empty()) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
  return true;
}

int64_t TBSFSDiskFile::Read(void* buffer, int64_t count) {
  return fd_ < 0 ? 0 : ReadFully(fd_, buffer, count);
}

int64_t TBSFSDiskFile::Seek(SeekOrigin origin, int64_t offset) {
  return fd_ < 0 ? -1 : ::lseek(fd_, offset, Whence(origin));
}

int64_t TBSFSDiskFile::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0) return 0;
  if (count == 0) {  // a zero-length write ends the file here
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    static_cast<void>(here >= 0 && ::ftruncate(fd_, here) == 0);
    return 0;
  }
  return WriteFully(fd_, buffer, count);
}

int64_t TBSFSDiskFile::ReadAt(int64_t position, std::span<const TIoPiece> pieces) {
  if (fd_ < 0 || position < 0) return 0;
  return TransferVector(pieces, [&](const iovec* vector, int n, int64_t done) {
    return ::preadv(fd_, vector, n, position + done);
  });
}

int64_t TBSFSDiskFile::WriteAt(int64_t position, std::span<const TIoPiece> pieces) {
  if (fd_ < 0 || position < 0) return 0;
  return TransferVector(pieces, [&](const iovec* vector, int n, int64_t done) {
    return ::pwritev(fd_, vector, n, position + done);
  });
}

}  // namespace quillo
