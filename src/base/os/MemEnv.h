#pragma once
// MemEnv: an Env whose file system lives in memory, for tests. It answers as
// PosixEnv does, with the same error numbers and texts, with these
// differences:
// - Paths are resolved by their text: relative ones against "/", "." and ".."
//   and repeated or trailing "/" are dropped ("a/./b", "a//b" and "/a/b" are
//   one file), whether or not the directories on the way exist.
// - There are no symbolic links, devices or owners. A file marked with
//   SetReadOnly refuses opens for writing (EACCES), as for a user who is not
//   root.
// - Sync does nothing: memory is the device (FaultEnv adds power cuts).
// - The bytes of every file come out of the volume's free bytes, which
//   SetVolume sets (1 GiB at first); a write or truncation beyond them fails
//   with ENOSPC and moves nothing.
// As on disk, Open, CreateUnique and Rename need the directory of the new
// name to exist; Put makes the missing ones. An OsFile may outlive its
// MemEnv.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/os/Env.h"

namespace quillo {

struct MemDisk;
struct MemNode;

class MemEnv : public Env {
 public:
  MemEnv();
  ~MemEnv() override;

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

  // Makes path a file holding bytes (over the old bytes of a file there, so
  // its open files see them), with the directories above it.
  OsStatus Put(const std::string& path, std::string_view bytes);
  // The bytes of the file at path; nothing when no file is there.
  std::optional<std::string> Contents(const std::string& path);
  // Marks the file at path read-only or writable.
  OsStatus SetReadOnly(const std::string& path, bool readOnly);
  // The kind and the free bytes the volume has from now on.
  void SetVolume(const VolumeInfo& volume);
  // Empty at first: the system cannot tell.
  void SetExecutablePath(std::string path);
  void SetAvailableMemory(uint64_t bytes);
  // Moves the clock (which starts at 0) forward.
  void Advance(uint64_t milliseconds);
  // Sets the environment variable, or unsets it with nullopt.
  void SetVariable(const std::string& name, std::optional<std::string> value);

 private:
  using Nodes = std::map<std::string, std::shared_ptr<MemNode>>;

  // The node at key (a normalised absolute path), or null.
  std::shared_ptr<MemNode> Find(const std::string& key) const;
  // Why nothing is at key: ENOTDIR when a file stands on the way, else ENOENT.
  OsStatus MissingStatus(const std::string& key) const;
  // Ok when key is a directory; else why not.
  OsStatus DirectoryStatus(const std::string& key) const;
  // For a directory other than the root.
  bool HasChildren(const std::string& key) const;
  std::shared_ptr<MemNode> AddNode(const std::string& key, bool directory);
  void EraseNode(Nodes::iterator at);
  // The directory at key and those above it; ENOTDIR when a file is in the way.
  OsStatus MakeDirectories(const std::string& key);

  // Its mutex guards everything below as well.
  std::shared_ptr<MemDisk> disk_;
  Nodes nodes_;
  VolumeKind volumeKind_ = VolumeKind::Ordinary;
  uint64_t uniqueNames_ = 0;
  std::string executablePath_;
  uint64_t availableMemory_ = uint64_t{4} << 30;
  uint64_t clock_ = 0;
  std::map<std::string, std::string> variables_;
};

}  // namespace quillo
