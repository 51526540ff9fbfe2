#pragma once
// FaultEnv: wraps another Env (a MemEnv, or any other) and passes every call
// through, with faults on command for tests: a failing write, sync or open,
// and a power cut.
//
// A power cut puts every file back to the bytes it had at its last
// successful Sync through this env. A file made through this env and never
// synced since is removed, as a power cut would lose it; a file that was
// there before this env first opened it to change it counts as synced with
// the bytes it had then. Renames, removes and new directories count as
// durable at once: they are applied to the synced state as well, so a file
// renamed before its bytes were synced is lost at its new name. Files changed
// behind this env's back (through the wrapped Env) are not tracked.

#include <memory>

#include "base/os/Env.h"

namespace quillo {

struct FaultState;

class FaultEnv : public Env {
 public:
  // inner must outlive this env and its files.
  explicit FaultEnv(Env& inner);
  ~FaultEnv() override;

  std::unique_ptr<OsFile> Open(const std::string& path, const OpenOptions& options,
                               OsStatus* status) override;
  std::unique_ptr<OsFile> CreateUnique(const std::string& directory, const std::string& prefix,
                                       std::string* path, OsStatus* status) override;
  PathKind Kind(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsWritable(const std::string& path) override;
  OsStatus Remove(const std::string& path) override;
  OsStatus Rename(const std::string& from, const std::string& to) override;
  OsStatus CreateDirectories(const std::string& path) override;
  std::vector<DirectoryEntry> List(const std::string& directory, OsStatus* status) override;
  OsStatus MakeExecutable(const std::string& path) override;
  void RemoveOnInterrupt(const std::string& path, bool on) override;
  bool ErrorIsTerminal() override;
  void KeepFreedMemoryForReuse() override;
  std::string AbsolutePath(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  VolumeInfo Volume(const std::string& path) override;
  std::string ExecutablePath() override;
  uint64_t AvailableMemory() override;
  uint64_t MonotonicMilliseconds() override;
  std::optional<std::string> Variable(const std::string& name) override;

  // The nth WriteAt call from now on, on any file of this env (1: the next),
  // moves nothing and fails with EIO; 0 does nothing. Calls add up.
  void FailWriteNumber(uint64_t n);
  // The same for the nth Sync, which then keeps no bytes.
  void FailSyncNumber(uint64_t n);
  // While on, Open and CreateUnique fail with EIO.
  void FailOpens(bool fail);
  // The WriteAt and Sync calls so far, failed ones included.
  uint64_t Writes();
  uint64_t Syncs();

  // Every file open now fails each call with EIO from now on, and lets go of
  // its wrapped file and locks; then every file goes back to its synced
  // bytes. Returns the first failure of the wrapped Env in putting them back.
  OsStatus PowerCut();

 private:
  // The absolute path under which the synced bytes of path are kept.
  std::string DurableKey(const std::string& path);

  Env& inner_;
  std::shared_ptr<FaultState> state_;
};

}  // namespace quillo
