/*
 * Implements the in-memory OsFile. Each MemFile shares its MemDisk with the MemEnv and holds one
 * MemNode. Resize charges any growth against the disk's free bytes, and Release gives them back
 * when the last holder lets go. Open checks for lock conflicts, then marks the node's locks, and
 * the destructor clears those marks and releases the node. ReadAt, WriteAt, Size, Truncate and the
 * destructor lock the disk's mutex themselves.
 */
#include "base/os/MemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace quillo {

OsStatus MemError(int code) {
  return OsStatus::Error(code, std::strerror(code));
}

// When cutting, growth is negative, so the check passes and freeBytes rises by the bytes cut. For
// example, a 100-byte node cut to 40 returns 60 bytes. Growing it to 150 with 30 free fails with
// ENOSPC and leaves the node unchanged.
OsStatus MemDisk::Resize(MemNode& node, int64_t size) {
  const int64_t growth = size - static_cast<int64_t>(node.bytes.size());
  if (growth > freeBytes) return MemError(ENOSPC);
  node.bytes.resize(static_cast<size_t>(size));
  freeBytes -= growth;
  return OsStatus();
}

void MemDisk::Release(std::shared_ptr<MemNode>& node) {
  // A use count of 1 means no path or other file holds the node, so its bytes return to the free
  // space. This must run before reset, which drops the count.
  if (node.use_count() == 1) freeBytes += static_cast<int64_t>(node->bytes.size());
  node.reset();
}

std::unique_ptr<OsFile> MemFile::Open(std::shared_ptr<MemDisk> disk, std::shared_ptr<MemNode> node,
                                      const OpenOptions& options, OsStatus* status) {
  // The same checks in the same order as on POSIX: the sharing lock, the
  // writer's lock (which needs a file open for writing), then truncation.
  const OsStatus inUse = OsStatus::Error(EWOULDBLOCK, "the file is in use by another process");
  const bool shared = options.sharing == FileSharing::Shared;
  const bool exclusive = options.sharing == FileSharing::Exclusive;
  // Shared is refused only by an exclusive lock, while Exclusive is refused by any lock.
  // FileSharing::Any neither checks nor takes a lock.
  if ((shared && node->exclusiveLock) ||
      (exclusive && (node->exclusiveLock || node->sharedLocks > 0)))
    *status = inUse;
  else if (options.singleWriter && !options.write)
    *status = MemError(EBADF);
  else if (options.singleWriter && node->writerLock)
    *status = inUse;
  else if (options.truncate && !options.write)
    *status = MemError(EINVAL);
  else if (options.truncate)
    *status = disk->Resize(*node, 0);
  else
    *status = OsStatus();
  // Locks are counted only after every check has passed, so a refused open leaves the node's
  // counts as they were.
  if (!status->Ok()) return nullptr;
  if (shared) ++node->sharedLocks;
  if (exclusive) node->exclusiveLock = true;
  if (options.singleWriter) node->writerLock = true;
  return std::unique_ptr<OsFile>(new MemFile(std::move(disk), std::move(node), options));
}

MemFile::MemFile(std::shared_ptr<MemDisk> disk, std::shared_ptr<MemNode> node,
                 const OpenOptions& options)
    : disk_(std::move(disk)),
      node_(std::move(node)),
      writable_(options.write),
      sharing_(options.sharing),
      singleWriter_(options.singleWriter) {}

// Undoes the locks Open took, using the saved options, under the mutex because other files on the
// same node read these fields.
MemFile::~MemFile() {
  std::lock_guard lock(disk_->mutex);
  if (sharing_ == FileSharing::Shared) --node_->sharedLocks;
  if (sharing_ == FileSharing::Exclusive) node_->exclusiveLock = false;
  if (singleWriter_) node_->writerLock = false;
  disk_->Release(node_);
}

int64_t MemFile::ReadAt(int64_t position, std::span<const IoPiece> pieces) {
  std::lock_guard lock(disk_->mutex);
  // Nothing is read: a negative position gives EINVAL, and a directory gives EISDIR.
  if (position < 0 || node_->directory) {
    error_ = MemError(position < 0 ? EINVAL : EISDIR);
    return 0;
  }
  error_ = OsStatus();
  const std::string& bytes = node_->bytes;
  int64_t done = 0;
  for (const IoPiece& piece : pieces) {
    if (piece.Size == 0) continue;  // its Data may be null
    const int64_t from = position + done;
    // Reading stops at the end of the file. For example, with 10 bytes, position 6 and two 3-byte
    // pieces, 3 bytes are copied and then min(3, 1) = 1, so the call returns 4.
    if (from >= static_cast<int64_t>(bytes.size())) break;
    const size_t count = std::min(piece.Size, bytes.size() - static_cast<size_t>(from));
    std::memcpy(piece.Data, bytes.data() + from, count);
    done += static_cast<int64_t>(count);
  }
  return done;
}

int64_t MemFile::WriteAt(int64_t position, std::span<const IoPiece> pieces) {
  std::lock_guard lock(disk_->mutex);
  error_ = OsStatus();
  if (position < 0) error_ = MemError(EINVAL);
  // This check runs last, so an unwritable file reports EBADF even for a negative position.
  if (!writable_) error_ = MemError(EBADF);
  uint64_t total = 0;
  for (const IoPiece& piece : pieces) total += piece.Size;
  // Here position is not negative, so position + total fits in int64 and end cannot overflow.
  if (error_.Ok() && total > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - position))
    error_ = MemError(EFBIG);
  // A write of zero bytes returns 0 with no error and changes nothing.
  if (!error_.Ok() || total == 0) return 0;
  const int64_t end = position + static_cast<int64_t>(total);
  // The node only grows, and std::string::resize fills with zeros. Writing 2 bytes at 10 into a
  // 4-byte file gives 12 bytes, with bytes 4 to 9 set to zero.
  if (end > static_cast<int64_t>(node_->bytes.size())) error_ = disk_->Resize(*node_, end);
  if (!error_.Ok()) return 0;
  // The pointer is taken after Resize, which may move the buffer.
  char* to = node_->bytes.data() + position;
  for (const IoPiece& piece : pieces) {
    if (piece.Size == 0) continue;  // its Data may be null
    std::memcpy(to, piece.Data, piece.Size);
    to += piece.Size;
  }
  return static_cast<int64_t>(total);
}

int64_t MemFile::Size() {
  std::lock_guard lock(disk_->mutex);
  return static_cast<int64_t>(node_->bytes.size());
}

OsStatus MemFile::Truncate(int64_t size) {
  std::lock_guard lock(disk_->mutex);
  // As ftruncate answers for a file not open for writing or a negative size.
  if (!writable_ || size < 0) return MemError(EINVAL);
  // A size beyond the end grows the file with zeros, charged against the free space.
  return disk_->Resize(*node_, size);
}

// Memory is the device: there is nothing to wait for. FaultEnv adds power cuts.
OsStatus MemFile::Sync() {
  return OsStatus();
}

}  // namespace quillo
