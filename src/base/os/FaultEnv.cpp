/*
 * Wraps another Env for tests and passes most calls straight through. It keeps a FaultState that
 * it shares with every FaultFile it opens. The state's durable map ties each file's absolute path
 * to the bytes recorded as synced; when no bytes are recorded, the path is to be removed. Open and
 * CreateUnique add an entry on a file's first change. Remove and Rename keep the entries and the
 * open files' paths pointing at where the files now are. PowerCut writes the recorded bytes back
 * and clears the map. Each method that touches the state holds its mutex.
 */
#include "base/os/FaultEnv.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "base/os/FaultFile.h"

namespace quillo {

namespace {

// True when path is key or lies under the directory key.
bool IsAtOrUnder(const std::string& path, const std::string& key) {
  // The added "/" keeps "/a/bc" from counting as under "/a/b".
  return path == key || path.starts_with(key + "/");
}

// Writes bytes as the whole file at path.
OsStatus PutBack(Env& env, const std::string& path, const std::string& bytes) {
  OpenOptions options;
  // The file may be missing or longer, so it is created if needed and truncated to hold exactly
  // these bytes.
  options.write = options.create = options.truncate = true;
  OsStatus status;
  const std::unique_ptr<OsFile> file = env.Open(path, options, &status);
  if (!file) return status;
  const auto size = static_cast<int64_t>(bytes.size());
  // A short write reports the file's LastError.
  if (file->Write(0, bytes.data(), size) != size) return file->LastError();
  return OsStatus();
}

}  // namespace

FaultEnv::FaultEnv(Env& inner) : inner_(inner), state_(std::make_shared<FaultState>()) {}

FaultEnv::~FaultEnv() = default;

std::unique_ptr<OsFile> FaultEnv::Open(const std::string& path, const OpenOptions& options,
                                       OsStatus* status) {
  std::lock_guard lock(state_->mutex);
  // A refused open returns before the inner Env is touched, so nothing is recorded for it.
  if (state_->failOpens) {
    *status = FaultError(EIO);
    return nullptr;
  }
  // Absolute keys let different spellings of one path share an entry.
  const std::string key = DurableKey(path);
  const PathKind kind = inner_.Kind(path);
  // Only files have bytes to keep; a directory or a device keeps none.
  const bool mayHoldBytes = kind == PathKind::File || kind == PathKind::Missing;
  // The first open that may change the file keeps what the file holds now
  // (before a truncation) as its synced bytes.
  const bool firstChange = (options.write || options.create || options.truncate) && mayHoldBytes &&
                           !state_->durable.contains(key);
  // The value stays nullopt when the file was missing, so a power cut removes the file this open
  // creates.
  std::optional<std::string> before;
  if (firstChange && kind == PathKind::File) {
    // The current bytes are read through a separate read-only open that takes no lock, before the
    // real open can truncate them.
    const std::unique_ptr<OsFile> old = inner_.Open(path, OpenOptions(), status);
    if (!old) return nullptr;
    before = ReadWhole(*old);
    if (!before) {
      *status = FaultError(EIO);
      return nullptr;
    }
  }
  std::unique_ptr<OsFile> file = inner_.Open(path, options, status);
  if (!file) return nullptr;
  // The entry is made only after the real open succeeds, so a failed open leaves nothing for
  // PowerCut to act on.
  if (firstChange) state_->durable[key] = std::move(before);
  // A directory or a device gets an empty path instead of a key.
  return std::make_unique<FaultFile>(state_, std::move(file), mayHoldBytes ? key : std::string());
}

std::unique_ptr<OsFile> FaultEnv::CreateUnique(const std::string& directory,
                                               const std::string& prefix, std::string* path,
                                               OsStatus* status) {
  std::lock_guard lock(state_->mutex);
  if (state_->failOpens) {
    *status = FaultError(EIO);
    return nullptr;
  }
  std::unique_ptr<OsFile> file = inner_.CreateUnique(directory, prefix, path, status);
  if (!file) return nullptr;
  const std::string key = DurableKey(*path);
  // A new file has no earlier bytes, so a power cut removes it; any older entry for the path is
  // overwritten.
  state_->durable[key] = std::nullopt;
  return std::make_unique<FaultFile>(state_, std::move(file), key);
}

PathKind FaultEnv::Kind(const std::string& path) {
  return inner_.Kind(path);
}

bool FaultEnv::Exists(const std::string& path) {
  return inner_.Exists(path);
}

bool FaultEnv::IsWritable(const std::string& path) {
  return inner_.IsWritable(path);
}

OsStatus FaultEnv::Remove(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  const OsStatus status = inner_.Remove(path);
  // If the inner removal fails, the map and the open files are left as they were.
  if (!status.Ok()) return status;
  // Gone for good: nothing to put back, and open files keep no bytes here.
  const std::string key = DurableKey(path);
  // Entries under key are dropped too, which covers removing a whole directory.
  std::erase_if(state_->durable, [&](const auto& entry) { return IsAtOrUnder(entry.first, key); });
  for (FaultFile* file : state_->openFiles)
    if (IsAtOrUnder(file->Path(), key)) file->SetPath({});
  return status;
}

OsStatus FaultEnv::Rename(const std::string& from, const std::string& to) {
  std::lock_guard lock(state_->mutex);
  const OsStatus status = inner_.Rename(from, to);
  const std::string source = DurableKey(from);
  const std::string target = DurableKey(to);
  // A failed rename, or one onto the same key, changes nothing here.
  if (!status.Ok() || source == target) return status;
  // What was at to is replaced for good; what was at from, synced or not,
  // moves to to with everything under it.
  std::erase_if(state_->durable,
                [&](const auto& entry) { return IsAtOrUnder(entry.first, target); });
  for (FaultFile* file : state_->openFiles)
    if (IsAtOrUnder(file->Path(), target)) file->SetPath({});
  // The moved entries are gathered and put back after the loop, so the loop never visits keys it
  // has just added.
  std::vector<std::pair<std::string, std::optional<std::string>>> moving;
  for (auto at = state_->durable.begin(); at != state_->durable.end();) {
    if (!IsAtOrUnder(at->first, source)) {
      ++at;
      continue;
    }
    // The part after source is kept: with source /d and target /e, /d/x becomes /e/x.
    moving.emplace_back(target + at->first.substr(source.size()), std::move(at->second));
    at = state_->durable.erase(at);
  }
  for (auto& [key, bytes] : moving) state_->durable[key] = std::move(bytes);
  for (FaultFile* file : state_->openFiles)
    if (IsAtOrUnder(file->Path(), source))
      file->SetPath(target + file->Path().substr(source.size()));
  return status;
}

OsStatus FaultEnv::CreateDirectories(const std::string& path) {
  return inner_.CreateDirectories(path);
}

bool FaultEnv::SameFile(const std::string& a, const std::string& b) {
  return inner_.SameFile(a, b);
}

std::string FaultEnv::AbsolutePath(const std::string& path) {
  return inner_.AbsolutePath(path);
}

VolumeInfo FaultEnv::Volume(const std::string& path) {
  return inner_.Volume(path);
}

std::vector<DirectoryEntry> FaultEnv::List(const std::string& directory, OsStatus* status) {
  return inner_.List(directory, status);
}

OsStatus FaultEnv::MakeExecutable(const std::string& path) {
  return inner_.MakeExecutable(path);
}

void FaultEnv::RemoveOnInterrupt(const std::string& path, bool on) {
  inner_.RemoveOnInterrupt(path, on);
}

bool FaultEnv::ErrorIsTerminal() {
  return inner_.ErrorIsTerminal();
}

void FaultEnv::KeepFreedMemoryForReuse() {
  inner_.KeepFreedMemoryForReuse();
}

std::string FaultEnv::ExecutablePath() {
  return inner_.ExecutablePath();
}

uint64_t FaultEnv::AvailableMemory() {
  return inner_.AvailableMemory();
}

uint64_t FaultEnv::MonotonicMilliseconds() {
  return inner_.MonotonicMilliseconds();
}

std::optional<std::string> FaultEnv::Variable(const std::string& name) {
  return inner_.Variable(name);
}

void FaultEnv::FailWriteNumber(uint64_t n) {
  std::lock_guard lock(state_->mutex);
  // n counts from the writes made so far: FailWriteNumber(1) picks the next write, and 0 is
  // ignored.
  if (n > 0) state_->failingWrites.insert(state_->writes + n);
}

void FaultEnv::FailSyncNumber(uint64_t n) {
  std::lock_guard lock(state_->mutex);
  if (n > 0) state_->failingSyncs.insert(state_->syncs + n);
}

void FaultEnv::FailOpens(bool fail) {
  std::lock_guard lock(state_->mutex);
  state_->failOpens = fail;
}

uint64_t FaultEnv::Writes() {
  std::lock_guard lock(state_->mutex);
  return state_->writes;
}

uint64_t FaultEnv::Syncs() {
  std::lock_guard lock(state_->mutex);
  return state_->syncs;
}

OsStatus FaultEnv::PowerCut() {
  std::lock_guard lock(state_->mutex);
  // Open files are cut before any bytes are written back.
  for (FaultFile* file : state_->openFiles) file->Cut();
  OsStatus first;
  for (const auto& [key, bytes] : state_->durable) {
    OsStatus status;
    // A path with no recorded bytes is removed, but only if something is there.
    if (bytes)
      status = PutBack(inner_, key, *bytes);
    else if (inner_.Exists(key))
      status = inner_.Remove(key);
    // Every path is restored even after an error; only the first error is returned.
    if (first.Ok()) first = status;
  }
  // Every file now holds its synced bytes.
  state_->durable.clear();
  return first;
}

std::string FaultEnv::DurableKey(const std::string& path) {
  std::string key = inner_.AbsolutePath(path);
  // A trailing "/" is dropped so "/d/" and "/d" share a key; the root "/" keeps its one character.
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace quillo
