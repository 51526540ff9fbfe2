/*
 * Shares one database manager per location key among the databases connected to it and the
 * datasets attached to it, and hands itself to its list once both are empty. The first database
 * fixes the read-only, in-memory and file-mode settings; later ones must agree on in-memory mode
 * and inherit read-only. File systems come from the registry by key, password and store mode;
 * OpenTableFile remembers which file system opened each file so CloseTableFile returns it there,
 * and memory copies of persistent tables are filled from the store on open and written back by
 * SaveTableFileToStore. Public steps take the list's recursive lock, so nested calls such as
 * GetFileSystem inside OpenTableFile lock again without blocking.
 */
#include "brisa/dataset/DatabaseManager.h"

#include <algorithm>

#include "base/PathNames.h"
#include "base/Exception.h"
#include "base/Files.h"
#include "base/ScopeGuard.h"
#include "base/TextCase.h"
#include "base/os/Env.h"
#include "brisa/container/TableFileSystemRegistry.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/DatabaseUser.h"

namespace quillo {

namespace {

// Plain file systems open containers with this page-size type; only
// creation uses the database's own file mode.
constexpr int32_t kOpenPageSizeType = 1;

// Membership by pointer identity.
template <typename T>
bool Holds(const std::vector<T*>& list, const T* item) {
  return std::ranges::find(list, item) != list.end();
}

// The directory part of the absolute form of path, with its trailing '/'.
std::string DirectoryOf(const std::string& path) {
  const std::string full = Env::Default().AbsolutePath(path);
  // Cuts the file name off the absolute path by its length: "/data/x.db" gives "/data/".
  return full.substr(0, full.size() - PathFileName(full).size());
}

}  // namespace

TBrisaDatabaseManager::TBrisaDatabaseManager(TDatabaseManagerList& list, std::string key,
                                             int32_t storeMode, bool singleFile,
                                             const TBrisaDatabase& database)
    : list_(list),
      key_(std::move(key)),
      storeMode_(storeMode),
      singleFile_(singleFile),
      readOnly_(database.ReadOnly()),
      inMemory_(database.InMemory()),
      fileMode_(database.DatabaseFileMode()) {}

TBrisaDatabaseManager::~TBrisaDatabaseManager() {
  // Only a disk container holds a registry handle to release; directories and in-memory containers
  // do not.
  if (singleFile_ && !inMemory_) FileSystems().ReleasePFS(key_, inMemory_);
}

void TBrisaDatabaseManager::ConnectDatabase(TBrisaDatabase& database) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  // The first database fixes the settings even when the manager was constructed from another one.
  if (databases_.empty()) {
    readOnly_ = database.ReadOnly();
    inMemory_ = database.InMemory();
    fileMode_ = database.DatabaseFileMode();
    databases_.push_back(&database);
    // Opening the store at once lets a wrong password or damaged file show before the database is
    // kept.
    if (singleFile_ && !inMemory_ && GetFileSystem(smContainer) == nullptr) {
      // Left for the caller's own check of the store to report.
      std::erase(databases_, &database);
      return;
    }
    if (readOnly_) database.SetReadOnly(true);
    return;
  }
  // Connecting again is a no-op.
  if (Holds(databases_, &database)) return;
  // A read-only manager forces later databases read-only too, before the in-memory check that may
  // raise.
  if (readOnly_) database.SetReadOnly(true);
  if (database.InMemory() != inMemory_)
    throw Exception(
        "TBrisaDatabaseManager.ConnectDatabase - database is already open with other in-memory "
        "mode value.");
  databases_.push_back(&database);
}

void TBrisaDatabaseManager::DisconnectDatabase(TBrisaDatabase& database) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  if (Holds(databases_, &database)) {
    // Works on a copy because closing a dataset can detach it and change datasets_; each is
    // checked again, and only open datasets of this database are closed.
    const std::vector<IDatabaseUser*> datasets = datasets_;
    for (IDatabaseUser* dataset : datasets)
      if (Holds(datasets_, dataset) && dataset->Database() == &database && dataset->Active())
        dataset->Close();
    std::erase(databases_, &database);
  }
  // Also after a first connection that failed to open the store.
  FreeIfUnused();
}

void TBrisaDatabaseManager::AttachDataset(IDatabaseUser& dataset) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  // Read-only flows both ways: the manager forces it on datasets, and the first dataset can make
  // the manager read-only.
  if (readOnly_) dataset.SetReadOnly(true);
  if (datasets_.empty()) {
    if (dataset.ReadOnly()) readOnly_ = true;
    // A directory follows its first table into memory or back; the
    // in-memory database stays in memory.
    if (!singleFile_ && !IsMemoryDatabaseName(key_)) {
      inMemory_ = dataset.InMemory();
      // E.g. a directory whose first dataset is in memory switches to smMemory, so its table files
      // resolve to the memory store.
      storeMode_ = inMemory_ ? smMemory : smDisk;
    }
  }
  if (!Holds(datasets_, &dataset)) datasets_.push_back(&dataset);
}

void TBrisaDatabaseManager::DetachDataset(IDatabaseUser& dataset) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  if (!Holds(datasets_, &dataset)) return;
  std::erase(datasets_, &dataset);
  // The dataset is removed before closing, so a Close that detaches again finds nothing and
  // returns.
  if (dataset.Active()) dataset.Close();
  FreeIfUnused();
}

void TBrisaDatabaseManager::FreeIfUnused() {
  // Both lists must be empty; callers do nothing with the manager after this call.
  if (databases_.empty() && datasets_.empty()) list_.Free(this);
}

void TBrisaDatabaseManager::CloseAll() {
  // Snapshot loops with a catch per item let every dataset and then every database close even if
  // one raises.
  const std::vector<IDatabaseUser*> datasets = datasets_;
  for (IDatabaseUser* dataset : datasets) {
    try {
      if (Holds(datasets_, dataset) && dataset->Active()) dataset->Close();
    } catch (const std::exception&) {
      // The engine is stopping: the others still close.
    }
  }
  const std::vector<TBrisaDatabase*> databases = databases_;
  for (TBrisaDatabase* database : databases) {
    try {
      if (Holds(databases_, database)) database->Close();
    } catch (const std::exception&) {
    }
  }
}

int32_t TBrisaDatabaseManager::ResolveMode(int32_t storeMode) const {
  // 0 asks for the manager's own mode.
  if (storeMode == 0) storeMode = storeMode_;
  // An in-memory container serves memory requests itself: with storeMode_ smContainer and
  // inMemory_ true, a request for smMemory resolves to smContainer.
  if (storeMode == smMemory && inMemory_ && storeMode_ == smContainer) storeMode = smContainer;
  return storeMode;
}

int32_t TBrisaDatabaseManager::PersistentMode() const {
  if (singleFile_) return smContainer;
  // A directory persists to disk; the key "MEMORY" has no persistent store and gives 0.
  return IsMemoryDatabaseName(key_) ? 0 : smDisk;
}

TableFileSystem* TBrisaDatabaseManager::GetFileSystem(int32_t storeMode) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  // The registry may switch read-only on (a container that cannot be
  // written), never off.
  bool readOnly = readOnly_;
  // readOnly goes in and may come back set; the page-size type here is for opening, not creation.
  TableFileSystem* fs = FileSystems().GetPFSHandle(key_, GetPassword(), kOpenPageSizeType,
                                                   inMemory_, readOnly, ResolveMode(storeMode));
  if (readOnly) readOnly_ = true;
  return fs;
}

bool TBrisaDatabaseManager::SuppliesPassword(const TBrisaDatabase& database) const {
  // Temporary databases never supply one; others do when their name or file name equals the key,
  // ignoring case.
  return !database.Temporary() && (SameTextAscii(database.DatabaseName(), key_) ||
                                   SameTextAscii(database.DatabaseFileName(), key_));
}

std::string TBrisaDatabaseManager::GetPassword() {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  // The first qualifying connected database's password is used; none gives an empty password.
  for (const TBrisaDatabase* database : databases_)
    if (SuppliesPassword(*database)) return database->Password();
  return {};
}

void TBrisaDatabaseManager::CreateDatabase(const TBrisaDatabase& requester) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  // Creation is refused while any dataset is attached.
  if (!datasets_.empty())
    throw Exception("TBrisaDatabaseManager.CreateDatabase - Some datasets are connected.");
  // Directories need no creation step.
  if (!singleFile_) return;
  const std::string directory = DirectoryOf(key_);
  if (!DirectoryExists(directory))
    throw Exception("TBrisaDatabaseManager.CreateDatabase - Cannot create database file \"" + key_ +
                    "\" as the directory \"" + directory + "\" does not exist");
  // The requester is not listed when its file is still missing: its
  // password is the one the new container gets.
  const std::string password = SuppliesPassword(requester) ? requester.Password() : GetPassword();
  // Creation uses the manager's file mode, unlike openings, which use the fixed page-size type.
  if (!FileSystems().CreateSingleFileDatabase(key_, password, fileMode_, inMemory_))
    throw Exception("TBrisaDatabaseManager.CreateDatabase - Cannot create database file \"" + key_ +
                    "\"");
}

bool TBrisaDatabaseManager::DatabaseExists() {
  switch (PersistentMode()) {
    case smContainer:
      // An in-memory container exists once the registry can hand out its file system, a disk one
      // once its file exists.
      return inMemory_ ? GetFileSystem(smContainer) != nullptr : FileExists(key_);
    case smDisk:
      // An empty key is the current directory.
      return key_.empty() || DirectoryExists(key_);
    default:
      // The memory database has no store to check and counts as existing.
      return true;
  }
}

EngineFile* TBrisaDatabaseManager::OpenTableFile(const std::string& name, int32_t storeMode,
                                                 bool create, bool exclusive, bool readOnly) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  const int32_t mode = ResolveMode(storeMode);
  TableFileSystem* fs = GetFileSystem(mode);
  if (fs == nullptr) return nullptr;
  // A memory open of a table missing from memory, on a manager with a persistent store, is served
  // by copying the table in; creating opens directly.
  EngineFile* file = mode == smMemory && !create && PersistentMode() != 0 && !fs->FileExists(name)
                         ? CopyIntoMemory(*fs, name, exclusive, readOnly)
                         : fs->OpenFile(name, create, exclusive, readOnly);
  // Each file is remembered with the file system that opened it so CloseTableFile hands it back
  // there.
  openFiles_.emplace_back(file, fs);
  return file;
}

EngineFile* TBrisaDatabaseManager::CopyIntoMemory(TableFileSystem& memory, const std::string& name,
                                                  bool exclusive, bool readOnly) {
  TableFileSystem* store = GetFileSystem(PersistentMode());
  // Without a store, the memory file is opened as it is.
  if (store == nullptr) return memory.OpenFile(name, false, exclusive, readOnly);
  // The memory copy is opened writable so it can be filled; the requested read-only is applied
  // after copying.
  EngineFile* file = memory.OpenFile(name, true, exclusive, false);
  {
    const UndoOnFailure undo([&] {
      // No empty stand-in is left behind in memory.
      memory.DeleteFile(name);
    });
    // The source is opened read-only and not exclusive, and closed whether or not the copy
    // succeeds.
    EngineFile* source = store->OpenFile(name, false, false, true);
    {
      const UndoOnFailure undo([&] { store->CloseFile(source); });
      file->CopyFrom(*source, 0);
    }
    store->CloseFile(source);
  }
  file->SetReadOnly(readOnly);
  // Rewinds after copying so the caller reads from the start.
  file->SetPosition(0);
  return file;
}

void TBrisaDatabaseManager::CloseTableFile(EngineFile* file) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  const auto open =
      std::ranges::find_if(openFiles_, [file](const auto& entry) { return entry.first == file; });
  // Files this manager did not open are ignored.
  if (open == openFiles_.end()) return;
  TableFileSystem* fs = open->second;
  openFiles_.erase(open);
  // The entry is erased before closing, so it is gone even if CloseFile raises.
  fs->CloseFile(file);
}

bool TBrisaDatabaseManager::TableFileExists(const std::string& name, int32_t storeMode) {
  TableFileSystem* fs = GetFileSystem(storeMode);
  // A store that cannot be opened reports the table as missing.
  return fs != nullptr && fs->FileExists(name);
}

bool TBrisaDatabaseManager::DeleteTableFile(const std::string& name, int32_t storeMode) {
  TableFileSystem* fs = GetFileSystem(storeMode);
  return fs != nullptr && fs->DeleteFile(name);
}

void TBrisaDatabaseManager::SaveTableFileToStore(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(list_.Lock());
  try {
    const int32_t persistent = PersistentMode();
    // Nothing is saved for the memory database.
    if (persistent == 0) return;
    TableFileSystem* memory = GetFileSystem(smMemory);
    TableFileSystem* store = GetFileSystem(persistent);
    // An in-memory container is its own store.
    if (memory == nullptr || store == nullptr || memory == store) return;
    // Only a table currently open in memory is written back.
    EngineFile* source = memory->FindOpenFile(name);
    if (source == nullptr) return;
    // The position is restored after copying so the caller's place in the memory file is
    // unchanged.
    const int32_t position = source->Position();
    EngineFile* target = store->OpenFile(name, true, false, false);
    try {
      target->CopyFrom(*source, 0);
    } catch (const std::exception&) {
    }
    // Closed even when the copy failed.
    store->CloseFile(target);
    source->SetPosition(position);
  } catch (const std::exception&) {
    // Saving back is best effort.
  }
}

}  // namespace quillo
