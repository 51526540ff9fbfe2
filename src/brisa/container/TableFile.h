#pragma once
// TableFile: a file the table storage reads and writes through, whatever
// holds it: DiskTableFile (a file in a directory, or a temporary one that
// vanishes when closed), MemoryTableFile (bytes in memory) and
// ContainerTableFile (a file inside a container). Positions, sizes and counts
// are 32-bit. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "base/Stream.h"

namespace quillo {

class TableFile {
 public:
  explicit TableFile(std::string fileName) : fileName_(std::move(fileName)) {}
  virtual ~TableFile() = default;
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  virtual void SetExclusive(bool exclusive) { exclusive_ = exclusive; }
  virtual void SetPosition(int32_t position) { Seek(position, SeekOrigin::Beginning); }
  virtual int32_t Position() { return Seek(0, SeekOrigin::Current); }
  virtual void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  virtual void SetSize(int32_t size) = 0;
  virtual int32_t Size();
  virtual void SetTemporary(bool temporary) { temporary_ = temporary; }
  virtual void Close() = 0;
  virtual void Flush() = 0;
  // Opens FileName, creating or truncating it when create is set; raises on failure.
  virtual void Open(bool create) = 0;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Seek(int32_t offset, SeekOrigin origin) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;

  // Raise when fewer than count bytes move.
  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
  // count 0 copies all of source from its start; returns the count copied.
  int32_t CopyFrom(TableFile& source, int32_t count);
  // Makes the file hold exactly these bytes, the position at their end;
  // raises when that fails. Here in place; a disk file swaps in a whole new
  // file instead, so that a process stopped half-way leaves the old bytes.
  virtual void Replace(const void* buffer, int32_t count);

  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string name) { fileName_ = std::move(name); }
  bool Exclusive() const { return exclusive_; }
  bool ReadOnly() const { return readOnly_; }
  bool Temporary() const { return temporary_; }

 protected:
  // Opens, and when that fails and the file was not asked read-only, tries
  // once more read-only; raises "Cannot open file" with path when both fail.
  void OpenWithReadOnlyFallback(const std::string& path);
  // One attempt to open by the current flags; false on failure.
  virtual bool TryOpen() = 0;
  // A 64-bit count or position as the 32-bit one of this interface.
  static int32_t Clamp32(int64_t v);

 private:
  std::string fileName_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool temporary_ = false;
};

}  // namespace quillo
