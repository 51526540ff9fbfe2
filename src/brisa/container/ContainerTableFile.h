/*
 * Presents a file inside a container as a table-role EngineFile by holding one handle of a
 * ContainerFileSystem. It keeps only a reference to that file system, which must outlive it.
 * handle_ is -1 whenever no file is open.
 */
#pragma once
// ContainerTableFile: a table file inside a container.

#include <string>

#include "brisa/container/ContainerFileSystem.h"
#include "brisa/container/EngineFile.h"

namespace quillo {

class ContainerTableFile : public EngineFile {
 public:
  ContainerTableFile(std::string fileName, ContainerFileSystem& fs)
      : EngineFile(std::move(fileName), FileRole::Table), fs_(fs) {}
  // Closes the handle if one is still open, which flushes the container first.
  ~ContainerTableFile() override;

  bool IsOpen() const override { return handle_ > 0; }
  void Close() override;
  void Flush() override { fs_.FileFlush(); }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  std::string ReadFailure() const override;
  void SetReadPastPageChecksums(bool past) override { pastChecksums_ = past; }

 protected:
  void Resize(int64_t size) override { fs_.FileSetSize(handle_, size); }
  int64_t WriteBytes(const void* buffer, int64_t count) override;

 private:
  bool OpenAsFlagged(bool create) override;
  void Release() override;

  ContainerFileSystem& fs_;
  int32_t handle_ = -1;
  // Passed to every FileRead so that page checksum failures can be read past.
  bool pastChecksums_ = false;
  int32_t readError_ = 0;  // the container's LastError after the last read
};

}  // namespace quillo
