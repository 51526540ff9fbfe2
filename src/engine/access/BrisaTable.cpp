#include "engine/access/BrisaTable.h"

#include "engine/access/Database.h"
#include "engine/access/DatabaseManager.h"
#include "engine/access/Engine.h"
#include "engine/access/Session.h"
#include "engine/access/SessionList.h"
#include "engine/container/PFSManager.h"
#include "engine/container/PlainFileSystems.h"
#include "engine/storage/DataManager.h"
#include "engine/storage/DataManagerList.h"
#include "platform/classes/Exception.h"
#include "platform/classes/Files.h"
#include "platform/classes/TextCase.h"
#include "support/StrUtils.h"

namespace quillo {
namespace {

constexpr double kEngineVersion = 5.61;

// The message of a table that did not open, by the data manager's result.
std::string OpenFailure(int32_t status, const std::string& table) {
  const std::string prefix = "TBrisaDataset.OpenTable - ";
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

TBrisaTable::TBrisaTable(TComponent* owner) : TComponent(owner) {
  if (TBrisaSession* session = TBrisaSession::AutoNamedSessionOf(owner))
    sessionName_ = session->SessionName();
}

TBrisaTable::~TBrisaTable() {
  try {
    Close();
    if (database_ != nullptr) DetachDatabase();
  } catch (const std::exception& e) {
    ReportEngineError(e.what());
  }
}

TBrisaSession& TBrisaTable::DatasetSession() const {
  if (database_ != nullptr && database_->Session() != nullptr) return *database_->Session();
  TBrisaSessionList& sessions = Sessions();
  if (TBrisaSession* named = sessions.FindSession(sessionName_)) return *named;
  return sessions.DefaultSession();
}

void TBrisaTable::SetDatabaseUse(int flag, bool on) {
  const auto bit = static_cast<uint16_t>(1u << flag);
  const uint16_t before = databaseUse_;
  if (on && before == 0) AttachDatabase();
  databaseUse_ = static_cast<uint16_t>(on ? before | bit : before & ~bit);
  if (before != 0 && databaseUse_ == 0) DetachDatabase();
}

void TBrisaTable::AttachDatabase() {
  TBrisaSessionList& sessions = Sessions();
  // A database the default session made for this name moves to the named session.
  if (!sessionName_.empty() && !databaseName_.empty()) {
    TBrisaSession& named = sessions.GetSession(sessionName_);
    TBrisaDatabase* theirs =
        sessions.DefaultSession().FindDatabase(databaseName_, databaseFileName_, Owner());
    if (&named != &sessions.DefaultSession() &&
        named.FindDatabase(databaseName_, databaseFileName_, Owner()) == nullptr &&
        theirs != nullptr)
      theirs->SetSessionName(sessionName_);
  }
  TBrisaDatabase* database =
      sessions.GetSession(sessionName_).OpenDatabase(databaseName_, databaseFileName_, Owner());
  database->AddDataset(this);
  database_ = database;
  databaseManager_ = database->DatabaseManager();
}

void TBrisaTable::DetachDatabase() {
  databaseUse_ = 0;
  TBrisaDatabase* database = database_;
  database_ = nullptr;
  databaseManager_ = nullptr;
  if (database == nullptr) return;
  database->RemoveDataset(this);
  if (TBrisaSession* session = database->Session()) session->CloseDatabase(database);
}

void TBrisaTable::Open() {
  if (active_) return;
  TSessionLockGuard lock(DatasetSession());
  SetDatabaseUse(kCursorUse, true);
  try {
    InternalOpen();
  } catch (...) {
    SetDatabaseUse(kCursorUse, false);
    throw;
  }
  active_ = true;
}

void TBrisaTable::InternalOpen() {
  OpenTable();
  changeCount_ = dataManager_->tableHeader.ChangeCount;
  cursorOpen_ = true;
  currentIndex_ = 0;
  if (!indexName_.empty()) {
    const int32_t found = dataManager_->Indexes().Find(indexName_);
    if (found < 0) {
      InternalCloseTable();
      throw Exception("TBrisaDataSet.InternalOpen - Invalid index name '" + indexName_ + "'");
    }
    currentIndex_ = static_cast<size_t>(found);
  }
}

void TBrisaTable::OpenTable() {
  const bool attachedHere = databaseUse_ == 0;
  if (attachedHere) SetDatabaseUse(kCursorUse, true);
  try {
    TBrisaDatabaseManager& manager = *databaseManager_;
    manager.AttachDataset(*this);
    databaseManager_ = &manager;
    dataManager_ = &DataManagers().GetDataManager(tableName_, manager);
    int32_t status = kConnectFilesFailed;
    try {
      status = dataManager_->ConnectDataset(*this);
    } catch (...) {
      ReleaseDataManager();
      throw;
    }
    if (status != kConnectOk) {
      ReleaseDataManager();
      throw Exception(OpenFailure(status, tableName_));
    }
  } catch (...) {
    if (attachedHere) SetDatabaseUse(kCursorUse, false);
    throw;
  }
  if (attachedHere) {
    databaseManager_->DetachDataset(*this);
    SetDatabaseUse(kCursorUse, false);
  }
}

void TBrisaTable::ReleaseDataManager() {
  if (dataManager_ != nullptr && dataManager_->DatasetCount() == 0)
    DataManagers().Destroy(*dataManager_);
  dataManager_ = nullptr;
  cursorOpen_ = false;
  if (databaseManager_ != nullptr) databaseManager_->DetachDataset(*this);
}

void TBrisaTable::Close() {
  if (!active_) return;
  TSessionLockGuard lock(DatasetSession());
  active_ = false;
  InternalCloseTable();
  SetDatabaseUse(kCursorUse, false);
}

void TBrisaTable::InternalCloseTable() {
  if (dataManager_ != nullptr && dataManager_->DisconnectDataset(*this))
    DataManagers().Destroy(*dataManager_);
  dataManager_ = nullptr;
  if (databaseManager_ != nullptr) databaseManager_->DetachDataset(*this);
  cursorOpen_ = false;
}

void TBrisaTable::CreateTable(const std::vector<TFieldDefinition>& fields,
                              const std::vector<TIndexDefinition>& indexes) {
  CheckInactive();
  TSessionLockGuard lock(DatasetSession());
  SetDatabaseUse(kCursorUse, true);
  try {
    if (databaseManager_->ReadOnly() || readOnly_)
      throw Exception("Error in TBrisaTable.CreateTable - table is read only.");
    TBrisaDataManager& maker = DataManagers().GetDataManager(tableName_, *databaseManager_);
    if (maker.DatasetCount() > 0)
      throw Exception("Error in TBrisaTable.CreateTable - table " + DoubleQuoted(tableName_) +
                      " is in use.");
    maker.BLOBCompression = blobCompression_;
    maker.BLOBBlockSize = blobBlockSize_;
    maker.EncryptNewTable = encrypted_;
    maker.Password = TablePassword();
    maker.SetStoreMode(inMemory_ && databaseFileName_.empty() ? tsmMemory : tsmNormal);
    try {
      maker.CreateTable(fields, indexes, kRecordCacheSize, autoIndexes_);
    } catch (...) {
      DataManagers().Destroy(maker);
      throw;
    }
    DataManagers().Destroy(maker);
  } catch (...) {
    SetDatabaseUse(kCursorUse, false);
    throw;
  }
  SetDatabaseUse(kCursorUse, false);
}

bool TBrisaTable::Exists() {
  if (active_) return true;
  TBrisaSession& session = DatasetSession();
  TSessionLockGuard lock(session);
  // Only a store that is already there is asked: asking never makes one.
  const bool storePresent = !databaseFileName_.empty()
                                ? (PFSManager().IsRegistered(databaseFileName_, smContainer) ||
                                   FileExists(databaseFileName_))
                                : (IsMemoryDatabaseName(databaseName_) || databaseName_.empty() ||
                                   DirectoryExists(databaseName_));
  TBrisaDatabase* known = session.FindDatabase(databaseName_, databaseFileName_, nullptr);
  if (known == nullptr && !storePresent) return false;
  if (known != nullptr && !known->Connected() && !storePresent) return false;
  TBrisaDatabase* database = session.OpenDatabase(databaseName_, databaseFileName_, Owner());
  const int32_t mode = inMemory_ && databaseFileName_.empty() ? tsmMemory : tsmNormal;
  const bool exists = database->DatabaseManager()->TableFileExists(tableName_ + ".dat", mode);
  session.CloseDatabase(database);
  return exists;
}

void TBrisaTable::CheckInactive() const {
  if (active_) throw Exception("Cannot perform this operation on an open dataset");
}

void TBrisaTable::SetSessionName(const std::string& name) {
  CheckInactive();
  sessionName_ = name;
}

void TBrisaTable::SetTableName(const std::string& name) {
  CheckInactive();
  tableName_ = name;
}

void TBrisaTable::SetDatabaseName(const std::string& name) {
  Close();
  databaseName_ = name;
  if (!name.empty()) databaseFileName_.clear();
}

void TBrisaTable::SetDatabaseFileName(const std::string& name) {
  Close();
  databaseFileName_ = name;
  if (!name.empty()) databaseName_.clear();
}

void TBrisaTable::SetReadOnly(bool readOnly) {
  Close();
  readOnly_ = readOnly;
}

void TBrisaTable::SetInMemory(bool inMemory) {
  if (inMemory == inMemory_) return;
  const bool wasActive = active_;
  if (wasActive && inMemory_ && dataManager_ != nullptr) dataManager_->SaveInMemoryTable();
  Close();
  inMemory_ = inMemory;
  if (wasActive) Open();
}

bool TBrisaTable::Encrypted() const {
  return active_ && dataManager_ != nullptr ? dataManager_->Encrypted() : encrypted_;
}

uint8_t TBrisaTable::BLOBCompression() const {
  return active_ && dataManager_ != nullptr ? dataManager_->tableHeader.BLOBCompression
                                            : blobCompression_;
}

void TBrisaTable::SetBLOBCompression(uint8_t level) {
  if (!active_) blobCompression_ = level;
}

int32_t TBrisaTable::BLOBBlockSize() const {
  return active_ && dataManager_ != nullptr ? dataManager_->BLOBBlockSize : blobBlockSize_;
}

void TBrisaTable::SetBLOBBlockSize(int32_t size) {
  if (!active_) blobBlockSize_ = size;
}

bool TBrisaTable::AutoIndexes() const {
  if (!active_ || dataManager_ == nullptr) return autoIndexes_;
  int automatic = 0;
  TIndexList& indexes = dataManager_->Indexes();
  for (size_t i = 0; i < indexes.Count(); ++i)
    if (indexes[i].header.Name.rfind('@', 0) == 0) ++automatic;
  return automatic > 1;
}

std::string TBrisaTable::CurrentVersion() {
  return TwoDecimals(kEngineVersion) + " ";
}

void TBrisaTable::IndexProgress(bool start, bool finish, double percent) {
  if (OnBuildIndexesProgress) OnBuildIndexesProgress(*this, percent, start, finish);
}

}  // namespace quillo
