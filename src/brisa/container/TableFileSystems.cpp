/*
 * Implements four table file systems over a shared list of owned open files. They hold disk files
 * in one directory, temporary disk files that are reused while open, files that live only in
 * memory, and files inside a container file system. Each OpenFile builds a file object, opens it
 * and lists it through OpenListed. Names match ignoring ASCII case, and removing an entry from the
 * list destroys its file object. Memory files exist only while listed, so deleting and renaming
 * them act on the list alone.
 */
#include "brisa/container/TableFileSystems.h"

#include "base/Exception.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"
#include "base/os/Env.h"
#include "brisa/container/ContainerTableFile.h"
#include "brisa/container/DirectoryManager.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/MemoryFile.h"

namespace quillo {

namespace {

// The extension of name with its dot, or empty.
std::string ExtensionOf(const std::string& name) {
  // Takes the text from the last dot on: "a.b.dat" gives ".dat", and "notes" gives an empty
  // string.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithoutExtension(const std::string& name) {
  return name.substr(0, name.size() - ExtensionOf(name).size());
}

std::string AlreadyOpen(const char* owner, const std::string& name) {
  return std::string(owner) + ".OpenFile - File \"" + name + "\" is already open.";
}

}  // namespace

EngineFile* TableFileSystem::FindOpenFile(const std::string& name) const {
  for (const auto& file : files_)
    if (SameTextAscii(file->FileName(), name)) return file.get();
  return nullptr;
}

EngineFile* TableFileSystem::OpenListed(std::unique_ptr<EngineFile> file, bool create) {
  // A file that fails to open is never listed; its unique_ptr destroys it as the exception leaves.
  if (!file->Open(create))
    throw Exception((create ? "Cannot create file " : "Cannot open file ") +
                    DoubleQuoted(file->Path()));
  files_.push_back(std::move(file));
  return files_.back().get();
}

void TableFileSystem::Forget(EngineFile* file) {
  // Erasing the owning pointer destroys the file object, so the pointer passed in dangles
  // afterwards.
  std::erase_if(files_, [file](const auto& listed) { return listed.get() == file; });
}

// ---- disk

DiskTableFileSystem::DiskTableFileSystem(const std::string& directory, int32_t storeMode, Env& env)
    : TableFileSystem(directory, storeMode),
      directory_(directory.empty() || directory.back() == '/' ? directory : directory + "/"),
      env_(env) {}

EngineFile* DiskTableFileSystem::OpenDiskFile(const std::string& name, bool create, bool exclusive,
                                              bool readOnly, bool temporary) {
  auto file = std::make_unique<DiskFile>(name, DiskFileOptions{.role = FileRole::Table,
                                                               .readOnly = readOnly,
                                                               .exclusive = exclusive,
                                                               .env = &env_,
                                                               .directory = directory_});
  // The temporary flag is set before OpenListed, so the file opens already marked temporary.
  file->SetTemporary(temporary);
  return OpenListed(std::move(file), create);
}

EngineFile* DiskTableFileSystem::OpenFile(const std::string& name, bool create, bool exclusive,
                                          bool readOnly) {
  // A second open of the same name is refused rather than shared.
  if (FindOpenFile(name) != nullptr)
    throw Exception(AlreadyOpen("TDiskPlainFileSystem", GetFullPath(name)));
  return OpenDiskFile(name, create, exclusive, readOnly, false);
}

bool DiskTableFileSystem::DeleteFile(const std::string& name) {
  return env_.Remove(GetFullPath(name)).Ok();
}

bool DiskTableFileSystem::RenameFile(const std::string& oldName, const std::string& newName) {
  return env_.Rename(GetFullPath(oldName), GetFullPath(newName)).Ok();
}

bool DiskTableFileSystem::FileExists(const std::string& name) {
  return env_.Kind(GetFullPath(name)) == PathKind::File;
}

void DiskTableFileSystem::GetFileNames(const std::string& ext, TStringList& names) {
  names.Clear();
  OsStatus status;  // a directory that cannot be listed holds no tables
  // Lists only regular files whose extension matches ext, ignoring ASCII case, and strips that
  // extension: "Orders.DAT" with ext ".dat" gives "Orders".
  for (const DirectoryEntry& entry : env_.List(directory_, &status))
    if (entry.kind == PathKind::File && SameTextAscii(ExtensionOf(entry.name), ext))
      names.Add(WithoutExtension(entry.name));
}

// ---- temporary

EngineFile* TemporaryTableFileSystem::OpenFile(const std::string& name, bool create, bool exclusive,
                                               bool readOnly) {
  // An already open temporary file is handed back instead of being refused. It is rewound first,
  // and emptied when create is set.
  if (EngineFile* open = FindOpenFile(name)) {
    open->SetPosition(0);
    if (create) open->SetSize(0);
    return open;
  }
  return OpenDiskFile(name, create, exclusive, readOnly, true);
}

bool TemporaryTableFileSystem::DeleteFile(const std::string& name) {
  // The open file object is dropped before the disk file is removed.
  if (EngineFile* open = FindOpenFile(name)) Forget(open);
  return DiskTableFileSystem::DeleteFile(name);
}

bool TemporaryTableFileSystem::RenameFile(const std::string& oldName, const std::string& newName) {
  if (EngineFile* open = FindOpenFile(oldName)) {
    // Closing would delete it: rename it on disk while open, under its new name.
    const bool renamed = DiskTableFileSystem::RenameFile(oldName, newName);
    // The open object takes the new name only when the disk rename worked, so later lookups by the
    // new name find it.
    if (renamed) open->SetFileName(newName);
    return renamed;
  }
  return DiskTableFileSystem::RenameFile(oldName, newName);
}

// ---- memory

EngineFile* MemoryTableFileSystem::OpenFile(const std::string& name, bool create, bool,
                                            bool readOnly) {
  // Reopening returns the same object, rewound, emptied when create is set, and given this
  // request's read-only flag. The exclusive argument is not used.
  if (EngineFile* open = FindOpenFile(name)) {
    open->SetPosition(0);
    if (create) open->SetSize(0);
    open->SetReadOnly(readOnly);
    return open;
  }
  auto file = std::make_unique<MemoryFile>(name, FileRole::Table);
  file->SetReadOnly(readOnly);
  return OpenListed(std::move(file), create);
}

bool MemoryTableFileSystem::DeleteFile(const std::string& name) {
  EngineFile* open = FindOpenFile(name);
  // Returns false when the name is not listed.
  if (open == nullptr) return false;
  Forget(open);
  return true;
}

bool MemoryTableFileSystem::RenameFile(const std::string& oldName, const std::string& newName) {
  EngineFile* open = FindOpenFile(oldName);
  // Refuses when the target name belongs to another file; a rename that only changes letter case
  // is allowed.
  if (open == nullptr || (FindOpenFile(newName) != nullptr && !SameTextAscii(oldName, newName)))
    return false;
  open->SetFileName(newName);
  return true;
}

void MemoryTableFileSystem::GetFileNames(const std::string& ext, TStringList& names) {
  names.Clear();
  // Names are added as stored, extension included.
  for (const auto& file : files_)
    if (SameTextAscii(ExtensionOf(file->FileName()), ext)) names.Add(file->FileName());
}

// ---- container

namespace {

TPageFileManager::PageGeometry GeometryFor(int32_t pageSizeType) {
  // A page-size type outside 0 to 2 gives a zero geometry.
  if (pageSizeType < 0 || pageSizeType > 2) return {0, 0};
  return TPageFileManager::kPageGeometries[pageSizeType];
}

}  // namespace

ContainerTableFileSystem::ContainerTableFileSystem(const std::string& fileName,
                                                   const std::string& password, int32_t storeMode,
                                                   int32_t pageSizeType, bool readOnly,
                                                   bool inMemory, bool create)
    : TableFileSystem(fileName, storeMode), readOnly_(readOnly), inMemory_(inMemory) {
  // The open mode is chosen by create first, then by readOnly.
  const uint32_t mode = create ? TPageFileManager::kCreateMode : readOnly ? 0x40u : 0x22u;
  const TPageFileManager::PageGeometry geometry = GeometryFor(pageSizeType);
  // The default extent page count is set before the container file system is made with the same
  // geometry.
  SetDefaultExtentPageCount(geometry.ExtentPageCount);
  fs_ = std::make_unique<ContainerFileSystem>(
      fileName, ContainerOptions{.mode = mode,
                                 .inMemory = inMemory,
                                 .password = password,
                                 .pageSize = geometry.PageSize,
                                 .extentPageCount = geometry.ExtentPageCount});
}

ContainerTableFileSystem::~ContainerTableFileSystem() {
  // The file objects use the container: they go first.
  files_.clear();
}

EngineFile* ContainerTableFileSystem::OpenFile(const std::string& name, bool create, bool exclusive,
                                               bool readOnly) {
  // The message carries the name as given, not a full path.
  if (FindOpenFile(name) != nullptr) throw Exception(AlreadyOpen("TBSFSPlainFileSystem", name));
  auto file = std::make_unique<ContainerTableFile>(name, *fs_);
  file->SetExclusive(exclusive);
  // Files of a read-only container are read-only too.
  file->SetReadOnly(readOnly || readOnly_);
  return OpenListed(std::move(file), create);
}

void ContainerTableFileSystem::GetFileNames(const std::string& ext, TStringList& names) {
  names.Clear();
  TSearchRec rec;
  // Walks every entry matching the extension, skipping folders and names already listed, and adds
  // each one without its extension.
  for (int32_t r = fs_->FindFirst("\\*" + ext, 63, rec); r == 0; r = fs_->FindNext(rec))
    if ((rec.Attr & kFolderAttribute) == 0 && names.IndexOf(WithoutExtension(rec.Name)) < 0)
      names.Add(WithoutExtension(rec.Name));
  // FindClose is called once after the walk ends, whatever FindFirst returned.
  fs_->FindClose(rec);
}

}  // namespace quillo
