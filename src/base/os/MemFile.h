#pragma once
// The pieces of MemEnv's file system shared with its open files: a file or
// directory (MemNode), the mutex and free space over them all (MemDisk), and
// the OsFile over a node (MemFile).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/os/Env.h"

namespace quillo {

// A file or directory. Paths name nodes; an open file holds its node, so a
// rename or remove leaves it on the same bytes.
struct MemNode {
  bool directory = false;
  std::string bytes;
  bool readOnly = false;  // opening for writing is refused
  int sharedLocks = 0;    // FileSharing::Shared opens
  bool exclusiveLock = false;
  bool writerLock = false;  // an open with singleWriter
};

// What a MemEnv shares with its open files, so either may outlive the other.
struct MemDisk {
  // Small enough that a stray write far past the end fails with ENOSPC
  // instead of exhausting the memory of the machine that runs the tests.
  static constexpr int64_t kDefaultFreeBytes = int64_t{1} << 30;

  // Guards every node and the whole MemEnv.
  std::mutex mutex;
  // Every node's bytes come out of these while it lives.
  int64_t freeBytes = kDefaultFreeBytes;

  // Cuts or extends (with zeros) node to size bytes, if the space allows.
  OsStatus Resize(MemNode& node, int64_t size);
  // Lets go of node; the last holder gives its bytes back to the free space.
  void Release(std::shared_ptr<MemNode>& node);
};

class MemFile : public OsFile {
 public:
  // Opens node as options ask, taking its locks and truncating it; on a
  // refusal returns null and says why in status. Called with disk->mutex
  // held, after the path, the kind and the permission were checked.
  static std::unique_ptr<OsFile> Open(std::shared_ptr<MemDisk> disk, std::shared_ptr<MemNode> node,
                                      const OpenOptions& options, OsStatus* status);
  ~MemFile() override;

  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) override;
  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) override;
  int64_t Size() override;
  OsStatus Truncate(int64_t size) override;
  OsStatus Sync() override;
  OsStatus LastError() const override { return error_; }

 private:
  MemFile(std::shared_ptr<MemDisk> disk, std::shared_ptr<MemNode> node, const OpenOptions& options);

  std::shared_ptr<MemDisk> disk_;
  std::shared_ptr<MemNode> node_;
  bool writable_;
  FileSharing sharing_;
  bool singleWriter_;
  OsStatus error_;
};

// The status of a failed call with the system's text for code.
OsStatus MemError(int code);

}  // namespace quillo
