/*
 * Keeps a file tree in memory as a map from normalised absolute paths to shared nodes, with every
 * public method holding disk_->mutex. KeyOf turns paths into keys, and the map's byte order puts
 * every entry under a directory right after "dir/", so listing, emptiness checks and renames of
 * whole subtrees each walk one range from lower_bound. Open checks the node and its parent before
 * MemFile::Open builds the file on the shared disk, and byte accounting goes to disk_ through
 * Resize and Release. The setters fix the volume, memory, clock, executable path and variables
 * that the getters report.
 */
#include "base/os/MemEnv.h"

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "base/os/MemFile.h"

namespace quillo {

namespace {

// Where path leads: the normalised absolute path without a trailing "/";
// nothing for the empty path, which names no file.
std::optional<std::string> KeyOf(const std::string& path) {
  // The empty path is refused here; any other text gets a leading "/" so that it resolves against
  // the root.
  if (path.empty()) return std::nullopt;
  std::string key =
      std::filesystem::path(path.front() == '/' ? path : "/" + path)
          .lexically_normal()
          .generic_string();
  // lexically_normal keeps a trailing separator ("a/./b/" becomes "/a/b/"), so it is dropped to
  // give "/a/b"; the root "/" keeps its slash.
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

std::string ParentOf(const std::string& key) {
  const size_t slash = key.rfind('/');
  // A slash at 0 means a child of the root: "/a" gives "/", "/a/b" gives "/a".
  return slash == 0 ? "/" : key.substr(0, slash);
}

// Six characters, like the X's of mkstemp, from a counter.
std::string UniqueSuffix(uint64_t number) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(6, '0');
  for (char& digit : suffix) {
    // Lowest digit first: 37 gives "110000". Only six base-36 digits are kept, so the names repeat
    // after 36^6 numbers.
    digit = kDigits[number % 36];
    number /= 36;
  }
  return suffix;
}

}  // namespace

MemEnv::MemEnv() : disk_(std::make_shared<MemDisk>()) {
  // The root exists from the start, which MissingStatus relies on to end its walk up.
  AddNode("/", true);
}

MemEnv::~MemEnv() {
  // nodes_ is cleared while disk_->mutex, which guards it, is held; the member disk_ itself is
  // released only after this body.
  std::lock_guard lock(disk_->mutex);
  nodes_.clear();
}

std::unique_ptr<OsFile> MemEnv::Open(const std::string& path, const OpenOptions& options,
                                     OsStatus* status) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  if (!key) {
    *status = MemError(ENOENT);
    return nullptr;
  }
  // Checks run in this order: a missing file without create reports why nothing is there, a new
  // one needs an existing parent directory, and a directory opened for write or create fails with
  // EISDIR before regularOnly or readOnly are looked at.
  std::shared_ptr<MemNode> node = Find(*key);
  if (!node && !options.create) {
    *status = MissingStatus(*key);
  } else if (!node) {
    *status = DirectoryStatus(ParentOf(*key));
    // The node is added only once its parent proves to be a directory.
    if (status->Ok()) node = AddNode(*key, false);
  } else if (node->directory && (options.write || options.create)) {
    *status = MemError(EISDIR);
  } else if (node->directory && options.regularOnly) {
    *status = OsStatus::Error(EINVAL, "not a regular file");
  } else if (options.write && node->readOnly) {
    *status = MemError(EACCES);
  } else {
    *status = OsStatus();
  }
  if (!status->Ok()) return nullptr;
  return MemFile::Open(disk_, std::move(node), options, status);
}

std::unique_ptr<OsFile> MemEnv::CreateUnique(const std::string& directory,
                                             const std::string& prefix, std::string* path,
                                             OsStatus* status) {
  std::lock_guard lock(disk_->mutex);
  // An empty directory means "."; KeyOf then turns "./p" into "/p".
  const std::string start = (directory.empty() ? "." : directory) + "/" + prefix;
  std::string name;
  std::string key;
  do {
    // The counter moves on every try, so taken names are skipped and never retried by a later
    // call; the parent check repeats each time but cannot change while the lock is held.
    name = start + UniqueSuffix(uniqueNames_++);
    key = *KeyOf(name);
    *status = DirectoryStatus(ParentOf(key));
    if (!status->Ok()) return nullptr;
  } while (Find(key));
  *path = name;
  // path receives the name as built from directory and prefix, not its normalised key; the new
  // file is opened for writing.
  OpenOptions options;
  options.write = true;
  return MemFile::Open(disk_, AddNode(key, false), options, status);
}

PathKind MemEnv::Kind(const std::string& path) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  const std::shared_ptr<MemNode> node = key ? Find(*key) : nullptr;
  if (!node) return PathKind::Missing;
  return node->directory ? PathKind::Directory : PathKind::File;
}

std::vector<DirectoryEntry> MemEnv::List(const std::string& directory, OsStatus* status) {
  std::lock_guard lock(disk_->mutex);
  std::vector<DirectoryEntry> entries;
  const std::optional<std::string> key = KeyOf(directory);
  *status = key ? DirectoryStatus(*key) : MemError(ENOENT);
  if (!status->Ok()) return entries;
  const std::string prefix = *key == "/" ? "/" : *key + "/";
  for (auto at = nodes_.lower_bound(prefix); at != nodes_.end() && at->first.starts_with(prefix);
       ++at) {
    const std::string name = at->first.substr(prefix.size());
    // Entries further down (a "/" left in the name) are skipped, and the list comes in the map's
    // byte order.
    if (!name.empty() && name.find('/') == std::string::npos)
      entries.push_back({name, at->second->directory ? PathKind::Directory : PathKind::File});
  }
  return entries;
}

OsStatus MemEnv::MakeExecutable(const std::string& path) {
  // Any file or directory counts. No lock is taken here because Kind takes the mutex, which is not
  // recursive.
  return Kind(path) == PathKind::Missing ? MemError(ENOENT) : OsStatus();
}

// Nothing here is interrupted: the test that runs it ends as it likes.
void MemEnv::RemoveOnInterrupt(const std::string&, bool) {}

bool MemEnv::ErrorIsTerminal() {
  return false;
}

void MemEnv::KeepFreedMemoryForReuse() {}

bool MemEnv::Exists(const std::string& path) {
  // Takes no lock of its own; Kind does.
  return Kind(path) != PathKind::Missing;
}

bool MemEnv::IsWritable(const std::string& path) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  const std::shared_ptr<MemNode> node = key ? Find(*key) : nullptr;
  return node && !node->directory && !node->readOnly;
}

OsStatus MemEnv::Remove(const std::string& path) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  if (!key) return MemError(ENOENT);
  // The root can be neither removed nor renamed: EBUSY.
  if (*key == "/") return MemError(EBUSY);
  const auto at = nodes_.find(*key);
  if (at == nodes_.end()) return MissingStatus(*key);
  if (at->second->directory && HasChildren(*key)) return MemError(ENOTEMPTY);
  EraseNode(at);
  return OsStatus();
}

OsStatus MemEnv::Rename(const std::string& from, const std::string& to) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> source = KeyOf(from);
  const std::optional<std::string> target = KeyOf(to);
  if (!source || !target) return MemError(ENOENT);
  if (*source == "/" || *target == "/") return MemError(EBUSY);
  const std::shared_ptr<MemNode> moving = Find(*source);
  if (!moving) return MissingStatus(*source);
  // The target's parent must be a directory even when source and target are one path, which then
  // succeeds with nothing changed.
  if (const OsStatus status = DirectoryStatus(ParentOf(*target)); !status.Ok()) return status;
  if (*source == *target) return OsStatus();
  const auto replaced = nodes_.find(*target);
  const bool targetIsDirectory = replaced != nodes_.end() && replaced->second->directory;
  if (!moving->directory && targetIsDirectory) return MemError(EISDIR);
  if (moving->directory) {
    // A directory cannot move into its own subtree ("/a" to "/a/b" is EINVAL); the added "/" keeps
    // "/ab" from counting as inside "/a".
    if (target->starts_with(*source + "/")) return MemError(EINVAL);
    if (replaced != nodes_.end() && !targetIsDirectory) return MemError(ENOTDIR);
    if (targetIsDirectory && HasChildren(*target)) return MemError(ENOTEMPTY);
  }
  // The replaced node goes through EraseNode before the move, the same way as a removed one.
  if (replaced != nodes_.end()) EraseNode(replaced);
  // The node and, for a directory, everything under it take their new names.
  Nodes moved;
  // All moving entries are extracted into a separate map before any is renamed, so the walk over
  // the old prefix range never meets a new key.
  moved.insert(nodes_.extract(*source));
  const std::string prefix = *source + "/";
  for (auto at = nodes_.lower_bound(prefix); at != nodes_.end() && at->first.starts_with(prefix);)
    moved.insert(nodes_.extract(at++));
  for (auto at = moved.begin(); at != moved.end();) {
    auto entry = moved.extract(at++);
    // Each key keeps its tail after the source: with source "/a" and target "/b", "/a/x/y" becomes
    // "/b/x/y".
    entry.key() = *target + entry.key().substr(source->size());
    nodes_.insert(std::move(entry));
  }
  return OsStatus();
}

OsStatus MemEnv::CreateDirectories(const std::string& path) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  // Unlike Open and Remove, an empty path gives EINVAL here.
  if (!key) return MemError(EINVAL);
  return MakeDirectories(*key);
}

bool MemEnv::SameFile(const std::string& a, const std::string& b) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> first = KeyOf(a), second = KeyOf(b);
  // With no links, one file means one normalised key, and only a key that exists counts.
  return first && second && *first == *second && Find(*first) != nullptr;
}

std::string MemEnv::AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  // The same normalisation as KeyOf, except that a trailing "/" stays ("a/b/" gives "/a/b/") and
  // the empty path comes back empty.
  return std::filesystem::path(path.front() == '/' ? path : "/" + path)
          .lexically_normal()
          .generic_string();
}

VolumeInfo MemEnv::Volume(const std::string&) {
  std::lock_guard lock(disk_->mutex);
  // path is not looked at: every path is on the one volume.
  return {volumeKind_, disk_->freeBytes};
}

std::string MemEnv::ExecutablePath() {
  std::lock_guard lock(disk_->mutex);
  return executablePath_;
}

uint64_t MemEnv::AvailableMemory() {
  std::lock_guard lock(disk_->mutex);
  return availableMemory_;
}

uint64_t MemEnv::MonotonicMilliseconds() {
  std::lock_guard lock(disk_->mutex);
  return clock_;
}

std::optional<std::string> MemEnv::Variable(const std::string& name) {
  std::lock_guard lock(disk_->mutex);
  const auto at = variables_.find(name);
  if (at == variables_.end()) return std::nullopt;
  return at->second;
}

OsStatus MemEnv::Put(const std::string& path, std::string_view bytes) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  if (!key) return MemError(ENOENT);
  // Missing directories above are made first; a file in the way gives ENOTDIR.
  if (const OsStatus status = MakeDirectories(ParentOf(*key)); !status.Ok()) return status;
  std::shared_ptr<MemNode> node = Find(*key);
  if (!node) node = AddNode(*key, false);
  if (node->directory) return MemError(EISDIR);
  // Resize is asked before the bytes change, so a refused size leaves the old bytes; a node just
  // added for the path stays in the tree.
  const OsStatus status = disk_->Resize(*node, static_cast<int64_t>(bytes.size()));
  if (status.Ok()) node->bytes.assign(bytes);
  return status;
}

std::optional<std::string> MemEnv::Contents(const std::string& path) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  const std::shared_ptr<MemNode> node = key ? Find(*key) : nullptr;
  if (!node || node->directory) return std::nullopt;
  return node->bytes;
}

OsStatus MemEnv::SetReadOnly(const std::string& path, bool readOnly) {
  std::lock_guard lock(disk_->mutex);
  const std::optional<std::string> key = KeyOf(path);
  if (!key) return MemError(ENOENT);
  const std::shared_ptr<MemNode> node = Find(*key);
  if (!node) return MissingStatus(*key);
  // Directories cannot be marked; a marked file makes Open refuse writing and IsWritable answer
  // false.
  if (node->directory) return MemError(EISDIR);
  node->readOnly = readOnly;
  return OsStatus();
}

void MemEnv::SetVolume(const VolumeInfo& volume) {
  std::lock_guard lock(disk_->mutex);
  volumeKind_ = volume.kind;
  // The free bytes live in disk_, which the files share, while the kind stays in this env.
  disk_->freeBytes = volume.freeBytes;
}

void MemEnv::SetExecutablePath(std::string path) {
  std::lock_guard lock(disk_->mutex);
  executablePath_ = std::move(path);
}

void MemEnv::SetAvailableMemory(uint64_t bytes) {
  std::lock_guard lock(disk_->mutex);
  availableMemory_ = bytes;
}

void MemEnv::Advance(uint64_t milliseconds) {
  std::lock_guard lock(disk_->mutex);
  clock_ += milliseconds;
}

void MemEnv::SetVariable(const std::string& name, std::optional<std::string> value) {
  std::lock_guard lock(disk_->mutex);
  if (value)
    variables_[name] = std::move(*value);
  else
    variables_.erase(name);
}

// Find and the other private helpers take no lock: the public methods call them with disk_->mutex
// held.
std::shared_ptr<MemNode> MemEnv::Find(const std::string& key) const {
  const auto at = nodes_.find(key);
  return at == nodes_.end() ? nullptr : at->second;
}

OsStatus MemEnv::MissingStatus(const std::string& key) const {
  // The root is always there, so the walk up ends.
  for (std::string above = ParentOf(key);; above = ParentOf(above)) {
    // For "/f/x/y" with "/f" a file, the walk skips the missing "/f/x", meets "/f" and answers
    // ENOTDIR; with nothing but the root above, ENOENT.
    if (const std::shared_ptr<MemNode> node = Find(above))
      return MemError(node->directory ? ENOENT : ENOTDIR);
  }
}

OsStatus MemEnv::DirectoryStatus(const std::string& key) const {
  const std::shared_ptr<MemNode> node = Find(key);
  if (!node) return MissingStatus(key);
  return node->directory ? OsStatus() : MemError(ENOTDIR);
}

bool MemEnv::HasChildren(const std::string& key) const {
  const std::string prefix = key + "/";
  // The first key at or after "dir/" is a child exactly when it starts with that prefix, since
  // every entry under the directory sorts there.
  const auto at = nodes_.lower_bound(prefix);
  return at != nodes_.end() && at->first.starts_with(prefix);
}

std::shared_ptr<MemNode> MemEnv::AddNode(const std::string& key, bool directory) {
  auto node = std::make_shared<MemNode>();
  node->directory = directory;
  nodes_[key] = node;
  return node;
}

void MemEnv::EraseNode(Nodes::iterator at) {
  // The node is moved out of the map entry before the erase so that it can still be handed to
  // disk_->Release.
  std::shared_ptr<MemNode> node = std::move(at->second);
  nodes_.erase(at);
  disk_->Release(node);
}

OsStatus MemEnv::MakeDirectories(const std::string& key) {
  if (key == "/") return OsStatus();
  size_t end = 0;
  do {
    // Searching from end + 1 skips the leading "/": for "/a/b" the steps are "/a" and then "/a/b",
    // as substr with npos takes the whole key.
    end = key.find('/', end + 1);
    const std::string step = key.substr(0, end);
    const std::shared_ptr<MemNode> node = Find(step);
    if (!node) AddNode(step, true);
    // Directories made for earlier steps stay when a later step meets a file.
    if (node && !node->directory) return MemError(ENOTDIR);
  } while (end != std::string::npos);
  return OsStatus();
}

}  // namespace quillo
