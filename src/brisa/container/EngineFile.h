#pragma once
// EngineFile: a file the engine reads and writes through, whatever holds it:
// DiskFile (a file on disk), MemoryFile (bytes in memory) and
// ContainerTableFile (a file inside a container). A container's part files
// and the table storage's files are all EngineFiles; their role decides the
// few ways they differ (FileRole). Positions and sizes are 64-bit. One thread
// at a time.

#include <cstdint>
#include <span>
#include <string>

#include "base/Stream.h"
#include "base/os/Env.h"

namespace quillo {

enum class FileRole {
  // One physical file of a container. It opens exactly as asked.
  Part,
  // A file of the table storage. An existing one that cannot be opened for
  // writing is opened read-only instead (ReadOnly then says so); a memory one
  // keeps its bytes when closed, until its file system deletes it.
  Table,
};

class EngineFile {
 public:
  EngineFile(std::string fileName, FileRole role) : fileName_(std::move(fileName)), role_(role) {}
  virtual ~EngineFile() = default;
  EngineFile(const EngineFile&) = delete;
  EngineFile& operator=(const EngineFile&) = delete;

  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string name) { fileName_ = std::move(name); }
  // Where the file is, for messages: its path on disk, otherwise its name.
  virtual std::string Path() const { return fileName_; }
  FileRole Role() const { return role_; }

  bool Exclusive() const { return exclusive_; }
  bool ReadOnly() const { return readOnly_; }
  // A temporary disk file is deleted when closed.
  bool Temporary() const { return temporary_; }
  // Exclusive: no other opener may hold the file; ReadOnly: no writing. An
  // open file whose flag changes is reopened at the same position.
  void SetExclusive(bool exclusive);
  void SetReadOnly(bool readOnly);
  void SetTemporary(bool temporary) { temporary_ = temporary; }

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Beginning); }
  // The file length, learnt by seeking to the end and back.
  int64_t Size();
  // Truncates or extends the file; Position becomes size. Raises on failure.
  void SetSize(int64_t size) {
    Change();
    Resize(size);
  }
  // Differs after any change this object may have made to the bytes (a
  // write, a new size, an open) from every stamp any file showed before, so
  // that what was read earlier can be known to be stale.
  uint64_t ContentStamp() const { return stamp_; }

  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual void Flush() = 0;
  // Opens by the flags, creating or emptying the file when create is set; a
  // table file falls back to read-only as FileRole says. False on failure,
  // with OpenError saying why when that is known.
  bool Open(bool create);
  const std::string& OpenError() const { return openError_; }

  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Returns the new position, or -1 when that position cannot be set.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  // A count of 0 writes nothing; on disk it ends the file at the position.
  int64_t Write(const void* buffer, int64_t count) {
    Change();
    return WriteBytes(buffer, count);
  }
  // Reads the bytes from position (0 or more) on into the pieces, filling each
  // before the next, without moving Position. Returns the bytes read: fewer
  // than the pieces hold only at the end of the file or on an error.
  virtual int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces);
  // Writes the pieces' bytes one after another from position (0 or more) on,
  // without moving Position. Returns the bytes written.
  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) {
    Change();
    return WriteBytesAt(position, pieces);
  }
  // Makes the file hold exactly these bytes, the position at their end;
  // raises when that fails. Here in place; a disk file swaps in a whole new
  // file instead, so that a process stopped half-way leaves the old bytes.
  void Replace(const void* buffer, int64_t count) {
    Change();
    ReplaceBytes(buffer, count);
  }

  // Raise when fewer than count bytes move; a read failure that the file can
  // explain (ReadFailure) is named after the message.
  void ReadBuffer(void* buffer, int64_t count);
  // Why the last read stopped short, with the file's name, when the file
  // knows; else empty.
  virtual std::string ReadFailure() const { return {}; }
  // For data that carries checksums of its own: read it past the checksums
  // of the pages that hold it (only a file inside a container has any).
  virtual void SetReadPastPageChecksums(bool) {}
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's position; a count of 0 copies the whole
  // source from its start. Returns the count copied.
  int64_t CopyFrom(EngineFile& source, int64_t count);

 protected:
  // One attempt to open by the current flags, after letting go of any handle.
  virtual bool OpenAsFlagged(bool create) = 0;
  // Opens again after a flag changed, at the same position. A table file
  // that cannot be opened again raises; a part file is left closed.
  virtual void Reopen();
  // Lets go of the open handle without the side effects of Close.
  virtual void Release() = 0;
  // What SetSize, Write, WriteAt and Replace do.
  virtual void Resize(int64_t size) = 0;
  virtual int64_t WriteBytes(const void* buffer, int64_t count) = 0;
  virtual int64_t WriteBytesAt(int64_t position, std::span<const IoPiece> pieces);
  virtual void ReplaceBytes(const void* buffer, int64_t count);

  std::string openError_;

 private:
  std::string fileName_;
  FileRole role_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool temporary_ = false;
  uint64_t stamp_ = NewStamp();

  void Change() { stamp_ = NewStamp(); }
  static uint64_t NewStamp();
};

}  // namespace quillo
