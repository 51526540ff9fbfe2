// The Env over Windows: the only file of the Windows build that calls the
// operating system directly. Paths are UTF-8 with "/" inside the program and
// UTF-16 with "\" at the API.

#include <windows.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "base/os/Env.h"
#include "base/os/WindowsText.h"

namespace quillo {

namespace {

// Common errors get the C library's texts, as on the other systems, so a
// message reads the same wherever the program runs; the rest say what
// Windows says.
OsStatus SystemError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return OsStatus::Error(ENOENT, std::strerror(ENOENT));
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return OsStatus::Error(EACCES, std::strerror(EACCES));
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return OsStatus::Error(EEXIST, std::strerror(EEXIST));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return OsStatus::Error(ENOSPC, std::strerror(ENOSPC));
    case ERROR_DIR_NOT_EMPTY:
      return OsStatus::Error(ENOTEMPTY, std::strerror(ENOTEMPTY));
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_NEGATIVE_SEEK:
      return OsStatus::Error(EINVAL, std::strerror(EINVAL));
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OsStatus::Error(EBUSY, "the file is in use by another process");
    default:
      break;
  }
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Utf8FromWide(std::wstring(text, length)) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  if (message.empty()) message = "Windows error " + std::to_string(code);
  return OsStatus::Error(static_cast<int>(code), message);
}

OsStatus LastSystemError() {
  return SystemError(GetLastError());
}

OsStatus PosixError(int code) {
  return OsStatus::Error(code, std::strerror(code));
}

// A path for the API: UTF-16 with "\" separators.
std::wstring ApiPath(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

// A path from the API: UTF-8 with "/" separators.
std::string ProgramPath(const std::wstring& path) {
  std::string narrow = Utf8FromWide(path);
  for (char& c : narrow)
    if (c == '\\') c = '/';
  return narrow;
}

// The directory part of path ("." for a bare name).
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

PathKind KindOf(const std::string& path);

// A path that was not found: "not a directory" when a name on the way is a
// file, as POSIX systems say, else the system's own error.
OsStatus NotFoundError(const std::string& path, DWORD code) {
  for (size_t slash = path.find_first_of("/\\", 1); slash != std::string::npos;
       slash = path.find_first_of("/\\", slash + 1))
    if (KindOf(path.substr(0, slash)) == PathKind::File) return PosixError(ENOTDIR);
  return SystemError(code);
}

// A fresh name beside path for a file on its way out.
std::string AsideName(const std::string& path) {
  static std::atomic<uint32_t> counter{0};
  return path + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (Valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens what is at path for asking about it, following symbolic links; a
// directory opens too.
Handle OpenForQuery(const std::string& path) {
  return Handle(CreateFileW(ApiPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Locks on Windows keep other handles from the bytes they cover, so the
// sharing locks lie on bytes far past the end of any file, where no read or
// write ever comes.
constexpr uint64_t kSharingLockByte = 0x7fff'ffff'0000'0000;
constexpr uint64_t kWriterLockByte = kSharingLockByte + 1;

bool LockByte(HANDLE handle, uint64_t byte, bool exclusive) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(byte);
  place.OffsetHigh = static_cast<DWORD>(byte >> 32);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(handle, flags, 0, 1, 0, &place) != 0;
}

OsStatus TakeLocks(HANDLE handle, const OpenOptions& options) {
  const auto inUse = [] { return SystemError(ERROR_LOCK_VIOLATION); };
  if (options.sharing != FileSharing::Any &&
      !LockByte(handle, kSharingLockByte, options.sharing == FileSharing::Exclusive))
    return inUse();
  if (options.singleWriter && !LockByte(handle, kWriterLockByte, true)) return inUse();
  return OsStatus();
}

class WindowsFile : public OsFile {
 public:
  WindowsFile(HANDLE handle, bool writable, bool directory)
      : handle_(handle), writable_(writable), directory_(directory) {}
  ~WindowsFile() override { CloseHandle(handle_); }

  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) override {
    if (directory_) return Refuse(EISDIR);
    return Transfer(position, pieces, [this](void* data, DWORD size, OVERLAPPED* place) {
      DWORD moved = 0;
      if (ReadFile(handle_, data, size, &moved, place)) return static_cast<int64_t>(moved);
      // Reading at or past the end is the end, not an error.
      return GetLastError() == ERROR_HANDLE_EOF ? int64_t{0} : int64_t{-1};
    });
  }

  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) override {
    if (!writable_) return Refuse(EBADF);
    return Transfer(position, pieces, [this](void* data, DWORD size, OVERLAPPED* place) {
      DWORD moved = 0;
      if (WriteFile(handle_, data, size, &moved, place)) return static_cast<int64_t>(moved);
      return int64_t{-1};
    });
  }

  int64_t Size() override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
  }

  OsStatus Truncate(int64_t size) override {
    if (!writable_) return PosixError(EINVAL);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end)
               ? OsStatus()
               : LastSystemError();
  }

  // A directory's entries are on the device once the calls that made them
  // return (renames are written through); a file open only to read has
  // nothing of its own to write.
  OsStatus Sync() override {
    if (directory_ || !writable_) return OsStatus();
    return FlushFileBuffers(handle_) ? OsStatus() : LastSystemError();
  }

  OsStatus LastError() const override { return error_; }

 private:
  // Moves the pieces in order, in calls of at most 1 GiB, each at its own
  // position; move(data, size, place) returns the bytes moved, 0 at the end
  // of the file, -1 on an error.
  template <class Move>
  int64_t Transfer(int64_t position, std::span<const IoPiece> pieces, Move move) {
    error_ = OsStatus();
    if (position < 0) {
      error_ = SystemError(ERROR_NEGATIVE_SEEK);
      return 0;
    }
    constexpr size_t kLargestCall = size_t{1} << 30;
    int64_t done = 0;
    for (const IoPiece& piece : pieces) {
      size_t partly = 0;
      while (partly < piece.Size) {
        const int64_t at = position + done;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at);
        place.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(at) >> 32);
        const auto size = static_cast<DWORD>(std::min(piece.Size - partly, kLargestCall));
        const int64_t moved = move(static_cast<char*>(piece.Data) + partly, size, &place);
        if (moved < 0) error_ = LastSystemError();
        if (moved <= 0) return done;
        partly += static_cast<size_t>(moved);
        done += moved;
      }
    }
    return done;
  }

  // Nothing moves, and the error is code's.
  int64_t Refuse(int code) {
    error_ = PosixError(code);
    return 0;
  }

  HANDLE handle_;
  bool writable_;
  bool directory_;
  OsStatus error_;
};

// The paths to remove on an interrupt: fixed buffers, which the console's
// control handler (on a thread of its own) may read.
constexpr size_t kMaxPending = 4;
constexpr size_t kMaxPath = 4096;
std::array<wchar_t[kMaxPath], kMaxPending> pendingRemovals{};

BOOL WINAPI RemovePendingOnInterrupt(DWORD /*event*/) {
  for (const wchar_t* path : pendingRemovals)
    if (path[0] != L'\0') DeleteFileW(path);
  return FALSE;  // and on to the default handler, which ends the process
}

PathKind KindOfOpen(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
    return PathKind::Other;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory
                                                                 : PathKind::File;
}

PathKind KindOf(const std::string& path) {
  if (path.empty()) return PathKind::Missing;
  const Handle handle = OpenForQuery(path);
  return handle.Valid() ? KindOfOpen(handle.Get()) : PathKind::Missing;
}

class WindowsEnv : public Env {
 public:
  std::unique_ptr<OsFile> Open(const std::string& path, const OpenOptions& options,
                               OsStatus* status) override {
    // A writer's lock and cutting the file belong to a file open for
    // writing; the refusals are the ones POSIX systems give.
    if ((options.singleWriter || options.truncate) && !options.write) {
      const int code = options.singleWriter ? EBADF : EINVAL;
      *status = OsStatus::Error(code, std::strerror(code));
      return nullptr;
    }
    *status = OsStatus();
    const DWORD access = GENERIC_READ | (options.write ? GENERIC_WRITE : 0);
    Handle handle(CreateFileW(ApiPath(path).c_str(), access, kShareAll, nullptr,
                              options.create ? OPEN_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.Valid()) {
      const DWORD code = GetLastError();
      // A directory opens for reading only (to be synced); Windows refuses
      // write access to one in its own words.
      *status = code == ERROR_ACCESS_DENIED && KindOf(path) == PathKind::Directory
                    ? PosixError(EISDIR)
                    : NotFoundError(path, code);
      return nullptr;
    }
    const PathKind kind = KindOfOpen(handle.Get());
    if (options.regularOnly && kind != PathKind::File) {
      *status = OsStatus::Error(EINVAL, "not a regular file");
      return nullptr;
    }
    if (kind == PathKind::Directory && (options.write || options.create)) {
      *status = PosixError(EISDIR);
      return nullptr;
    }
    *status = TakeLocks(handle.Get(), options);
    if (!status->Ok()) return nullptr;
    auto file = std::make_unique<WindowsFile>(handle.Release(), options.write,
                                              kind == PathKind::Directory);
    if (options.truncate) *status = file->Truncate(0);
    if (!status->Ok()) return nullptr;
    return file;
  }

  std::unique_ptr<OsFile> CreateUnique(const std::string& directory, const std::string& prefix,
                                       std::string* path, OsStatus* status) override {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = (directory.empty() ? "." : directory) + "/" + prefix;
      for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
      HANDLE handle = CreateFileW(ApiPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        *status = OsStatus();
        *path = name;
        return std::make_unique<WindowsFile>(handle, true, false);
      }
      if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    *status = LastSystemError();
    return nullptr;
  }

  PathKind Kind(const std::string& path) override { return KindOf(path); }

  bool SameFile(const std::string& a, const std::string& b) override {
    const Handle first = OpenForQuery(a);
    const Handle second = OpenForQuery(b);
    BY_HANDLE_FILE_INFORMATION one{}, two{};
    return first.Valid() && second.Valid() && GetFileInformationByHandle(first.Get(), &one) &&
           GetFileInformationByHandle(second.Get(), &two) &&
           one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
           one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
  }

  bool Exists(const std::string& path) override {
    return !path.empty() && GetFileAttributesW(ApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool IsWritable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(ApiPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
      return false;
    const Handle handle(CreateFileW(ApiPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return handle.Valid();
  }

  OsStatus Remove(const std::string& path) override {
    const std::wstring wide = ApiPath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool directory =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (directory) return RemoveDirectoryW(wide.c_str()) ? OsStatus() : LastSystemError();
    // A file still open elsewhere would keep its name until the last handle
    // closes; moved aside first, the name is free at once, as on POSIX systems.
    const std::wstring aside = ApiPath(AsideName(path));
    if (MoveFileExW(wide.c_str(), aside.c_str(), 0))
      return DeleteFileW(aside.c_str()) ? OsStatus() : LastSystemError();
    return DeleteFileW(wide.c_str()) ? OsStatus() : LastSystemError();
  }

  // Windows refuses some renames POSIX makes (an empty directory replaced by
  // a directory) and says other refusals in its own words; the answers here
  // are POSIX's, as every Env gives them.
  OsStatus Rename(const std::string& from, const std::string& to) override {
    const auto error = PosixError;
    const PathKind fromKind = Kind(from);
    const PathKind toKind = Kind(to);
    if (fromKind == PathKind::Missing) return error(ENOENT);
    if (SameFile(from, to)) return OsStatus();
    if (Kind(ParentOf(to)) == PathKind::File) return error(ENOTDIR);
    if (fromKind == PathKind::Directory) {
      if (toKind == PathKind::File) return error(ENOTDIR);
      const std::string inside = AbsolutePath(from) + "/";
      if (AbsolutePath(to).starts_with(inside)) return error(EINVAL);
      if (toKind == PathKind::Directory && !RemoveDirectoryW(ApiPath(to).c_str()))
        return GetLastError() == ERROR_DIR_NOT_EMPTY ? error(ENOTEMPTY) : LastSystemError();
    } else if (toKind == PathKind::Directory) {
      return error(EISDIR);
    }
    const std::wstring source = ApiPath(from), target = ApiPath(to);
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return OsStatus();
    DWORD code = GetLastError();
    // A file open elsewhere cannot be replaced, but it can be moved aside
    // (its readers keep its bytes) and then deleted, as POSIX's rename does.
    if (toKind == PathKind::File && (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)) {
      const std::wstring aside = ApiPath(AsideName(to));
      if (MoveFileExW(target.c_str(), aside.c_str(), 0)) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
          DeleteFileW(aside.c_str());
          return OsStatus();
        }
        code = GetLastError();
        MoveFileExW(aside.c_str(), target.c_str(), 0);
      }
    }
    return SystemError(code);
  }

  std::vector<DirectoryEntry> List(const std::string& directory, OsStatus* status) override {
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAW found{};
    const Handle search(FindFirstFileExW(ApiPath(directory + "/*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0));
    if (!search.Valid()) {
      const DWORD code = GetLastError();
      // An empty directory has no entry at all, not even "." at a drive's root.
      const PathKind kind = Kind(directory);
      *status = kind == PathKind::Directory ? OsStatus()
                : kind == PathKind::Missing ? NotFoundError(directory, code)
                                            : PosixError(ENOTDIR);
      return entries;
    }
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::string entry = ProgramPath(name);
      // A link is followed to what it names; anything else is known already.
      PathKind kind = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory
                                                                               : PathKind::File;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        kind = Kind(directory + "/" + entry);
      entries.push_back({entry, kind});
    } while (FindNextFileW(search.Get(), &found));
    const DWORD code = GetLastError();
    *status = code == ERROR_NO_MORE_FILES ? OsStatus() : SystemError(code);
    return entries;
  }

  OsStatus CreateDirectories(const std::string& path) override {
    if (path.empty()) return PosixError(EINVAL);
    const PathKind kind = Kind(path);
    if (kind == PathKind::Directory) return OsStatus();
    if (kind != PathKind::Missing) return PosixError(ENOTDIR);
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':') {
      const OsStatus parent = CreateDirectories(path.substr(0, slash));
      if (!parent.Ok()) return parent;
    }
    if (CreateDirectoryW(ApiPath(path).c_str(), nullptr)) return OsStatus();
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS && Kind(path) == PathKind::Directory) return OsStatus();
    return NotFoundError(path, code);
  }

  std::string AbsolutePath(const std::string& path) override {
    const std::wstring wide = ApiPath(path);
    std::wstring absolute(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(absolute.size()),
                                            absolute.data(), nullptr);
      if (length == 0) return path;
      if (length < absolute.size()) {
        absolute.resize(length);
        return ProgramPath(absolute);
      }
      absolute.resize(length);
    }
  }

  VolumeInfo Volume(const std::string& path) override {
    // A path not yet made is asked of its directory, which must be there.
    if (Kind(path) == PathKind::Missing && Kind(ParentOf(path)) != PathKind::Directory) return {};
    std::wstring root(MAX_PATH + 1, L'\0');
    if (!GetVolumePathNameW(ApiPath(AbsolutePath(path)).c_str(), root.data(),
                            static_cast<DWORD>(root.size())))
      return {};
    root.resize(wcslen(root.c_str()));
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                               MAX_PATH + 1))
      return {};
    VolumeInfo info;
    ULARGE_INTEGER free{};
    if (GetDiskFreeSpaceExW(root.c_str(), &free, nullptr, nullptr))
      info.freeBytes = static_cast<int64_t>(
          std::min<uint64_t>(free.QuadPart, std::numeric_limits<int64_t>::max()));
    const std::wstring name = fileSystem;
    if (name == L"FAT" || name == L"FAT16" || name == L"FAT32")
      info.kind = VolumeKind::Fat;
    else if (name == L"CDFS")
      info.kind = VolumeKind::Iso9660;
    else if (name == L"UDF")
      info.kind = VolumeKind::Udf;
    else
      info.kind = VolumeKind::Ordinary;
    return info;
  }

  // Any file can be run on Windows.
  OsStatus MakeExecutable(const std::string& /*path*/) override { return OsStatus(); }

  void RemoveOnInterrupt(const std::string& path, bool on) override {
    const std::wstring wide = ApiPath(path);
    std::lock_guard<std::mutex> guard(pendingLock_);
    if (!on) {
      for (wchar_t* slot : pendingRemovals)
        if (wide == slot) slot[0] = L'\0';
      return;
    }
    static const bool handler = SetConsoleCtrlHandler(RemovePendingOnInterrupt, TRUE);
    static_cast<void>(handler);
    if (wide.size() >= kMaxPath) return;
    for (wchar_t* slot : pendingRemovals) {
      if (slot[0] == L'\0') {
        std::memcpy(slot, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        return;
      }
    }
  }

  std::string ExecutablePath() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      if (length < path.size()) {
        path.resize(length);
        return ProgramPath(path);
      }
      path.resize(path.size() * 2);
    }
  }

  uint64_t AvailableMemory() override {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    return GlobalMemoryStatusEx(&memory) ? memory.ullAvailPhys : 0;
  }

  uint64_t MonotonicMilliseconds() override { return SystemMonotonicMilliseconds(); }

  std::optional<std::string> Variable(const std::string& name) override {
    const std::wstring wideName = WideFromUtf8(name);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(std::min<DWORD>(length, size));
    return Utf8FromWide(value);
  }

  bool ErrorIsTerminal() override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  }

  // The system's heap keeps freed blocks for reuse as it sees fit.
  void KeepFreedMemoryForReuse() override {}

 private:
  std::mutex pendingLock_;
};

}  // namespace

// The system's tick counter: a few milliseconds of resolution, and cheap.
uint64_t SystemMonotonicMilliseconds() {
  return GetTickCount64();
}

bool SystemLocalTime(int64_t unixSeconds, std::tm& local) {
  const auto time = static_cast<std::time_t>(unixSeconds);
  return ::localtime_s(&local, &time) == 0;
}

Env& Env::Default() {
  static WindowsEnv env;
  return env;
}

}  // namespace quillo
