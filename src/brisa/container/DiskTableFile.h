#pragma once
// DiskTableFile: a table file in a directory, through the Env, or a temporary
// one that vanishes when closed.

#include <memory>
#include <string>

#include "base/os/Env.h"
#include "brisa/container/TableFile.h"

namespace quillo {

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

}  // namespace quillo
