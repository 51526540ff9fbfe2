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

#include "brisa/tables/BlobStore.h"
#include "brisa/tables/BufferLog.h"
#include "brisa/tables/IndexList.h"
#include "brisa/tables/RecordsCache.h"
#include "brisa/tables/TableDefinitions.h"
#include "brisa/tables/TableState.h"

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

// InternalGetFieldNo's answer for a name that is no column of the table.
inline constexpr int32_t kFieldNotFound = -2;

// Store modes of a data manager's files.
enum TTableStoreMode : uint8_t { tsmNormal = 0, tsmMemory = 3, tsmTemporary = 4 };

// The table's state (headers, geometry, files, options) is the manager's own:
// other layers read it through State() and change only the options, through
// their setters.
class TBrisaDataManager : private TTableState {
 public:
  TBrisaDataManager(std::string tableName, ITableFileStore& store);

  const TTableState& State() const { return *this; }
  void SetBLOBBlockSize(int32_t size) { BLOBBlockSize = size; }
  void SetPassword(std::string password) { Password = std::move(password); }
  using TTableState::DataSize;
  using TTableState::Encrypted;
  using TTableState::RecordCount;
  using TTableState::RecordSize;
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
  // For a table worked on in memory: writes what is pending, then copies its
  // files over those of the database's own store.
  void SaveInMemoryTable();

  // Record changes. Images are plain, RecordSize bytes. Each returns the
  // record's position in the index currently used (cur) afterwards.
  int32_t koAddRecord(const uint8_t* image, size_t cur);
  int32_t koModifyRecord(const uint8_t* image, size_t cur, int32_t recNo);
  // The position of the record that now holds recNo's place.
  int32_t koDeleteRecord(size_t cur, int32_t recNo);
  // Between these, changes wait in the buffer log until EndUpdate(true)
  // finds a limit reached.
  void BeginUpdate() { autoFlush_ = false; }
  void EndUpdate(bool flush);
  // Writes the log (and the headers) when one of its limits is reached.
  void FlushIfDue();
  // Whether a change keeps every index up to date, or only the current one
  // (small tables in a burst of changes).
  bool IndexUpdateDue();

  // Stores a value (an empty stream deletes it) and lets the log flush when due.
  void WriteBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo);
  // Replaces the stream's content with a blob field's value in a record.
  void ReadBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo);
  TBlobStore& Blobs() { return blobs_; }
  TIndexList& Indexes() { return indexes_; }
  // The records cache and the buffer log of an open table.
  RecordsArray* Records() { return records_.get(); }
  BufferLogArray* Log() { return log_.get(); }

  // The plain image of a record; valid until the next call. A damaged
  // record raises why.
  const uint8_t* RecordImage(int32_t recNo);
  // The same, damaged or not: damage is set to why the record could not be
  // read (its image then means nothing), or emptied.
  const uint8_t* RecordImage(int32_t recNo, std::string& damage);
  // Every record's plain image in order; each valid during its visit.
  void ScanRecords(const RecordVisitor& visit);

  // kAutoIncFieldNo for the autoinc column, the field number, else
  // kFieldNotFound (or raises when raiseIfMissing).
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
  // The state as the records cache and the buffer log, which keep it current, see it.
  TTableState& MutableState() { return *this; }
  using Guard = std::lock_guard<std::recursive_mutex>;

  void InitTableHeaders();
  std::string FileName(const char* extension) const { return tableName_ + extension; }
  EngineFile* OpenOneFile(const std::string& name, bool create, bool readOnly);
  void ReadFieldHeaders();
  void TrimDataFile();
  void SetDataFileSize();
  // Writes the buffer log, the blob index and the headers, in the order
  // that leaves the files sound wherever a writer stops.
  void WriteChanges(const TTableHeader& onDisk);
  void WriteTableHeaders(const TTableHeader& table);
  void RepairBlobRecordCount();
  bool IndexFileIsStale();
  void RewriteInCurrentLayout();
  void ReleaseCaches();
  // Brings the indexes up to date (beyond small tables) and takes their
  // keys, so that nothing is read from the records half-way through a change.
  void BuildIndexesBeforeChange();
  void LogImage(int32_t recNo, const uint8_t* image);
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
  TIndexList indexes_{*this, [this](int32_t recNo) { return RecordImage(recNo); },
                      [this](const RecordVisitor& visit) { ScanRecords(visit); }};
  std::unique_ptr<RecordsArray> records_;
  std::unique_ptr<BufferLogArray> log_;
  bool autoFlush_ = true;
  uint32_t lastChangeTick_ = 0;
  int32_t burstChanges_ = 0;
};

// How the engine reports an error it cannot raise (closing a table that
// cannot be flushed). The default writes the message to standard error.
using TEngineErrorReport = std::function<void(const std::string& message)>;
void SetEngineErrorReport(TEngineErrorReport report);
void ReportEngineError(const std::string& message);

}  // namespace quillo
