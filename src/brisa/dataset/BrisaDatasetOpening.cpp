/*
 * Opens and closes the dataset's table and holds its links to a session, a database and a shared
 * data manager. Database attachment is counted in the bits of databaseUse_: setting the first bit
 * attaches and clearing the last detaches. InternalOpen takes the cursor use, connects the data
 * manager through OpenTable, builds fields and picks the current index, and on failure undoes all
 * of it. InternalCloseTable drops every cached cursor state and destroys the data manager when the
 * disconnect says so. Most property setters close the dataset first or refuse while it is active.
 */
#include "base/Exception.h"
#include "base/ScopeGuard.h"
#include "base/StrUtils.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/Engine.h"
#include "brisa/dataset/SearchParser.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"
#include "brisa/dataset/TableOpenError.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/DataManagerList.h"

namespace quillo {
namespace {

// CurrentVersion renders this with two decimals and a trailing space, as "5.61 ".
constexpr double kEngineVersion = 5.61;

// The message of a table that did not open, by the data manager's result.
std::string OpenFailure(int32_t status, const std::string& table) {
  const std::string prefix = "TBrisaDataset.OpenTable - ";
  // Any status not listed gives the generic "error." message.
  switch (status) {
    case kConnectNoTable:
      return prefix + "table " + DoubleQuoted(table) + " does not exist.";
    case kConnectBadPassword:
      return prefix + "invalid password.";
    case kConnectPasswordCancelled:
      return prefix + "no password specified.";
    case kConnectFilesFailed:
      return prefix + "table " + DoubleQuoted(table) +
             " does not exist or some files of table are missed or locked.";
    default:
      return prefix + "error.";
  }
}

}  // namespace

// Three parsers, each bound to this dataset, serve the filter, the master link and the find
// operations. The session name comes from the owner's auto-named session when there is one.
TBrisaDataset::TBrisaDataset(TComponent* owner)
    : TDataSet(owner),
      filterParser_(std::make_unique<TSearchParser>(*this)),
      masterParser_(std::make_unique<TSearchParser>(*this)),
      findParser_(std::make_unique<TSearchParser>(*this)) {
  if (TBrisaSession* session = TBrisaSession::AutoNamedSessionOf(owner))
    sessionName_ = session->SessionName();
}

// Errors are caught and reported, so no exception leaves the destructor.
TBrisaDataset::~TBrisaDataset() {
  try {
    Close();
    if (database_ != nullptr) DetachDatabase();
  } catch (const std::exception& e) {
    ReportEngineError(e.what());
  }
}

// The session is resolved in order: the attached database's session, then the session named
// sessionName_, then the default session.
TBrisaSession& TBrisaDataset::DatasetSession() const {
  if (database_ != nullptr && database_->Session() != nullptr) return *database_->Session();
  TBrisaSessionList& sessions = Sessions();
  if (TBrisaSession* named = sessions.FindSession(sessionName_)) return *named;
  return sessions.DefaultSession();
}

// flag is a bit number. Attaching happens before the bit is set, so a throwing attach leaves
// databaseUse_ at 0. Detaching happens only when the last set bit is cleared; clearing one of two
// set bits keeps the database.
void TBrisaDataset::SetDatabaseUse(int flag, bool on) {
  const auto bit = static_cast<uint16_t>(1u << flag);
  const uint16_t before = databaseUse_;
  if (on && before == 0) AttachDatabase();
  databaseUse_ = static_cast<uint16_t>(on ? before | bit : before & ~bit);
  if (before != 0 && databaseUse_ == 0) DetachDatabase();
}

void TBrisaDataset::AttachDatabase() {
  TBrisaSessionList& sessions = Sessions();
  // A database the default session made for this name moves to the named session.
  if (!sessionName_.empty() && !databaseName_.empty()) {
    TBrisaSession& named = sessions.GetSession(sessionName_);
    TBrisaDatabase* theirs =
        sessions.DefaultSession().FindDatabase(databaseName_, databaseFileName_, Owner());
    // The database moves only when the named session differs from the default, lacks this
    // database, and the default session has it.
    if (&named != &sessions.DefaultSession() &&
        named.FindDatabase(databaseName_, databaseFileName_, Owner()) == nullptr &&
        theirs != nullptr)
      theirs->SetSessionName(sessionName_);
  }
  TBrisaDatabase* database =
      sessions.GetSession(sessionName_).OpenDatabase(databaseName_, databaseFileName_, Owner());
  // The dataset registers with the database opened through its session and caches that database's
  // manager.
  database->AddDataset(this);
  database_ = database;
  databaseManager_ = database->DatabaseManager();
}

// All use bits and pointers are cleared before calling out, so the dataset counts as detached even
// if the removal throws. The database is then closed through its session.
void TBrisaDataset::DetachDatabase() {
  databaseUse_ = 0;
  TBrisaDatabase* database = database_;
  database_ = nullptr;
  databaseManager_ = nullptr;
  if (database == nullptr) return;
  database->RemoveDataset(this);
  if (TBrisaSession* session = database->Session()) session->CloseDatabase(database);
}

// Refresh stays suspended so index selection does not rebuild records mid-open. The undo resets
// the suspend depth, closes any opened table and releases the cursor use.
void TBrisaDataset::InternalOpen() {
  TSessionLockGuard lock(DatasetSession());
  SetDatabaseUse(kCursorUse, true);
  const UndoOnFailure undo([&] {
    suspendDepth_ = 0;
    if (cursorOpen_) InternalCloseTable();
    SetDatabaseUse(kCursorUse, false);
  });
  SuspendRefresh();
  OpenTable();
  // Keeps the table's change counter as of this opening.
  changeCount_ = dataManager_->State().tableHeader.ChangeCount;
  InternalInitFieldDefs();
  OpenFields();
  // This runs after OpenTable has filled the index definitions, which FindIndexForFields reads.
  ApplyIndexChoice();
  ResumeRefresh();
}

// An index name wins over index field names, and with neither set the first index is used. An
// unknown value throws with that value quoted.
void TBrisaDataset::ApplyIndexChoice() {
  currentIndex_ = 0;
  if (!indexName_.empty()) {
    const int32_t found = dataManager_->Indexes().Find(indexName_);
    if (found < 0)
      throw Exception("TBrisaDataSet.InternalOpen - Invalid index name '" + indexName_ + "'");
    currentIndex_ = static_cast<size_t>(found);
  } else if (!indexFieldNames_.empty()) {
    const int32_t found = FindIndexForFields(indexFieldNames_, "*", true);
    if (found < 0)
      throw Exception("TBrisaDataSet.InternalOpen - Invalid index field names '" +
                      indexFieldNames_ + "'");
    currentIndex_ = static_cast<size_t>(found);
  }
}

void TBrisaDataset::OpenTable() {
  // When nothing holds the database yet, the open attaches it here and releases it again at the
  // end.
  const bool attachedHere = databaseUse_ == 0;
  if (attachedHere) SetDatabaseUse(kCursorUse, true);
  {
    const UndoOnFailure undo([&] {
      if (attachedHere) SetDatabaseUse(kCursorUse, false);
    });
    TBrisaDatabaseManager& manager = *databaseManager_;
    manager.AttachDataset(*this);
    databaseManager_ = &manager;
    // Data managers are looked up by table name and can serve several datasets, as their
    // DatasetCount shows.
    dataManager_ = &DataManagers().GetDataManager(tableName_, manager);
    int32_t status = kConnectFilesFailed;
    {
      // If ConnectDataset throws, the data manager is released before the exception propagates.
      const UndoOnFailure undo([&] { ReleaseDataManager(); });
      status = dataManager_->ConnectDataset(*this);
    }
    // A non-OK status releases the data manager and throws an ETableOpenError carrying the status
    // and its message.
    if (status != kConnectOk) {
      ReleaseDataManager();
      throw ETableOpenError(static_cast<TConnectResult>(status), OpenFailure(status, tableName_));
    }
  }
  // A fresh connection starts with no visible list, no fetched or current position and an unbuilt
  // list.
  cursorOpen_ = true;
  BookmarkSize = 8;
  visible_.clear();
  fetchedPosition_ = -1;
  fetchedDamage_.clear();
  position_ = -1;
  listBuilt_ = false;
  // cursorOpen_ is true by now, so UpdateIndexDefs reads the headers directly instead of
  // reopening.
  UpdateIndexDefs();
  blobSlots_.clear();
  // One blob slot per field header, only when the table has blob fields.
  if (dataManager_->HasBlobFields()) blobSlots_.resize(dataManager_->State().fieldHeaders.size());
  if (attachedHere) {
    databaseManager_->DetachDataset(*this);
    SetDatabaseUse(kCursorUse, false);
  }
}

void TBrisaDataset::ReleaseDataManager() {
  // The manager is destroyed only when no dataset remains connected to it.
  if (dataManager_ != nullptr && dataManager_->DatasetCount() == 0)
    DataManagers().Destroy(*dataManager_);
  dataManager_ = nullptr;
  cursorOpen_ = false;
  if (databaseManager_ != nullptr) databaseManager_->DetachDataset(*this);
}

void TBrisaDataset::InternalClose() {
  TSessionLockGuard lock(DatasetSession());
  if (cursorOpen_) InternalCloseTable();
  SetDatabaseUse(kCursorUse, false);
}

// Blob streams are dropped before the data manager they read from is disconnected.
void TBrisaDataset::InternalCloseTable() {
  DropBlobStreams();
  blobSlots_.clear();
  visible_.clear();
  fetchedPosition_ = -1;
  fetchedDamage_.clear();
  position_ = -1;
  listBuilt_ = false;
  currentIndex_ = 0;
  // Parsed expressions hold this opening's field numbers and record layout.
  filterParsed_ = false;
  masterActive_ = false;
  findList_.clear();
  findIndex_ = -1;
  // The find list must be rebuilt against the next opening's records.
  findListStale_ = true;
  // The data manager is destroyed when DisconnectDataset returns true.
  if (dataManager_ != nullptr && dataManager_->DisconnectDataset(*this))
    DataManagers().Destroy(*dataManager_);
  dataManager_ = nullptr;
  if (databaseManager_ != nullptr) databaseManager_->DetachDataset(*this);
  cursorOpen_ = false;
}

void TBrisaDataset::CheckInactive() const {
  if (Active()) throw Exception("Cannot perform this operation on an open dataset");
}

void TBrisaDataset::SetSessionName(const std::string& name) {
  CheckInactive();
  sessionName_ = name;
}

void TBrisaDataset::SetTableName(const std::string& name) {
  CheckInactive();
  tableName_ = name;
}

// A database name and a file name exclude each other: setting a non-empty one clears the other,
// while an empty one leaves it.
void TBrisaDataset::SetDatabaseName(const std::string& name) {
  Close();
  databaseName_ = name;
  if (!name.empty()) databaseFileName_.clear();
}

void TBrisaDataset::SetDatabaseFileName(const std::string& name) {
  Close();
  databaseFileName_ = name;
  if (!name.empty()) databaseName_.clear();
}

void TBrisaDataset::SetReadOnly(bool readOnly) {
  Close();
  readOnly_ = readOnly;
}

// When leaving in-memory mode on an active dataset, the in-memory table is saved before closing.
// The dataset reopens if it was active.
void TBrisaDataset::SetInMemory(bool inMemory) {
  if (inMemory == inMemory_) return;
  const bool wasActive = Active();
  if (wasActive && inMemory_ && dataManager_ != nullptr) dataManager_->SaveInMemoryTable();
  Close();
  inMemory_ = inMemory;
  if (wasActive) Open();
}

// While open, the value comes from the table; otherwise the stored setting is returned.
bool TBrisaDataset::Encrypted() const {
  return cursorOpen_ ? dataManager_->Encrypted() : encrypted_;
}

uint8_t TBrisaDataset::BLOBCompression() const {
  return cursorOpen_ ? dataManager_->State().tableHeader.BLOBCompression : blobCompression_;
}

void TBrisaDataset::SetBLOBCompression(uint8_t level) {
  // The change is ignored while the dataset is active.
  if (!Active()) blobCompression_ = level;
}

int32_t TBrisaDataset::BLOBBlockSize() const {
  return cursorOpen_ ? dataManager_->State().BLOBBlockSize : blobBlockSize_;
}

void TBrisaDataset::SetBLOBBlockSize(int32_t size) {
  if (!Active()) blobBlockSize_ = size;
}

bool TBrisaDataset::AutoIndexes() const {
  if (!cursorOpen_) return autoIndexes_;
  int automatic = 0;
  TIndexList& indexes = dataManager_->Indexes();
  for (size_t i = 0; i < indexes.Count(); ++i)
    if (indexes[i].header.Name.rfind('@', 0) == 0) ++automatic;
  // While open, automatic indexes count as present when more than one index name starts with '@'.
  return automatic > 1;
}

std::string TBrisaDataset::CurrentVersion() {
  return TwoDecimals(kEngineVersion) + " ";
}

void TBrisaDataset::IndexProgress(bool start, bool finish, double percent) {
  // Progress is forwarded only when a handler is assigned.
  if (OnBuildIndexesProgress) OnBuildIndexesProgress(*this, percent, start, finish);
}

}  // namespace quillo
