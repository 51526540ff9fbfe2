#pragma once
// ContainerTableFile: a table file inside a container.

#include <string>

#include "brisa/container/ContainerFileSystem.h"
#include "brisa/container/TableFile.h"

namespace quillo {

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
