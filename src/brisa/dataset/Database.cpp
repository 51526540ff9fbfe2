/*
 * Opens and closes a database by attaching it to a session and connecting it to a shared database
 * manager for its location. Open picks the location: a handle-sharing peer's manager, a directory,
 * a single-file container created when missing, or the named database; Connect and ConnectTo find
 * or make the manager and register with it, disconnecting again on failure. Close releases every
 * attached dataset, then disconnects, and raises the dataset error afterwards. Engine-wide locks
 * guard manager lookup and connection, and Connected only means a manager is set, which Disconnect
 * clears before the manager is told.
 */
#include "brisa/dataset/Database.h"

#include <algorithm>
#include <exception>

#include "base/Exception.h"
#include "base/Files.h"
#include "base/ScopeGuard.h"
#include "base/TextCase.h"
#include "brisa/container/PageFile.h"
#include "brisa/container/TableFileSystemRegistry.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/DatabaseUser.h"
#include "brisa/dataset/Engine.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"
#include "brisa/tables/EngineError.h"

namespace quillo {

// Case-insensitive ASCII match, so "memory" and "Memory" qualify too.
bool IsMemoryDatabaseName(const std::string& name) {
  return SameTextAscii(name, "MEMORY");
}

bool IsDirectoryDatabaseName(const std::string& name) {
  // A drive colon or either slash makes it a path: "C:data" and "db/main" qualify, "MEMORY" does
  // not.
  return name.find_first_of(":\\/") != std::string::npos;
}

TBrisaDatabase::TBrisaDatabase(TComponent* owner) : TComponent(owner) {
  // Copying the name here lets the first Open attach to that session without it being set by hand.
  if (TBrisaSession* named = TBrisaSession::AutoNamedSessionOf(owner))
    sessionName_ = named->SessionName();
}

TBrisaDatabase::~TBrisaDatabase() {
  destroying_ = true;
  try {
    Close();
    // Close skips the datasets of a disconnected database, so they are released here as well.
    ReleaseDatasets();
  } catch (const std::exception&) {
    // A dataset that fails to close must not keep the database alive.
  }
  // Runs whether or not closing raised, so the session keeps no pointer to the destroyed database.
  DetachSession();
}

void TBrisaDatabase::SetConnected(bool connected) {
  if (connected)
    Open();
  else
    Close();
}

void TBrisaDatabase::Open() {
  if (Connected()) return;
  // A temporary database may stay unnamed; any other needs a name before anything is attached.
  if (databaseName_.empty() && !temporary_) throw BTblException(kErrDatabaseNameMissing, Name());
  AttachSession();
  // A shared handle reuses a connected peer's manager and skips the location checks below.
  if (handleShared_ && ShareHandle()) return;
  std::lock_guard<std::recursive_mutex> guard(BrisaEngine().SessionLock());
  // An empty name or a path names a directory; anything else does not.
  directory_ = databaseName_.empty() || IsDirectoryDatabaseName(databaseName_) ? databaseName_ : "";
  if (!directory_.empty()) {
    if (!DirectoryExists(directory_))
      throw Exception("TBrisaDatabase.Open - Directory \"" + directory_ + "\" doesn't exist.");
    Connect();
  } else if (!fileName_.empty()) {
    // A file name wins over a plain database name.
    OpenContainer();
  } else {
    Connect();
  }
}

void TBrisaDatabase::OpenContainer() {
  // An open container exists, whatever the letter case it is named in here;
  // otherwise one on disk exists once its file does, one in memory never.
  const bool exists =
      FileSystems().IsRegistered(fileName_, smContainer) || (!inMemory_ && FileExists(fileName_));
  // Creation runs before Connect because CreateDatabase refuses a connected database.
  if (!exists) CreateDatabase();
  Connect();
  // An unencrypted container does not keep the password.
  if (!Encrypted()) password_.clear();
  // The manager drops a container it cannot open without raising, so the missing file system is
  // reported here and the database is closed again.
  if (manager_->GetFileSystem(smContainer) == nullptr) {
    Disconnect();
    throw Exception("TBrisaDatabase.Open - Invalid password or corrupted database file.");
  }
}

void TBrisaDatabase::AttachSession() {
  TBrisaSession& session = Sessions().GetSession(sessionName_);
  // Leaving a different earlier session first keeps the database listed in one session only.
  if (session_ != &session) DetachSession();
  // A name clash raises before the database is added, so a failed check leaves it unlisted.
  session.CheckDatabaseName(*this);
  session.AddDatabase(this);
  session_ = &session;
  session.SetActive(true);
}

void TBrisaDatabase::DetachSession() {
  if (session_ != nullptr) session_->RemoveDatabase(this);
  session_ = nullptr;
}

bool TBrisaDatabase::ShareHandle() {
  // The first connected, sharing database of the same name, compared case-insensitively, supplies
  // the manager.
  for (TBrisaDatabase* other : session_->Databases()) {
    if (other == this || !other->Connected() || !other->HandleShared() ||
        !SameTextAscii(other->DatabaseName(), databaseName_))
      continue;
    // Joining the manager's databases keeps it alive while either uses it.
    std::lock_guard<std::recursive_mutex> guard(BrisaEngine().DatabaseManagerLock());
    ConnectTo(*other->manager_);
    return true;
  }
  return false;
}

void TBrisaDatabase::Connect() {
  std::lock_guard<std::recursive_mutex> guard(BrisaEngine().DatabaseManagerLock());
  ConnectTo(BrisaEngine().DatabaseManagers().FindOrCreate(*this));
}

void TBrisaDatabase::ConnectTo(TBrisaDatabaseManager& manager) {
  // manager_ is set before connecting so the undo's Disconnect can reach the manager when
  // ConnectDatabase raises.
  manager_ = &manager;
  const UndoOnFailure undo([&] { Disconnect(); });
  manager.ConnectDatabase(*this);
}

void TBrisaDatabase::Disconnect() {
  std::lock_guard<std::recursive_mutex> guard(BrisaEngine().DatabaseManagerLock());
  TBrisaDatabaseManager* manager = manager_;
  // Clearing manager_ first makes Connected false while the manager closes datasets, so a nested
  // Close returns at once.
  manager_ = nullptr;
  if (manager != nullptr) manager->DisconnectDatabase(*this);
}

void TBrisaDatabase::Close() {
  // closing_ stops a re-entrant Close started by a dataset closed below.
  if (!Connected() || closing_) return;
  closing_ = true;
  // The dataset error is held so the database still disconnects; it is raised again at the end.
  std::exception_ptr error;
  try {
    ReleaseDatasets();
  } catch (...) {
    error = std::current_exception();
  }
  Disconnect();
  // No dataset uses the closed database through its session any longer.
  referenceCount_ = 0;
  closing_ = false;
  if (error) std::rethrow_exception(error);
}

void TBrisaDatabase::ReleaseDatasets() {
  while (!datasets_.empty()) {
    // Works from the back; RemoveDataset runs after each step so the loop ends even when Close or
    // DetachDatabase leaves the list unchanged.
    IDatabaseUser* dataset = datasets_.back();
    if (dataset->Active())
      dataset->Close();
    else
      dataset->DetachDatabase();
    RemoveDataset(dataset);
  }
}

void TBrisaDatabase::CreateDatabase() {
  if (fileName_.empty()) throw Exception("DatabaseFileName property is blank.");
  if (Connected()) throw Exception("CreateDatabase error. Database is connected.");
  // Connects only to reach a manager for creation; the database ends disconnected whether creation
  // succeeds or raises.
  Connect();
  {
    const UndoOnFailure undo([&] { Disconnect(); });
    manager_->CreateDatabase(*this);
  }
  Disconnect();
}

void TBrisaDatabase::SetDatabaseFileName(const std::string& fileName) {
  Close();
  fileName_ = fileName;
  // A container name replaces any directory the last Open chose.
  if (!fileName_.empty()) directory_.clear();
}

void TBrisaDatabase::SetDatabaseName(const std::string& name) {
  if (Connected()) throw BTblException(kErrDatabaseOpen, Name());
  databaseName_ = name;
}

void TBrisaDatabase::SetInMemory(bool inMemory) {
  if (Connected()) throw BTblException(kErrDatabaseOpen, Name());
  inMemory_ = inMemory;
}

void TBrisaDatabase::SetSessionName(const std::string& name) {
  if (Connected()) throw BTblException(kErrDatabaseOpen, Name());
  // The next Open attaches to the session of the new name.
  if (!SameTextAscii(name, sessionName_)) DetachSession();
  sessionName_ = name;
}

void TBrisaDatabase::SetKeepConnection(bool keep) {
  keepConnection_ = keep;
  // Only an unused database closes; one still referenced stays open.
  if (!keep && referenceCount_ == 0) Close();
}

bool TBrisaDatabase::Encrypted() const {
  if (fileName_.empty()) return false;
  if (Connected()) {
    // The open container's flag is used only when its container file system is present; otherwise
    // the file on disk is examined.
    auto* store = dynamic_cast<ContainerTableFileSystem*>(manager_->GetFileSystem(smContainer));
    if (store != nullptr) return store->Container().IsEncrypted();
  }
  if (!FileExists(fileName_)) return false;
  try {
    return IsContainerEncrypted(fileName_);
  } catch (const std::exception&) {
    return false;  // not a container
  }
}

void TBrisaDatabase::AddDataset(IDatabaseUser* dataset) {
  // Adding the same dataset twice keeps one entry.
  if (std::ranges::find(datasets_, dataset) == datasets_.end()) datasets_.push_back(dataset);
}

void TBrisaDatabase::RemoveDataset(IDatabaseUser* dataset) {
  std::erase(datasets_, dataset);
}

}  // namespace quillo
