#pragma once
// MemoryPartFile: a part file held in memory (in-memory containers). It can
// only be created, never opened from anything; closing drops its content.

#include <memory>

#include "base/MemoryStream.h"
#include "brisa/container/PartFile.h"

namespace quillo {

class MemoryPartFile : public PartFile {
 public:
  using PartFile::PartFile;

  void SetSize(int64_t size) override;
  bool IsOpen() const override { return stream_ != nullptr; }
  void Close() override { stream_.reset(); }
  void Flush() override {}
  // Open(false) raises: there is nothing to open. Open(true) starts an empty stream.
  bool Open(bool create) override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(SeekOrigin origin, int64_t offset) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) override;
  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) override;

  // The content, for inspection; empty when closed.
  std::string_view Bytes() const;

 private:
  std::unique_ptr<TMemoryStream> stream_;
};

}  // namespace quillo
