#pragma once
// TBrisaTable: a table of a database, named by the database's location
// (DatabaseFileName for a container file, DatabaseName for a directory or
// "MEMORY") and TableName. Opening attaches it to a database of its session
// (made on the fly when the session has none), which brings the database
// manager and the store; then it connects to the table's data manager,
// shared by every table object open on the same table.
//
// This is the opening side; reading records and fields comes with the
// dataset base.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/access/DatabaseUser.h"
#include "engine/storage/TableDefinitions.h"
#include "engine/storage/TableUser.h"
#include "platform/classes/Component.h"

namespace quillo {

class TBrisaDatabase;
class TBrisaDatabaseManager;
class TBrisaDataManager;
class TBrisaSession;

class TBrisaTable : public TComponent, public IDatabaseUser, public ITableUser {
 public:
  using TBuildIndexesProgressEvent =
      std::function<void(TBrisaTable& sender, double percentDone, bool start, bool finish)>;

  explicit TBrisaTable(TComponent* owner = nullptr);
  ~TBrisaTable() override;

  // Raises the messages of the road of opening, in the order they can
  // occur; a failed Open leaves the table closed and detached.
  void Open();
  void Close() override;
  bool Active() const override { return active_; }
  void SetActive(bool active) { active ? Open() : Close(); }

  // Makes the table's files anew from the definitions, with this table's
  // Password, Encrypted, BLOBCompression and BLOBBlockSize. The table must
  // be closed.
  void CreateTable(const std::vector<TFieldDefinition>& fields,
                   const std::vector<TIndexDefinition>& indexes = {});
  // Whether the table's data file exists in its database.
  bool Exists();

  const std::string& SessionName() const override { return sessionName_; }
  void SetSessionName(const std::string& name) override;
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  const std::string& DatabaseFileName() const { return databaseFileName_; }
  void SetDatabaseFileName(const std::string& name);
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& password) { password_ = password; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool readOnly) override;
  bool InMemory() const override { return inMemory_; }
  void SetInMemory(bool inMemory);
  bool CacheEnabled() const { return !cacheDisabled_; }
  void SetCacheEnabled(bool enabled) { cacheDisabled_ = !enabled; }
  bool Encrypted() const;
  void SetEncrypted(bool encrypted) { encrypted_ = encrypted; }
  uint8_t BLOBCompression() const;
  void SetBLOBCompression(uint8_t level);
  int32_t BLOBBlockSize() const;
  void SetBLOBBlockSize(int32_t size);
  bool AutoIndexes() const;
  void SetAutoIndexes(bool on) { autoIndexes_ = on; }
  const std::string& IndexName() const { return indexName_; }
  void SetIndexName(const std::string& name) { indexName_ = name; }
  // The engine's version: "5.61 " whatever the locale.
  static std::string CurrentVersion();

  TBuildIndexesProgressEvent OnBuildIndexesProgress;

  TBrisaDatabase* Database() const override { return database_; }
  TBrisaDataManager* DataManager() const { return dataManager_; }
  // The session this table works in: its database's while attached, else
  // the one SessionName names, else the default session.
  TBrisaSession& DatasetSession() const;
  // The index records are presented in (0: the autoinc order).
  size_t CurrentIndex() const { return currentIndex_; }

  void DetachDatabase() override;

  // ITableUser: what the data manager reads from a table opening it.
  std::string TablePassword() const override { return password_.substr(0, 255); }
  bool TableReadOnly() const override { return readOnly_; }
  void MakeReadOnly() override { readOnly_ = true; }
  bool TableInMemory() const override { return inMemory_; }
  bool TableTemporary() const override { return false; }
  int32_t TableRecordCacheSize() const override { return kRecordCacheSize; }
  bool TableCacheDisabled() const override { return cacheDisabled_; }
  void IndexProgress(bool start, bool finish, double percent) override;

 private:
  static constexpr int32_t kRecordCacheSize = 1000;
  // Database-use flags: held while the cursor is open, and while the
  // table's files are being deleted.
  static constexpr int kCursorUse = 0;
  static constexpr int kDeleteUse = 12;

  void SetDatabaseUse(int flag, bool on);
  void AttachDatabase();
  void InternalOpen();
  void OpenTable();
  void InternalCloseTable();
  // Raised when a property that needs a closed table is set on an open one.
  void CheckInactive() const;
  // Lets go of a data manager whose table did not open.
  void ReleaseDataManager();

  std::string sessionName_;
  std::string databaseName_;
  std::string databaseFileName_;
  std::string tableName_;
  std::string password_;
  std::string indexName_;
  bool readOnly_ = false;
  bool inMemory_ = false;
  bool cacheDisabled_ = false;
  bool encrypted_ = false;
  bool autoIndexes_ = false;
  uint8_t blobCompression_ = 0;
  int32_t blobBlockSize_ = 512;

  bool active_ = false;
  bool cursorOpen_ = false;
  uint16_t databaseUse_ = 0;
  size_t currentIndex_ = 0;
  int32_t changeCount_ = 0;
  TBrisaDatabase* database_ = nullptr;
  TBrisaDatabaseManager* databaseManager_ = nullptr;
  TBrisaDataManager* dataManager_ = nullptr;
};

}  // namespace quillo
