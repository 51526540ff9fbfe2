#pragma once
// TBrisaDataManager: one per open table, shared by every dataset that has
// the table open. It opens the table's four files through the database's
// file store, reads the table and field headers, checks the password of an
// encrypted table, and flushes and releases everything when the last
// dataset leaves.
//
// Every public operation holds the manager's own re-entrant lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/storage/BlobStore.h"
#include "engine/storage/IndexList.h"
#include "engine/storage/TableDefinitions.h"
#include "engine/storage/TableState.h"

namespace quillo {

class ITableFileStore;
class ITableUser;

// Results of ConnectDataset.
enum TConnectResult : int32_t {
  kConnectOk = 0,
  kConnectNoTable = -1,
  kConnectPasswordCancelled = -2,
  kConnectBadPassword = -3,
  kConnectFilesFailed = -4,
};

// Store modes of a data manager's files.
enum TTableStoreMode : uint8_t { tsmNormal = 0, tsmMemory = 3, tsmTemporary = 4 };

class TBrisaDataManager : public TTableState {
 public:
  TBrisaDataManager(std::string tableName, ITableFileStore& store);
  // Closes the table when it is open.
  ~TBrisaDataManager();
  TBrisaDataManager(const TBrisaDataManager&) = delete;
  TBrisaDataManager& operator=(const TBrisaDataManager&) = delete;

  // Attaches a dataset; the first one opens the table. A kConnect* result;
  // on failure the dataset is not attached.
  int32_t ConnectDataset(ITableUser& user);
  // Detaches a dataset; true when it was the last one (the owner of the
  // manager then destroys it, which closes the table).
  bool DisconnectDataset(ITableUser& user);
  uint8_t DetectFileStoreMode() const;

  bool OpenFiles(bool create);
  void CloseFiles();
  // Reads the table and field headers and the record geometry.
  void OpenTable();
  int32_t OpenTableFiles();
  bool CheckPassword();
  void CloseTable();
  void SaveTableHeaders();
  TTableHeader ReadTableHeader();
  // Makes the table's files anew (see TableDefinitions.h); the manager's
  // BLOBCompression, BLOBBlockSize, EncryptNewTable, Password and store mode
  // are taken as they are set. The table is closed again afterwards.
  void CreateTable(const std::vector<TFieldDefinition>& fields,
                   const std::vector<TIndexDefinition>& indexes, int32_t recordCacheSize,
                   bool autoIndexes);
  void DeleteTable();
  // Brings a table older than 2.199 to the current format: headers in the
  // long-name layout, records moved behind them, new default indexes.
  void ConvertToCurrentTable();
  // Writes the headers, pending changes and the blob index when the files
  // lag behind memory (their stored ChangeCount differs).
  void FlushBuffers();

  // Replaces the stream's content with a blob field's value in a record.
  void ReadBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo);
  TBlobStore& Blobs() { return blobs_; }
  TIndexList& Indexes() { return indexes_; }

  // The plain image of a record; valid until the next call.
  const uint8_t* RecordImage(int32_t recNo);

  // -1 for the autoinc column, the field number, else -2 (or raises when
  // raiseIfMissing).
  int32_t InternalGetFieldNo(const std::string& name, bool raiseIfMissing) const;

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  const std::string& TableName() const { return tableName_; }
  ITableFileStore& Store() const { return store_; }
  uint8_t StoreMode() const { return storeMode_; }
  void SetStoreMode(uint8_t mode) { storeMode_ = mode; }
  bool ForcedReadOnly() const { return forcedReadOnly_; }
  bool HasBlobFields() const { return hasBlobFields_; }
  int32_t BlobFieldCount() const { return blobFieldCount_; }
  bool Opened() const { return opened_; }
  bool OpenCompleted() const { return openCompleted_; }
  size_t DatasetCount() const { return datasets_.size(); }

  // Settings for tables this manager creates and for an open table's
  // working state.
  uint8_t BLOBCompression = 0;
  bool EncryptNewTable = false;

 private:
  using Guard = std::lock_guard<std::recursive_mutex>;

  void InitTableHeaders();
  std::string FileName(const char* extension) const { return tableName_ + extension; }
  TAbstractFile* OpenOneFile(const std::string& name, bool create, bool readOnly);
  void ReadFieldHeaders();
  void TrimDataFile();
  void SetDataFileSize();
  void RepairBlobRecordCount();
  bool IndexFileIsStale();
  void RewriteInCurrentLayout();
  void NotifyIndexProgress(bool start, bool finish, double percent);

  std::string tableName_;
  ITableFileStore& store_;
  std::recursive_mutex lock_;
  std::vector<ITableUser*> datasets_;
  uint8_t storeMode_ = tsmNormal;
  bool forcedReadOnly_ = false;
  bool hasBlobFields_ = false;
  int32_t blobFieldCount_ = 0;
  bool opened_ = false;
  bool openCompleted_ = false;
  TBlobStore blobs_{*this};
  TIndexList indexes_{*this, [this](int32_t recNo) { return RecordImage(recNo); }};
  std::vector<uint8_t> recordScratch_;
};

// How the engine reports an error it cannot raise (closing a table that
// cannot be flushed). The default writes the message to standard error.
using TEngineErrorReport = std::function<void(const std::string& message)>;
void SetEngineErrorReport(TEngineErrorReport report);
void ReportEngineError(const std::string& message);

}  // namespace quillo
