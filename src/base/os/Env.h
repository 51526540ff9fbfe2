#pragma once
// Env: the one door to the operating system. Every file, lock, rename,
// volume query, clock, memory query and environment variable of the program
// goes through an Env, so tests can put a memory file system or a failing
// disk in its place, and another system needs only an Env of its own.
//
// Calls answer with results, never exceptions: the layers above turn a
// failure into their own message. Paths are UTF-8 with "/" separators. An
// Env is thread-safe; an OsFile is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillo {

// What a call answered: success, or the system's error number with its text.
class OsStatus {
 public:
  OsStatus() = default;
  static OsStatus Error(int code, std::string text) { return OsStatus(code, std::move(text)); }

  bool Ok() const { return code_ == 0; }
  int Code() const { return code_; }
  const std::string& Text() const { return text_; }

 private:
  OsStatus(int code, std::string text) : code_(code), text_(std::move(text)) {}

  int code_ = 0;
  std::string text_;
};

// One stretch of memory of a scattered read or a gathered write.
struct IoPiece {
  void* Data;
  size_t Size;
};

// An open file. Closing happens when it is destroyed (without a sync).
class OsFile {
 public:
  virtual ~OsFile() = default;

  // Moves the pieces' bytes from position (0 or more) on, each piece filled or
  // emptied before the next, retrying interrupted and short transfers.
  // Returns the bytes moved: fewer than the pieces hold only at the end of the
  // file or on an error, and then LastError tells which.
  virtual int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) = 0;
  virtual int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) = 0;
  // The same for one buffer of count bytes.
  int64_t Read(int64_t position, void* buffer, int64_t count);
  int64_t Write(int64_t position, const void* buffer, int64_t count);

  // The length in bytes, or -1 when it cannot be had.
  virtual int64_t Size() = 0;
  // Cuts or extends (with zeros) the file to size bytes.
  virtual OsStatus Truncate(int64_t size) = 0;
  // Returns once the file's bytes are on the device.
  virtual OsStatus Sync() = 0;
  // The error of the last short transfer; Ok at the end of the file.
  virtual OsStatus LastError() const = 0;
};

// How a file is shared while it is open. Locks are advisory, between
// processes and between open files of one process; one that cannot be had at
// once makes Open fail with "the file is in use by another process".
enum class FileSharing {
  Any,        // takes no lock
  Shared,     // others may open it Shared too, not Exclusive
  Exclusive,  // no other Shared or Exclusive open at the same time
};

struct OpenOptions {
  bool write = false;     // read and write, else read only
  bool create = false;    // make the file when it is missing
  bool truncate = false;  // empty it, once the locks below are held
  FileSharing sharing = FileSharing::Any;
  // A writer's lock over the whole file: two opens with it exclude each other,
  // opens without it are not hindered.
  bool singleWriter = false;
  // Refuse anything but a regular file ("not a regular file"), without
  // waiting on a FIFO or a device.
  bool regularOnly = false;
};

enum class PathKind { Missing, File, Directory, Other };

// The kinds of volume whose largest file differs from the ordinary.
enum class VolumeKind {
  Unknown,   // the volume could not be asked
  Fat,       // FAT and vfat: files up to 4 GiB - 1
  Iso9660,   // read-only optical media
  Udf,       // files up to the free space
  Ordinary,  // any other
};

struct DirectoryEntry {
  std::string name;
  PathKind kind;  // following symbolic links
};

struct VolumeInfo {
  VolumeKind kind = VolumeKind::Unknown;
  int64_t freeBytes = 0;  // bytes free to the caller
};

// Milliseconds of the system's monotonic clock, at the cost of reading it:
// for hot paths (the records cache reads it on every access) that need no
// stand-in; everything else asks its Env.
uint64_t SystemMonotonicMilliseconds();

// The local time (in the system's time zone) of seconds since 1970 UTC;
// false when the system cannot tell.
bool SystemLocalTime(int64_t unixSeconds, std::tm& local);

class Env {
 public:
  virtual ~Env() = default;

  // The process's Env over the real operating system.
  static Env& Default();

  // Opens path; on failure returns null and says why in status.
  virtual std::unique_ptr<OsFile> Open(const std::string& path, const OpenOptions& options,
                                       OsStatus* status) = 0;
  // A new file with a unique name in directory, starting with prefix, opened
  // for writing; its path goes to path.
  virtual std::unique_ptr<OsFile> CreateUnique(const std::string& directory,
                                               const std::string& prefix, std::string* path,
                                               OsStatus* status) = 0;
  // What is under path, following symbolic links.
  virtual PathKind Kind(const std::string& path) = 0;
  // True when anything at all is under path, a dangling symbolic link too.
  virtual bool Exists(const std::string& path) = 0;
  // True when path is an existing file that this process may open for writing.
  virtual bool IsWritable(const std::string& path) = 0;
  virtual OsStatus Remove(const std::string& path) = 0;
  // Renames from to to, replacing what is at to.
  virtual OsStatus Rename(const std::string& from, const std::string& to) = 0;
  // What directory holds (not "." and ".."), in no particular order; a
  // directory that cannot be listed is said in status.
  virtual std::vector<DirectoryEntry> List(const std::string& directory, OsStatus* status) = 0;
  // Makes the directory and the missing ones above it.
  virtual OsStatus CreateDirectories(const std::string& path) = 0;
  // Path made absolute against the current directory, with "." and ".." resolved.
  virtual std::string AbsolutePath(const std::string& path) = 0;
  // Whether both paths name one existing file or directory, however they are
  // spelt (links included); false when either is missing.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  // The volume that holds path (or, for a path not yet made, its directory).
  virtual VolumeInfo Volume(const std::string& path) = 0;

  // Marks path as a program that can be run (nothing to do where any file can).
  virtual OsStatus MakeExecutable(const std::string& path) = 0;
  // While on, path is removed if the process is interrupted (Ctrl+C, a
  // terminate or hang-up signal) before it is turned off; for output files
  // under a temporary name. A few paths at a time.
  virtual void RemoveOnInterrupt(const std::string& path, bool on) = 0;

  // The full path of the running program; empty when the system cannot tell.
  virtual std::string ExecutablePath() = 0;
  // Bytes of physical memory that new allocations can use without swapping.
  virtual uint64_t AvailableMemory() = 0;
  // Milliseconds of a monotonic clock.
  virtual uint64_t MonotonicMilliseconds() = 0;
  // The value of an environment variable, if it is set.
  virtual std::optional<std::string> Variable(const std::string& name) = 0;
  // True when the standard error stream is a terminal (a progress bar can be drawn).
  virtual bool ErrorIsTerminal() = 0;
  // Lets freed buffers of up to 32 MiB stay with the process for reuse
  // instead of going back to the system at once, for programs that allocate
  // and free many large buffers in turn.
  virtual void KeepFreedMemoryForReuse() = 0;
};

}  // namespace quillo
