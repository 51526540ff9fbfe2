#pragma once
// DiskPartFile: a part file on disk, through the Env.
//
// Sharing is enforced between processes (and between open files of one
// process) with advisory locks, which every container opener honours:
// - every open holds a shared flock; an Exclusive open holds it exclusively,
//   so an exclusive open and any other open of the same file exclude each other;
// - every open for writing holds an open-file-description write lock over the
//   whole file, so two writers can never have one file open at once, while
//   readers (who take no such lock) are never blocked by a writer.
// A lock that cannot be had makes Open fail at once; nothing waits.

#include <memory>

#include "base/os/Env.h"
#include "brisa/container/PartFile.h"

namespace quillo {

class DiskPartFile : public PartFile {
 public:
  DiskPartFile(std::string fileName, bool readOnly, bool exclusive, Env& env = Env::Default())
      : PartFile(std::move(fileName), readOnly, exclusive), env_(env) {}
  ~DiskPartFile() override;

  // Changing a flag of an open file reopens it at the same position.
  void SetExclusive(bool exclusive) override;
  void SetReadOnly(bool readOnly) override;
  // Seeks to size and truncates or extends the file there; raises the system error on failure.
  void SetSize(int64_t size) override;

  bool IsOpen() const override { return file_ != nullptr; }
  void Close() override;
  void Flush() override;
  // Opens for reading (ReadOnly) or reading and writing, with the locks above.
  // With create, a missing file is made and an existing one emptied, but only
  // once its locks are held.
  bool Open(bool create) override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(SeekOrigin origin, int64_t offset) override;
  // Writes count bytes; a count of 0 truncates the file at the current position.
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) override;
  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) override;

 private:
  void Reopen();

  Env& env_;
  std::unique_ptr<OsFile> file_;
  int64_t position_ = 0;
};

}  // namespace quillo
