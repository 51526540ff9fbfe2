/*
 * Implements sessions: each joins a session list when made and leaves it when destroyed, keeps the
 * databases attached to it, and serialises work through the recursive session lock it shares with
 * the list. SetActive runs Activate or Deactivate under that lock, and LockSession activates an
 * inactive session on its outermost call. Auto naming takes a number from the list, builds the
 * name through SetSessionName while updatingAutoName_ is set, then passes it to the owner's other
 * components. OpenDatabase and CloseDatabase keep a per-database reference count that decides when
 * a database is closed or a temporary one deleted.
 */
#include "brisa/dataset/Session.h"

#include <algorithm>

#include "base/ScopeGuard.h"
#include "base/TextCase.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseUser.h"
#include "brisa/dataset/Engine.h"
#include "brisa/dataset/SessionList.h"
#include "brisa/tables/EngineError.h"

namespace quillo {

namespace {

// Whether FindDatabase without an owner takes database for name and fileName.
bool NameMatches(const TBrisaDatabase& database, const std::string& name,
                 const std::string& fileName) {
  // An unnamed database that is not temporary never matches; a temporary unnamed one can only
  // match an empty name.
  if (database.DatabaseName().empty() && !database.Temporary()) return false;
  if (!SameTextAscii(database.DatabaseName(), name)) return false;
  // A non-empty name decides alone; an empty name also needs equal file names, compared with case.
  return !name.empty() || database.DatabaseFileName() == fileName;
}

}  // namespace

// Joins the list returned by Sessions().
TBrisaSession::TBrisaSession(TComponent* owner) : TBrisaSession(Sessions(), owner) {}

TBrisaSession::TBrisaSession(TBrisaSessionList& list, TComponent* owner)
    : TComponent(owner), list_(&list), sessionLock_(list.SessionLock()) {
  // Raised before Add, so a rejected session never enters the list.
  if (TBrisaSession* named = AutoNamedSessionOf(owner))
    throw BTblException(kErrAutoSessionNameAdd, Name(), {named->SessionName()});
  // Only the first session added, the one the list's constructor makes, becomes the default.
  isDefault_ = list.Add(this);
}

TBrisaSession::~TBrisaSession() {
  {
    std::lock_guard<std::recursive_mutex> guard(sessionLock_);
    try {
      if (active_) Deactivate();
    } catch (const std::exception&) {
      // Destruction goes on: the databases are let go of below.
    }
    DestroyComponents();
    // Databases still listed after DestroyComponents are not deleted, only cut loose from the
    // session.
    for (TBrisaDatabase* database : databases_) database->session_ = nullptr;
    databases_.clear();
    // Frees the auto-name number for the next auto-named session; skipped when the list is already
    // gone.
    if (list_ != nullptr && autoNumber_ >= 0) list_->ReleaseAutoNumber(autoNumber_);
  }
  // list_ is null when the list was destroyed first.
  if (list_ != nullptr) list_->Remove(this);
}

TBrisaSessionList& TBrisaSession::List() const {
  // A session that outlived its engine's session list has none.
  if (list_ == nullptr) RaiseEngineStopped();
  return *list_;
}

void TBrisaSession::SetActive(bool active) {
  std::lock_guard<std::recursive_mutex> guard(sessionLock_);
  // Repeated calls do nothing, so OnStartup runs once per activation.
  if (active == active_) return;
  if (active)
    Activate();
  else
    Deactivate();
}

void TBrisaSession::Activate() {
  // Runs before the name check while active_ is still false, so the handler can still set
  // SessionName.
  if (OnStartup) OnStartup(*this);
  if (sessionName_.empty()) throw BTblException(kErrSessionNameMissing, Name());
  // The default session skips this, which avoids recursion; active_ is set only after everything
  // succeeded.
  if (!isDefault_) List().DefaultSession().SetActive(true);
  active_ = true;
}

void TBrisaSession::Deactivate() {
  for (size_t i = databases_.size(); i-- > 0;) {
    // Closing one database may let go of others: take what is still there.
    if (i >= databases_.size()) continue;
    TBrisaDatabase* database = databases_[i];
    // A busy temporary database is neither deleted nor closed and stays listed.
    if (database->Temporary()) {
      if (!database->Busy()) delete database;
    } else {
      database->Close();
    }
  }
  active_ = false;
}

void TBrisaSession::SetSessionName(const std::string& name) {
  // updatingAutoName_ lets ApplyAutoName past this guard.
  if (autoSessionName_ && !updatingAutoName_) throw BTblException(kErrAutoSessionName, Name());
  if (active_) throw BTblException(kErrSessionActive, Name());
  // An empty name is not looked up: FindSession returns the default session for it, so every other
  // session would clash.
  if (!name.empty()) {
    TBrisaSession* holder = List().FindSession(name);
    if (holder != nullptr && holder != this)
      throw BTblException(kErrDuplicateSessionName, Name(), {name});
  }
  sessionName_ = name;
}

void TBrisaSession::SetAutoSessionName(bool autoSessionName) {
  std::lock_guard<std::recursive_mutex> guard(sessionLock_);
  if (autoSessionName == autoSessionName_) return;
  // Turning it off keeps the current session name; only the number is freed.
  if (!autoSessionName) {
    List().ReleaseAutoNumber(autoNumber_);
    autoNumber_ = -1;
    autoSessionName_ = false;
    return;
  }
  if (active_) throw BTblException(kErrSessionActive, Name());
  if (OwnerHoldsOtherSession()) throw BTblException(kErrAutoSessionNameMany, Name());
  autoNumber_ = List().TakeAutoNumber();
  autoSessionName_ = true;
  // If ApplyAutoName raises, for instance because another session already has the made name, the
  // number is given back and the flag cleared.
  const UndoOnFailure undo([&] {
    List().ReleaseAutoNumber(autoNumber_);
    autoNumber_ = -1;
    autoSessionName_ = false;
  });
  ApplyAutoName();
}

void TBrisaSession::SetName(const std::string& name) {
  // The base name is set first so ApplyAutoName builds from the new name.
  TComponent::SetName(name);
  if (autoSessionName_) ApplyAutoName();
}

void TBrisaSession::ApplyAutoName() {
  updatingAutoName_ = true;
  {
    // The flag is cleared even on a raise, so later manual renames are refused again.
    const UndoOnFailure undo([&] { updatingAutoName_ = false; });
    // The number shows one-based: autoNumber_ 0 with component name "Session1" gives "Session1_1".
    SetSessionName(Name() + "_" + std::to_string(autoNumber_ + 1));
  }
  updatingAutoName_ = false;
  SpreadSessionName();
}

void TBrisaSession::SpreadSessionName() {
  if (Owner() == nullptr) return;
  const std::vector<TComponent*> components = Owner()->Components();
  for (TComponent* component : components) {
    if (auto* database = dynamic_cast<TBrisaDatabase*>(component)) {
      // Names compare without case, so only components with a different name are set.
      if (!SameTextAscii(database->SessionName(), sessionName_))
        database->SetSessionName(sessionName_);
    } else if (auto* dataset = dynamic_cast<IDatabaseUser*>(component)) {
      if (!SameTextAscii(dataset->SessionName(), sessionName_))
        dataset->SetSessionName(sessionName_);
    }
  }
}

bool TBrisaSession::OwnerHoldsOtherSession() const {
  if (Owner() == nullptr) return false;
  // Any other session of the same owner counts, auto-named or not.
  return std::ranges::any_of(Owner()->Components(), [this](TComponent* component) {
    return component != this && dynamic_cast<TBrisaSession*>(component) != nullptr;
  });
}

TBrisaSession* TBrisaSession::AutoNamedSessionOf(const TComponent* owner) {
  if (owner == nullptr) return nullptr;
  for (TComponent* component : owner->Components()) {
    auto* session = dynamic_cast<TBrisaSession*>(component);
    if (session != nullptr && session->autoSessionName_) return session;
  }
  return nullptr;
}

TBrisaDatabase* TBrisaSession::OpenDatabase(const std::string& databaseName,
                                            const std::string& databaseFileName,
                                            TComponent* owner) {
  TSessionLockGuard guard(*this);
  // A found database is opened again and gains one user; each OpenDatabase needs one
  // CloseDatabase.
  if (TBrisaDatabase* found = FindDatabase(databaseName, databaseFileName, owner)) {
    found->Open();
    ++found->referenceCount_;
    return found;
  }
  auto* made = new TBrisaDatabase(this);
  // Any raise below, Open included, deletes the new database.
  const UndoOnFailure undo([&] { delete made; });
  made->temporary_ = true;
  made->SetDatabaseName(databaseName);
  made->SetDatabaseFileName(databaseFileName);
  made->SetSessionName(sessionName_);
  made->SetKeepConnection(keepConnections_);
  made->SetInMemory(IsMemoryDatabaseName(databaseName));
  made->Open();
  ++made->referenceCount_;
  return made;
}

void TBrisaSession::CloseDatabase(TBrisaDatabase* database) {
  if (database == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(sessionLock_);
  // The count never drops below zero; at zero a database that keeps its connection or is busy
  // still stays open.
  if (database->referenceCount_ > 0) --database->referenceCount_;
  if (database->referenceCount_ > 0 || database->KeepConnection() || database->Busy()) return;
  if (database->Temporary())
    delete database;
  else
    database->Close();
}

TBrisaDatabase* TBrisaSession::FindDatabase(const std::string& databaseName,
                                            const std::string& databaseFileName,
                                            TComponent* owner) const {
  if (owner != nullptr) {
    for (TBrisaDatabase* database : databases_)
      if (database->Owner() == owner && database->HandleShared() &&
          SameTextAscii(database->DatabaseName(), databaseName))
        return database;
  }
  for (TBrisaDatabase* database : databases_)
    if (NameMatches(*database, databaseName, databaseFileName)) return database;
  return nullptr;
}

void TBrisaSession::LockSession() {
  sessionLock_.lock();
  // The post-increment makes only a call at depth 0 activate; nested calls return holding the
  // mutex once more.
  if (lockDepth_++ > 0 || active_) return;
  // A failed activation undoes the depth and the lock, so the caller is not left holding it.
  const UndoOnFailure undo([&] {
    --lockDepth_;
    sessionLock_.unlock();
  });
  SetActive(true);
}

void TBrisaSession::UnlockSession() {
  // At depth 0 there is nothing to undo, so the mutex is not unlocked by a thread that may not
  // hold it.
  if (lockDepth_ == 0) return;
  --lockDepth_;
  sessionLock_.unlock();
}

void TBrisaSession::AddDatabase(TBrisaDatabase* database) {
  if (std::ranges::find(databases_, database) == databases_.end()) databases_.push_back(database);
}

void TBrisaSession::RemoveDatabase(TBrisaDatabase* database) {
  std::erase(databases_, database);
}

void TBrisaSession::CheckDatabaseName(const TBrisaDatabase& database) {
  for (TBrisaDatabase* other : databases_) {
    if (other == &database ||
        !NameMatches(*other, database.DatabaseName(), database.DatabaseFileName()))
      continue;
    // Two databases that both share handles may have the same name.
    if (other->HandleShared() && database.HandleShared()) return;
    // A database that is not temporary, or a temporary one still in use, clashes.
    if (!other->Temporary() || other->ReferenceCount() > 0)
      throw BTblException(kErrDatabaseOpen, database.Name(), {database.DatabaseName()});
    // An unused temporary database that is busy is left in place without error.
    if (!other->Busy()) delete other;
    return;
  }
}

}  // namespace quillo
