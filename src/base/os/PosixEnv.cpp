// The Env over POSIX (Linux): the only file of the program that calls the
// operating system directly.

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <vector>

#include "base/os/Env.h"

namespace quillo {

namespace {

OsStatus SystemError(int code) {
  return OsStatus::Error(code, std::strerror(code));
}

OsStatus LastSystemError() {
  return SystemError(errno);
}

// Moves the bytes of the pieces, in order, with as few vectored calls as the
// system allows, retrying after interrupts and short transfers. transfer(vector,
// n, done) moves up to the bytes of n iovecs at done bytes past the start.
// Returns the bytes moved; fewer than the pieces hold at the end of the file
// or on an error (then error is set).
template <class Transfer>
int64_t TransferVector(std::span<const IoPiece> pieces, OsStatus& error, Transfer transfer) {
  constexpr size_t kMaxVector = 256;  // well below IOV_MAX
  iovec vector[kMaxVector];
  int64_t done = 0;
  size_t next = 0;    // the first piece not yet done
  size_t partly = 0;  // bytes of it already moved
  size_t fresh = 0;   // bytes the last call moved, not yet accounted to pieces
  error = OsStatus();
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
    if (moved < 0) error = LastSystemError();
    if (moved <= 0) return done;
    done += moved;
    fresh = static_cast<size_t>(moved);
  }
}

class PosixFile : public OsFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // One piece, the common case (a record, a page), goes by plain pread and
  // pwrite: cheaper than the vectored forms and their bookkeeping.
  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) override {
    if (position < 0) return Refuse();
    if (pieces.size() == 1)
      return TransferOne(pieces[0], [&](void* data, size_t size, int64_t done) {
        return ::pread(fd_, data, size, position + done);
      });
    return TransferVector(pieces, error_, [&](const iovec* vector, int n, int64_t done) {
      return ::preadv(fd_, vector, n, position + done);
    });
  }

  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) override {
    if (position < 0) return Refuse();
    if (pieces.size() == 1)
      return TransferOne(pieces[0], [&](void* data, size_t size, int64_t done) {
        return ::pwrite(fd_, data, size, position + done);
      });
    return TransferVector(pieces, error_, [&](const iovec* vector, int n, int64_t done) {
      return ::pwritev(fd_, vector, n, position + done);
    });
  }

  int64_t Size() override {
    struct stat status {};
    return ::fstat(fd_, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
  }

  OsStatus Truncate(int64_t size) override {
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? OsStatus() : LastSystemError();
  }

  OsStatus Sync() override { return ::fsync(fd_) == 0 ? OsStatus() : LastSystemError(); }

  OsStatus LastError() const override { return error_; }

 private:
  // Moves one piece, retrying after interrupts and short transfers.
  template <class Transfer>
  int64_t TransferOne(const IoPiece& piece, Transfer transfer) {
    error_ = OsStatus();
    int64_t done = 0;
    while (static_cast<size_t>(done) < piece.Size) {
      const ssize_t moved = transfer(static_cast<char*>(piece.Data) + done,
                                     piece.Size - static_cast<size_t>(done), done);
      if (moved < 0 && errno == EINTR) continue;
      if (moved < 0) error_ = LastSystemError();
      if (moved <= 0) break;
      done += moved;
    }
    return done;
  }

  // A place before the start of the file: nothing moves, and it is an error.
  int64_t Refuse() {
    error_ = SystemError(EINVAL);
    return 0;
  }

  int fd_;
  OsStatus error_;
};

OsStatus TakeLocks(int fd, const OpenOptions& options) {
  const auto inUse = [] {
    const int code = errno;
    return code == EWOULDBLOCK || code == EACCES
               ? OsStatus::Error(code, "the file is in use by another process")
               : SystemError(code);
  };
  if (options.sharing != FileSharing::Any &&
      ::flock(fd, (options.sharing == FileSharing::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    return inUse();
  if (options.singleWriter) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file, however long
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) return inUse();
  }
  return OsStatus();
}

// File-system magic numbers of statfs.
constexpr long kFatMagic = 0x4d44;  // msdos and vfat
constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// MemAvailable in bytes, or 0 when the kernel does not report it.
uint64_t MemAvailableFromProc() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    uint64_t kib = 0;
    std::string unit;
    if (fields >> kib >> unit && unit == "kB") return kib * 1024;
    return 0;
  }
  return 0;
}

// The paths to remove on an interrupt: fixed buffers, which a signal handler
// may read.
constexpr size_t kMaxPending = 4;
constexpr size_t kMaxPath = 4096;
std::array<char[kMaxPath], kMaxPending> pendingRemovals{};

void RemovePendingAndExit(int signal) {
  for (const char* path : pendingRemovals)
    if (path[0] != '\0') ::unlink(path);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

class PosixEnv : public Env {
 public:
  std::unique_ptr<OsFile> Open(const std::string& path, const OpenOptions& options,
                               OsStatus* status) override {
    *status = OsStatus();
    int flags = (options.write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (options.create) flags |= O_CREAT;
    // O_NONBLOCK keeps a FIFO from stalling the open; it is only then refused.
    if (options.regularOnly) flags |= O_NONBLOCK;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
      *status = LastSystemError();
      return nullptr;
    }
    auto file = std::make_unique<PosixFile>(fd);
    struct stat entry {};
    if (options.regularOnly && (::fstat(fd, &entry) != 0 || !S_ISREG(entry.st_mode)))
      *status = OsStatus::Error(EINVAL, "not a regular file");
    else
      *status = TakeLocks(fd, options);
    if (status->Ok() && options.truncate) *status = file->Truncate(0);
    if (!status->Ok()) return nullptr;
    // The engine reads pages here and there: no read-ahead of the whole file.
    if (options.regularOnly) ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return file;
  }

  std::unique_ptr<OsFile> CreateUnique(const std::string& directory, const std::string& prefix,
                                       std::string* path, OsStatus* status) override {
    std::string name = (directory.empty() ? "." : directory) + "/" + prefix + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      *status = LastSystemError();
      return nullptr;
    }
    *status = OsStatus();
    *path = name;
    return std::make_unique<PosixFile>(fd);
  }

  PathKind Kind(const std::string& path) override {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISREG(info.st_mode)) return PathKind::File;
    if (S_ISDIR(info.st_mode)) return PathKind::Directory;
    return PathKind::Other;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat first {
    }, second{};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 &&
           ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
  }

  bool Exists(const std::string& path) override {
    struct stat entry {};
    return !path.empty() && ::lstat(path.c_str(), &entry) == 0;
  }

  bool IsWritable(const std::string& path) override {
    struct stat info {};
    // No write bit counts as the read-only attribute (root could still write).
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 0222) == 0) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  OsStatus Remove(const std::string& path) override {
    return ::remove(path.c_str()) == 0 ? OsStatus() : LastSystemError();
  }

  OsStatus Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? OsStatus() : LastSystemError();
  }

  std::vector<DirectoryEntry> List(const std::string& directory, OsStatus* status) override {
    std::vector<DirectoryEntry> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
      entries.push_back({entry.path().filename().string(), Kind(entry.path().string())});
    *status = error ? OsStatus::Error(error.value(), error.message()) : OsStatus();
    return entries;
  }

  OsStatus CreateDirectories(const std::string& path) override {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error ? OsStatus::Error(error.value(), error.message()) : OsStatus();
  }

  std::string AbsolutePath(const std::string& path) override {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
  }

  VolumeInfo Volume(const std::string& path) override {
    struct statfs volume {};
    if (::statfs(path.c_str(), &volume) != 0 && ::statfs(DirectoryOf(path).c_str(), &volume) != 0)
      return {};
    const auto blockSize = static_cast<unsigned long long>(volume.f_bsize);
    const auto freeBlocks = static_cast<unsigned long long>(volume.f_bavail);
    const unsigned long long largest = std::numeric_limits<int64_t>::max();
    VolumeInfo info;
    info.freeBytes = static_cast<int64_t>(
        blockSize != 0 && freeBlocks > largest / blockSize ? largest : freeBlocks * blockSize);
    switch (static_cast<long>(volume.f_type)) {
      case kFatMagic:
        info.kind = VolumeKind::Fat;
        break;
      case kIso9660Magic:
        info.kind = VolumeKind::Iso9660;
        break;
      case kUdfMagic:
        info.kind = VolumeKind::Udf;
        break;
      default:
        info.kind = VolumeKind::Ordinary;
    }
    return info;
  }

  OsStatus MakeExecutable(const std::string& path) override {
    return ::chmod(path.c_str(), 0755) == 0 ? OsStatus() : LastSystemError();
  }

  void RemoveOnInterrupt(const std::string& path, bool on) override {
    std::lock_guard<std::mutex> guard(pendingLock_);
    if (!on) {
      for (char* slot : pendingRemovals)
        if (path == slot) slot[0] = '\0';
      return;
    }
    static const bool handlers = [] {
      for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, RemovePendingAndExit);
      return true;
    }();
    static_cast<void>(handlers);
    if (path.size() >= kMaxPath) return;
    for (char* slot : pendingRemovals) {
      if (slot[0] == '\0') {
        std::memcpy(slot, path.c_str(), path.size() + 1);
        return;
      }
    }
  }

  std::string ExecutablePath() override {
    std::vector<char> path(4096);
    for (;;) {
      const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
      if (n < 0) return {};
      if (static_cast<size_t>(n) < path.size())
        return std::string(path.data(), static_cast<size_t>(n));
      path.resize(path.size() * 2);
    }
  }

  uint64_t AvailableMemory() override {
    if (const uint64_t available = MemAvailableFromProc(); available > 0) return available;
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  }

  uint64_t MonotonicMilliseconds() override { return SystemMonotonicMilliseconds(); }

  std::optional<std::string> Variable(const std::string& name) override {
    const char* value = ::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  bool ErrorIsTerminal() override { return ::isatty(STDERR_FILENO) == 1; }

  void KeepFreedMemoryForReuse() override {
    // Buffers up to 32 MiB come from the heap, and up to 512 MiB of freed
    // heap stays with the process.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
  }

 private:
  std::mutex pendingLock_;
};

}  // namespace

// The coarse monotonic clock: a few milliseconds of resolution, like any tick
// counter, for a fraction of the cost of the precise one.
uint64_t SystemMonotonicMilliseconds() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

bool SystemLocalTime(int64_t unixSeconds, std::tm& local) {
  const auto time = static_cast<std::time_t>(unixSeconds);
  return ::localtime_r(&time, &local) != nullptr;
}

Env& Env::Default() {
  static PosixEnv env;
  return env;
}

}  // namespace quillo
