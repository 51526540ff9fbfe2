/*
 * Runs a file system inside one container file. The constructor opens the page file, checks its
 * password, and then builds the free-space, directory and file-map managers on top of it. Open
 * files are integer handles in openHandles_, each holding an item number, a byte position, the
 * open mode and a key. Reads and writes get the pages for a byte range from the map manager, pass
 * them to the page file with the item's key, and then write the changed directory item back. Most
 * failures are left in lastError_; a bad password and a failed page lookup on reading raise
 * instead.
 */
#include "brisa/container/ContainerFileSystem.h"

#include <algorithm>
#include <vector>

#include "base/Exception.h"
#include "base/Files.h"

namespace quillo {

ContainerFileSystem::ContainerFileSystem(const std::string& fileName,
                                         const ContainerOptions& options)
    : fileName_(fileName), mode_(options.mode), inMemory_(options.inMemory) {
  // A copy, so the opening mode can be switched without changing the caller's options.
  ContainerOptions opening = options;
  // An in-memory container starts from the file when there is one.
  if (inMemory_ && mode_ == TPageFileManager::kCreateMode &&
      options.env->Kind(fileName) == PathKind::File)
    opening.mode = mode_ = 2;
  // The container is opened once: its password is checked as it opens,
  // before anything is read past the header.
  pageFile_ = std::make_unique<TPageFileManager>(fileName, opening);
  // The check is skipped in create mode and for an unencrypted header; otherwise a rejected
  // password raises before any manager is built.
  if (mode_ != TPageFileManager::kCreateMode && pageFile_->Header().EncryptionType != 0 &&
      !pageFile_->PasswordAccepted())
    throw EContainerPassword(
        "TBSingleFileSystem.Create - invalid password specified, file name = \"" + fileName + "\"");
  password_ = options.password;
  // The directory and map managers take the page file and free-space manager by reference, so
  // those two must be built first.
  freeSpace_ = std::make_unique<TFreeSpaceManager>(*pageFile_);
  dir_ = std::make_unique<DirectoryManager>(*pageFile_, *freeSpace_);
  maps_ = std::make_unique<TUserFilePageMapManager>(*pageFile_, *freeSpace_);
  readOnly_ = pageFile_->ReadOnly();
  exclusive_ = pageFile_->Exclusive();
  // The given password is kept only when the opened container turns out to be encrypted.
  if (!IsEncrypted()) password_.clear();
}

ContainerFileSystem::~ContainerFileSystem() {
  try {
    pageFile_->Flush();
  } catch (const Exception&) {
    // Nothing can be reported from here; the part files are closed regardless.
  }
}

// Returns a pointer into openHandles_, or nullptr for a handle that is not open.
ContainerFileSystem::TUserFileHandle* ContainerFileSystem::Handle(int32_t handle) {
  auto found = openHandles_.find(handle);
  return found == openHandles_.end() ? nullptr : &found->second;
}

// A password-protected item uses the key obtained when it was opened; every other item uses the
// container's page key.
std::string_view ContainerFileSystem::KeyFor(const DirectoryItem& item,
                                             const TUserFileHandle& h) const {
  return item.HasPassword ? std::string_view(h.Key) : std::string_view(pageFile_->PageKey());
}

// Protected items are written with encryption type 1; the others follow the container header.
uint8_t ContainerFileSystem::EncryptionFor(const DirectoryItem& item) const {
  return item.HasPassword ? 1 : pageFile_->Header().EncryptionType;
}

// Takes the map manager's error and, when the container is out of space, lets OnNoFreeSpace react.
void ContainerFileSystem::ReportMapFailure() {
  lastError_ = maps_->LastError();
  if (lastError_ == kNoFreeSpace && OnNoFreeSpace) OnNoFreeSpace(*this);
}

int32_t ContainerFileSystem::FileCreate(const std::string& path, const std::string& password,
                                        const std::string& question, const std::string& answer) {
  lastError_ = 0;
  if (readOnly_) return lastError_ = kContainerReadOnly;
  // An existing file is replaced by deleting it first; if it is open, FileDelete refuses and
  // creation stops.
  if (FileExists(path) && !FileDelete(path)) return kCannotReplaceFile;
  if (!dir_->CreateFileItem(path, password, question, answer)) {
    // Falls back to -1 so a failure never looks like success when the directory left no error
    // code.
    lastError_ = dir_->LastError() != 0 ? dir_->LastError() : -1;
    if (lastError_ == kNoFreeSpace && OnNoFreeSpace) OnNoFreeSpace(*this);
    return lastError_;
  }
  // On success this returns the new item's number, not a handle.
  return dir_->FindFile(path);
}

int32_t ContainerFileSystem::FileOpen(const std::string& path, uint32_t mode,
                                      const std::string& question, const std::string& answer,
                                      const std::string& password) {
  std::string given = password;
  if (mode == TPageFileManager::kCreateMode) {
    // A file that cannot be created afresh is not opened with its old contents.
    const int32_t created = FileCreate(path, given, question, answer);
    if (created < 0) return created;
  } else if (FileExists(path) && !dir_->CheckFilePassword(path, given)) {
    bool accepted = false;
    bool cancel = true;
    // Asks OnPassword again until it cancels or supplies a password the item accepts; with no
    // handler, cancel stays true and the loop ends after one pass.
    do {
      cancel = true;
      if (OnPassword) OnPassword(*this, path, given, cancel);
      accepted = !cancel && dir_->CheckFilePassword(path, given);
    } while (!cancel && !accepted);
    if (!accepted) return -1;
  }
  std::string key;
  const int32_t n = dir_->OpenFileItem(path, given, key);
  if (n < 0) return n;
  // Handle numbers only count up, so a closed handle's number is not handed out again.
  const int32_t handle = ++lastHandle_;
  openHandles_[handle] = TUserFileHandle{n, 0, mode, key};
  return handle;
}

void ContainerFileSystem::FileClose(int32_t handle) {
  if (TUserFileHandle* h = Handle(handle)) {
    dir_->CloseFileItem(h->ItemNo);
    openHandles_.erase(handle);
  }
}

int64_t ContainerFileSystem::FileRead(int32_t handle, void* buffer, int64_t count,
                                      bool pastChecksums) {
  lastError_ = 0;
  TUserFileHandle* h = Handle(handle);
  if (h == nullptr || h->Position < 0) return 0;
  DirectoryItem item = dir_->ReadItem(h->ItemNo);
  // Reads stop at the end of the file: with FileSize 100, position 90 and count 50, wanted is 10,
  // and a position at or past the end reads nothing.
  const int64_t wanted = std::min(count, item.FileSize - h->Position);
  if (wanted <= 0) return 0;
  TIntegerArray pages;
  if (!maps_->GetPagesForRange(item, false, pages, wanted, h->Position) || pages.Count() == 0)
    throw Exception("TBSingleFileSystem.FileRead - no pages were found by UFM.");
  // The first page may be entered partway through: with a page data size of 4096 and position
  // 5000, reading starts at offset 904 of pages[0].
  const int64_t done = pageFile_->ReadPageRange(
      pages.Items(), h->Position % pageFile_->PageDataSize(), static_cast<uint8_t*>(buffer), wanted,
      KeyFor(item, *h), pastChecksums);
  lastError_ = pageFile_->LastError();
  // The position advances only by the bytes actually read, which may be fewer than wanted.
  h->Position += done;
  return done;
}

int64_t ContainerFileSystem::FileWrite(int32_t handle, const void* buffer, int64_t count) {
  lastError_ = 0;
  TUserFileHandle* h = Handle(handle);
  if (h == nullptr || count <= 0 || h->Position < 0) return 0;
  if (readOnly_) {
    lastError_ = kContainerReadOnly;
    return 0;
  }
  DirectoryItem item = dir_->ReadItem(h->ItemNo);
  TIntegerArray pages;
  if (!maps_->GetPagesForRange(item, true, pages, count, h->Position)) {
    ReportMapFailure();
    return 0;
  }
  const int64_t done = pageFile_->WritePageRange(
      pages.Items(), h->Position % pageFile_->PageDataSize(), static_cast<const uint8_t*>(buffer),
      count, kDataPageType, EncryptionFor(item), KeyFor(item, *h));
  lastError_ = pageFile_->LastError();
  h->Position += done;
  // The size grows only when writing past the old end: with size 100, position 40 and 10 bytes
  // written, it stays 100.
  if (item.FileSize < h->Position || item.FileSize == 0) item.FileSize = h->Position;
  // Pages taken for bytes that were not written go back, so none is lost.
  if (done < count) maps_->SetFileSize(item, false, item.FileSize);
  item.LastWriteTime = NowAsFileTime();
  dir_->WriteItem(h->ItemNo, item);
  return done;
}

int64_t ContainerFileSystem::FileSeek(int32_t handle, int32_t origin, int64_t offset) {
  TUserFileHandle* h = Handle(handle);
  if (h == nullptr) return 0;
  // Origin 0 is absolute, 1 is relative to the current position and 2 is relative to the end;
  // other origins change nothing. No bounds are applied, so the position can go negative, and
  // reads and writes then return 0.
  switch (origin) {
    case 0:
      h->Position = offset;
      break;
    case 1:
      h->Position += offset;
      break;
    case 2:
      h->Position = dir_->ReadItem(h->ItemNo).FileSize + offset;
      break;
    default:
      break;
  }
  return h->Position;
}

// On a shrink to a size that ends partway through a page, clears the rest of that page so the old
// bytes do not reappear if the file grows again. With a page data size of 4096 and a new size of
// 5000, bytes from 904 onward in the page holding byte 5000 are zeroed.
void ContainerFileSystem::ZeroTail(const DirectoryItem& item, const TUserFileHandle& h,
                                   int64_t newSize) {
  const int32_t pageDataSize = pageFile_->PageDataSize();
  // Nothing needs zeroing when the new end falls on a page boundary or the file has no pages.
  if (newSize % pageDataSize == 0 || item.FirstMapPageNo == -1) return;
  TIntegerArray pages;
  DirectoryItem copy = item;
  if (!maps_->GetPagesForRange(copy, false, pages, 0, newSize) || pages.Count() == 0) return;
  std::vector<uint8_t> data(static_cast<size_t>(pageDataSize));
  TPageRecord rec;
  rec.pData = data.data();
  if (!pageFile_->ReadPage(rec, pages[0], KeyFor(item, h))) return;
  const auto from = static_cast<size_t>(newSize % pageDataSize);
  std::fill(data.begin() + static_cast<ptrdiff_t>(from), data.end(), 0);
  rec.EncryptionType = EncryptionFor(item);
  pageFile_->WritePage(rec, pages[0], KeyFor(item, h));
}

int64_t ContainerFileSystem::FileSetSize(int32_t handle, int64_t newSize) {
  lastError_ = 0;
  TUserFileHandle* h = Handle(handle);
  if (h == nullptr) return kHandleNotOpen;
  if (readOnly_) return lastError_ = kContainerReadOnly;
  DirectoryItem item = dir_->ReadItem(h->ItemNo);
  if (!maps_->SetFileSize(item, true, newSize)) {
    ReportMapFailure();
    return lastError_;
  }
  if (newSize < item.FileSize) ZeroTail(item, *h, newSize);
  item.FileSize = newSize;
  item.LastWriteTime = NowAsFileTime();
  dir_->WriteItem(h->ItemNo, item);
  // The position moves to the new end, whether the file grew or shrank.
  h->Position = newSize;
  return newSize;
}

bool ContainerFileSystem::FileDelete(const std::string& path) {
  const int32_t n = dir_->FindFile(path);
  // Missing paths, open files and read-only containers are refused.
  if (readOnly_ || n < 0 || dir_->OpenCount(n) > 0) return false;
  DirectoryItem item = dir_->ReadItem(n);
  if (item.IsFolder) return dir_->DeleteItem(n);
  // A file's pages are released and its size is recorded as 0 before its item is deleted; folders
  // skip this and are deleted directly.
  if (item.FirstMapPageNo != -1) maps_->SetFileSize(item, false, 0);
  item.FileSize = 0;
  dir_->WriteItem(n, item);
  return dir_->DeleteItem(n);
}

bool ContainerFileSystem::FileRename(const std::string& oldPath, const std::string& newPath) {
  return !readOnly_ && dir_->RenameItem(oldPath, newPath);
}

}  // namespace quillo
