#pragma once
// MemoryTableFile: a table file held in memory; it can only be created.

#include <memory>

#include "base/MemoryStream.h"
#include "brisa/container/TableFile.h"

namespace quillo {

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

}  // namespace quillo
