#pragma once
// TFileStream: a stream over an operating-system file, with 64-bit positions.
// Opening fails with EFOpenError, creating with EFCreateError.

#include <memory>
#include <string>

#include "base/Stream.h"
#include "base/os/Env.h"

namespace quillo {

enum class FileMode {
  Create,         // a new empty file, replacing any old one; read and write
  OpenRead,       // an existing file, read only
  OpenWrite,      // an existing file, write only
  OpenReadWrite,  // an existing file, read and write
};

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, FileMode mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::unique_ptr<OsFile> file_;
  int64_t position_ = 0;
};

}  // namespace quillo
