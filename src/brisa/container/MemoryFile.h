#pragma once
// MemoryFile: an EngineFile held in memory. It can only be created, never
// opened from anything; a part file drops its bytes when closed, a table file
// keeps them (FileRole).

#include <memory>
#include <string>
#include <string_view>

#include "base/MemoryStream.h"
#include "brisa/container/EngineFile.h"

namespace quillo {

class MemoryFile : public EngineFile {
 public:
  using EngineFile::EngineFile;

  bool IsOpen() const override { return stream_ != nullptr; }
  void Close() override;
  void Flush() override {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  // The content, for inspection; empty when closed.
  std::string_view Bytes() const;

 protected:
  void Resize(int64_t size) override;
  int64_t WriteBytes(const void* buffer, int64_t count) override;

 private:
  // Creating starts an empty stream; opening raises: there is nothing to open.
  bool OpenAsFlagged(bool create) override;
  // The flags mean nothing in memory: nothing to reopen.
  void Reopen() override {}
  void Release() override {}

  std::unique_ptr<TMemoryStream> stream_;
};

}  // namespace quillo
