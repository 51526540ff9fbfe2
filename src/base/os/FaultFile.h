#pragma once
// What a FaultEnv shares with its open files (FaultState), and the OsFile
// that passes each call to the wrapped Env's file unless a fault is due
// (FaultFile).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/os/Env.h"

namespace quillo {

class FaultFile;

struct FaultState {
  // Guards everything here and every FaultFile, whose calls it serialises.
  std::mutex mutex;
  uint64_t writes = 0;               // WriteAt calls so far
  uint64_t syncs = 0;                // Sync calls so far
  std::set<uint64_t> failingWrites;  // numbers of the WriteAt calls that fail
  std::set<uint64_t> failingSyncs;
  bool failOpens = false;
  // Per absolute path, what a power cut leaves there: the bytes of the last
  // successful Sync, or nothing (the file goes). A path not here keeps what
  // it holds.
  std::map<std::string, std::optional<std::string>> durable;
  std::set<FaultFile*> openFiles;
};

class FaultFile : public OsFile {
 public:
  // Registers itself in state; path is its absolute path, or empty when its
  // syncs keep no bytes (a directory or a device). Called with state->mutex held.
  FaultFile(std::shared_ptr<FaultState> state, std::unique_ptr<OsFile> inner, std::string path);
  ~FaultFile() override;

  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) override;
  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) override;
  int64_t Size() override;
  OsStatus Truncate(int64_t size) override;
  OsStatus Sync() override;
  OsStatus LastError() const override;

  // These are called with state->mutex held.
  const std::string& Path() const { return path_; }
  // The file's new path after a rename; empty once it has none (removed or
  // replaced), so that its syncs keep no path's bytes.
  void SetPath(std::string path) { path_ = std::move(path); }
  // The power is gone: closes the wrapped file, and every call fails from now on.
  void Cut() { inner_.reset(); }

 private:
  std::shared_ptr<FaultState> state_;
  std::unique_ptr<OsFile> inner_;
  std::string path_;
  OsStatus error_;
};

// The status of a failed call with the system's text for code.
OsStatus FaultError(int code);

// The whole file, read through file; nothing when it cannot be read.
std::optional<std::string> ReadWhole(OsFile& file);

}  // namespace quillo
