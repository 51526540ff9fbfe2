#pragma once
// The file objects the table storage reads and writes through, whatever holds
// them: DiskTableFile (a file in a directory, or a temporary one that vanishes
// when closed), MemoryTableFile (bytes in memory) and ContainerTableFile (a file inside a
// container). Positions, sizes and counts are 32-bit. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "base/MemoryStream.h"
#include "base/os/Env.h"
#include "brisa/container/ContainerFileSystem.h"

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

 private:
  std::string fileName_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool temporary_ = false;
};

class DiskTableFile : public TableFile {
 public:
  DiskTableFile(std::string fileName, std::string directory, Env& env = Env::Default());
  ~DiskTableFile() override;

  void SetExclusive(bool exclusive) override;
  void SetReadOnly(bool readOnly) override;
  void SetSize(int32_t size) override;
  void Close() override;
  void Flush() override;
  void Open(bool create) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, SeekOrigin origin) override;
  // Writing 0 bytes truncates the file at the position.
  int32_t Write(const void* buffer, int32_t count) override;
  // Writes a file beside this one and renames it over it.
  void Replace(const void* buffer, int32_t count) override;

  std::string Path() const { return directory_ + FileName(); }

 private:
  bool TryOpen() override;
  bool OpenFile(bool create);
  void Reopen();

  Env& env_;
  std::unique_ptr<OsFile> file_;
  // Kept here and passed to every read and write: a seek costs no call.
  int64_t position_ = 0;
  std::string directory_;
};

class MemoryTableFile : public TableFile {
 public:
  using TableFile::TableFile;

  void SetSize(int32_t size) override;
  void Close() override {}
  void Flush() override {}
  // Only creation: Open(false) raises.
  void Open(bool create) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, SeekOrigin origin) override;
  int32_t Write(const void* buffer, int32_t count) override;

 private:
  bool TryOpen() override { return true; }
  TMemoryStream& Stream();

  std::unique_ptr<TMemoryStream> stream_;
};

class ContainerTableFile : public TableFile {
 public:
  ContainerTableFile(std::string fileName, ContainerFileSystem& fs)
      : TableFile(std::move(fileName)), fs_(fs) {}
  ~ContainerTableFile() override;

  void SetExclusive(bool exclusive) override;
  void SetReadOnly(bool readOnly) override;
  void SetSize(int32_t size) override;
  void Close() override;
  void Flush() override { fs_.FileFlush(); }
  void Open(bool create) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, SeekOrigin origin) override;
  int32_t Write(const void* buffer, int32_t count) override;

 private:
  bool TryOpen() override;
  void Reopen();

  ContainerFileSystem& fs_;
  int32_t handle_ = -1;
  std::string prefix_;
};

}  // namespace quillo
