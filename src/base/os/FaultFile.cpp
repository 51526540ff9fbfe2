/*
 * Passes each call to the wrapped file, but fails with EIO any WriteAt or Sync whose running
 * number is listed in the shared FaultState, and every call once Cut has dropped the wrapped file.
 * Each method holds state->mutex, so files and the env see one order of counts and cuts. A
 * successful Sync of a file with a path reads the whole file back into state->durable, the bytes a
 * power cut puts back.
 */
#include "base/os/FaultFile.h"

#include <cerrno>
#include <cstring>

namespace quillo {

OsStatus FaultError(int code) {
  return OsStatus::Error(code, std::strerror(code));
}

std::optional<std::string> ReadWhole(OsFile& file) {
  const int64_t size = file.Size();
  // A negative size means Size failed; an empty file gives an empty string, since reading 0 bytes
  // returns 0.
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (file.Read(0, bytes.data(), size) != size) return std::nullopt;
  return bytes;
}

FaultFile::FaultFile(std::shared_ptr<FaultState> state, std::unique_ptr<OsFile> inner,
                     std::string path)
    : state_(std::move(state)), inner_(std::move(inner)), path_(std::move(path)) {
  state_->openFiles.insert(this);
}

FaultFile::~FaultFile() {
  // Leaving openFiles under the lock keeps a concurrent PowerCut from cutting a file that is being
  // destroyed.
  std::lock_guard lock(state_->mutex);
  state_->openFiles.erase(this);
  inner_.reset();
}

int64_t FaultFile::ReadAt(int64_t position, std::span<const IoPiece> pieces) {
  std::lock_guard lock(state_->mutex);
  if (!inner_) {
    error_ = FaultError(EIO);
    return 0;
  }
  const int64_t moved = inner_->ReadAt(position, pieces);
  error_ = inner_->LastError();
  return moved;
}

int64_t FaultFile::WriteAt(int64_t position, std::span<const IoPiece> pieces) {
  std::lock_guard lock(state_->mutex);
  // The count rises before the check, so calls on cut files are numbered too; erase both tests and
  // spends the number, so each listed call fails once.
  const bool failing = state_->failingWrites.erase(++state_->writes) > 0;
  if (!inner_ || failing) {
    error_ = FaultError(EIO);
    return 0;
  }
  const int64_t moved = inner_->WriteAt(position, pieces);
  error_ = inner_->LastError();
  return moved;
}

int64_t FaultFile::Size() {
  std::lock_guard lock(state_->mutex);
  return inner_ ? inner_->Size() : -1;
}

OsStatus FaultFile::Truncate(int64_t size) {
  std::lock_guard lock(state_->mutex);
  return inner_ ? inner_->Truncate(size) : FaultError(EIO);
}

OsStatus FaultFile::Sync() {
  std::lock_guard lock(state_->mutex);
  const bool failing = state_->failingSyncs.erase(++state_->syncs) > 0;
  if (!inner_ || failing) return FaultError(EIO);
  if (const OsStatus status = inner_->Sync(); !status.Ok()) return status;
  if (path_.empty()) return OsStatus();
  // A failed read returns EIO and leaves the earlier durable entry for this path as it was.
  std::optional<std::string> bytes = ReadWhole(*inner_);
  if (!bytes) return FaultError(EIO);
  state_->durable[path_] = std::move(bytes);
  return OsStatus();
}

OsStatus FaultFile::LastError() const {
  return error_;
}

}  // namespace quillo
