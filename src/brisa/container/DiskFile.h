#pragma once
// DiskFile: an EngineFile on disk, through the Env.
//
// A container's part files share between processes (and between open files
// of one process) with advisory locks, which every container opener honours:
// - every open holds a shared flock; an Exclusive open holds it exclusively,
//   so an exclusive open and any other open of the same file exclude each other;
// - every open for writing holds an open-file-description write lock over the
//   whole file, so two writers can never have one file open at once, while
//   readers (who take no such lock) are never blocked by a writer.
// A table file only takes the exclusive flock when Exclusive. A lock that
// cannot be had makes Open fail at once; nothing waits.

#include <memory>
#include <string>

#include "base/os/Env.h"
#include "brisa/container/EngineFile.h"

namespace quillo {

struct DiskFileOptions {
  FileRole role = FileRole::Part;
  bool readOnly = false;
  bool exclusive = false;
  Env* env = &Env::Default();
  // Prefixed to the file name to make the path; empty when the name is a path.
  std::string directory = {};
};

class DiskFile : public EngineFile {
 public:
  explicit DiskFile(std::string fileName, DiskFileOptions options = {});
  ~DiskFile() override;

  std::string Path() const override { return directory_ + FileName(); }

  bool IsOpen() const override { return file_ != nullptr; }
  // Syncs what was written; a temporary file is then deleted.
  void Close() override;
  void Flush() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) override;

 protected:
  void Resize(int64_t size) override;
  int64_t WriteBytes(const void* buffer, int64_t count) override;
  int64_t WriteBytesAt(int64_t position, std::span<const IoPiece> pieces) override;
  // Writes a file beside this one and renames it over it.
  void ReplaceBytes(const void* buffer, int64_t count) override;

 private:
  bool OpenAsFlagged(bool create) override;
  void Release() override { file_.reset(); }

  Env& env_;
  std::string directory_;
  std::unique_ptr<OsFile> file_;
  // Kept here and passed to every read and write: a seek costs no call.
  int64_t position_ = 0;
};

}  // namespace quillo
