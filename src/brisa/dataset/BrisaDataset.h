#pragma once
// TBrisaDataset: a table of a database as a dataset. The dataset base owns
// the current record's buffer, the state and Bof/Eof; this class gives it
// records from the table's data manager, one at a time, in the order of the
// current index.
//
// The cursor is a list of physical record numbers (the visible records) in
// index order and a position in it. Records are identified by their autoinc
// value: bookmarks hold it, and the cursor finds the base's current record
// again by it, so changes made by other datasets on the same table (seen
// through the table's change count) never lose the current record.
//
// Record buffer: the record slot (RecordSize bytes: values, autoinc, null
// bitmap, CRC area), the bookmark (the autoinc value, 4 bytes), the bookmark
// flag (1 byte), 3 zero bytes, then the calculated fields.
//
// Opening: the database is named by DatabaseFileName (a container file) or
// DatabaseName (a directory or "MEMORY"), the table by TableName. Every
// operation holds the lock of the dataset's session.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/MemoryStream.h"
#include "brisa/dataset/DataSet.h"
#include "brisa/dataset/DatabaseUser.h"
#include "brisa/dataset/IndexDefs.h"
#include "brisa/dataset/IndexRuns.h"
#include "brisa/dataset/SearchOperation.h"
#include "brisa/tables/TableUser.h"

namespace quillo {

class TBrisaDatabase;
class TBrisaDatabaseManager;
class TBrisaDataManager;
class TBrisaSession;
class TBrisaBlobStream;
class TDataSource;
class TRecordBitSet;
class TSearchParser;

class TBrisaDataset : public TDataSet, public IDatabaseUser, public ITableUser {
 public:
  using TBuildIndexesProgressEvent =
      std::function<void(TBrisaDataset& sender, double percentDone, bool start, bool finish)>;

  explicit TBrisaDataset(TComponent* owner = nullptr);
  ~TBrisaDataset() override;

  // IDatabaseUser.
  bool Active() const override { return TDataSet::Active(); }
  void Close() override { TDataSet::Close(); }
  void DetachDatabase() override;
  TBrisaDatabase* Database() const override { return database_; }
  bool ReadOnly() const override { return readOnly_; }
  // Closes an open table first.
  void SetReadOnly(bool readOnly) override;
  bool InMemory() const override { return inMemory_; }
  const std::string& SessionName() const override { return sessionName_; }
  void SetSessionName(const std::string& name) override;

  // Opening properties.
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  const std::string& DatabaseFileName() const { return databaseFileName_; }
  void SetDatabaseFileName(const std::string& name);
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& password) { password_ = password; }
  // On an open table: an in-memory table leaving memory is saved back to
  // its store first; the table is reopened.
  void SetInMemory(bool inMemory);
  bool CacheEnabled() const { return !cacheDisabled_; }
  void SetCacheEnabled(bool enabled) { cacheDisabled_ = !enabled; }
  // Salvage (taken at opening; for reading a damaged table): a record that
  // cannot be read is fetched like the others, its values meaningless and
  // RecordDamage saying why; the cursor moves by position alone, never
  // looking for the current record by an autoinc value that may be
  // damaged; and blob values are read past damaged container pages, their
  // own CRC judging them (ITableUser::TableSalvage).
  bool Salvage() const { return salvage_; }
  void SetSalvage(bool salvage) { salvage_ = salvage; }
  // Why the current record could not be read; empty when it is whole.
  const std::string& RecordDamage() const { return fetchedDamage_; }
  bool Encrypted() const;
  void SetEncrypted(bool encrypted) { encrypted_ = encrypted; }
  // Compression level 0-3 and block size of blob values (taken while closed).
  uint8_t BLOBCompression() const;
  void SetBLOBCompression(uint8_t level);
  int32_t BLOBBlockSize() const;
  void SetBLOBBlockSize(int32_t size);
  bool AutoIndexes() const;
  void SetAutoIndexes(bool on) { autoIndexes_ = on; }
  // The engine's version: "5.61 " whatever the locale.
  static std::string CurrentVersion();

  TBuildIndexesProgressEvent OnBuildIndexesProgress;

  TBrisaDataManager* DataManager() const { return dataManager_; }
  // The session this dataset works in: its database's while attached, else
  // the one SessionName names, else the default session.
  TBrisaSession& DatasetSession() const;

  // ---- index use
  const std::string& IndexName() const { return indexName_; }
  // An unknown name raises and keeps the previous index.
  void SetIndexName(const std::string& name);
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  // Chooses the first index that begins with these fields (separated by ','
  // or ';'), case-sensitive on strings.
  void SetIndexFieldNames(const std::string& names);
  // Makes an index current by name (number -1) or by number.
  void OpenIndex(const std::string& name, int32_t number);
  size_t CurrentIndex() const { return currentIndex_; }
  const TIndexDefs& IndexDefs() const { return indexDefs_; }
  void UpdateIndexDefs();
  // The field of key field k of the current index (nullptr for a hidden
  // autoinc column).
  TField* GetIndexField(int32_t k);
  // The first index whose fields begin with names (descending: "*" for any,
  // else the index's DescFields exactly), or -1.
  int32_t FindIndexForFields(const std::string& names, const std::string& descending,
                             bool caseSensitive);
  // Splits at runs of ',' and ';', trimming blanks; returns the count.
  static int SplitFieldNames(const std::string& text, std::vector<std::string>& names);
  // Where target stands relative to candidate in the order of an index, on
  // its first keyFields key fields: -1 before, 0 equal, 1 after.
  int CompareKeys(const uint8_t* candidate, const uint8_t* target, size_t index,
                  int32_t keyFields);
  // Binary search of an index's records for key on keyFields key fields:
  // the first (or, with last, the last) equal entry; without an equal
  // entry -1 when exact, else the nearest position.
  int32_t SearchIndex(const uint8_t* key, size_t index, bool exact, bool last, int32_t keyFields);

  // ---- the visible records
  void RefreshVisibleRecords();
  // Rebuilds the visible records when the table changed since the last build.
  void CheckTableChanged();
  void SuspendRefresh() { ++suspendDepth_; }
  // Rebuilds when the depth comes back to 0 (reset: at once).
  void ResumeRefresh(bool reset = false);
  // The position of a physical record among the visible ones, or -1.
  int32_t FindVisiblePosition(int32_t recNo);
  // The visible position of the record with this autoinc value, or -1.
  // throughIndex: search index 0 even when the current index is ordered by
  // autoinc; indexPosition: return the position in index 0 instead.
  int32_t FindRecordById(int32_t autoInc, bool throughIndex = false, bool indexPosition = false);
  // Makes a physical record current; raises when it is not visible.
  void SetPositionByRecNo(int32_t recNo);
  int32_t VisibleCount() const { return static_cast<int32_t>(visible_.size()); }

  // ---- the base's public operations
  bool GetFieldData(const TField& field, void* buffer) override;
  void SetFieldData(TField& field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  void SetRecNo(int recNo) override;

  // Writes an open in-memory table back to its store.
  void SaveTable();

  // ---- search conditions
  // Fills a condition's value buffer from the value text (none for "is
  // null" and "is not null", which become "=" and "<>" against an all-NULL
  // value). The options decide whether "like" ignores case.
  void PrepareValueBuffer(TSearchOperation& condition, const std::optional<std::string>& value,
                          TFilterOptions options);
  // Whether a record image satisfies one condition. A NULL field matches
  // neither "like" nor "not like"; for the other operators NULL is below
  // every value.
  bool IsRecordMatches(const TSearchOperation& condition, TFilterOptions options,
                       const uint8_t* record);
  // The physical numbers of all records that satisfy one condition: by
  // binary search in an ascending index that leads with the field, in that
  // index's order; else by a scan, in physical order. firstOnly: at most one.
  void GetMatchedRecordsArray(const TSearchOperation& condition, TFilterOptions options,
                              std::vector<int32_t>& records, bool firstOnly);
  // The records that satisfy one condition as runs of positions in the
  // index that answers it, found without reading a record where the index
  // keeps its keys; none when no index answers the condition.
  std::optional<TIndexRuns> MatchedRuns(const TSearchOperation& condition, TFilterOptions options);
  // The records at the runs' positions.
  TRecordBitSet RecordsOf(const TIndexRuns& found);
  // The same in the index's order (firstOnly: the first of them).
  void ListRecords(const TIndexRuns& found, std::vector<int32_t>& records, bool firstOnly);
  // Whether a stored record belongs to the visible records by the master
  // link and the filter expression, and (askEvent) by OnFilterRecord.
  bool RecordPassesRestrictions(const uint8_t* record, bool askEvent);

  // ---- filter, find, Locate, Lookup
  void SetFilterText(const std::string& text) override;
  void SetFiltered(bool filtered) override;
  void SetFilterOptions(TFilterOptions options) override;
  // Find operations: plain navigation when the filter is blank, or when
  // this is set and Filtered is off.
  bool BDELikeFilter = false;
  bool Locate(const std::string& keyFields, const TVariant& keyValues,
              TLocateOptions options) override;
  // The current record stays where it was (before the first: the first).
  TVariant Lookup(const std::string& keyFields, const TVariant& keyValues,
                  const std::string& resultFields) override;

  // ---- master link: this table shows only the records whose leading
  // key fields of the current index equal MasterFields of the master's
  // current record (a NULL master value: records whose key is NULL). The
  // link is followed at the detail's next operation after the master moves.
  TDataSource* MasterSource() const { return masterSource_; }
  // A source of this table itself raises. The source and its dataset must
  // outlive the link (set the source to nullptr before they go).
  void SetMasterSource(TDataSource* source);
  const std::string& MasterFields() const { return masterFields_; }
  void SetMasterFields(const std::string& names);

  // ITableUser: what the data manager reads from a dataset opening the table.
  std::string TablePassword() const override { return password_.substr(0, 255); }
  bool TableReadOnly() const override { return readOnly_; }
  void MakeReadOnly() override { readOnly_ = true; }
  bool TableInMemory() const override { return inMemory_; }
  bool TableTemporary() const override { return false; }
  int32_t TableRecordCacheSize() const override { return kRecordCacheSize; }
  bool TableCacheDisabled() const override { return cacheDisabled_; }
  bool TableSalvage() const override { return salvage_; }
  void IndexProgress(bool start, bool finish, double percent) override;

 protected:
  // Record buffers.
  char* AllocRecordBuffer() override;
  void FreeRecordBuffer(char*& buffer) override;
  int GetRecordSize() override;
  void InternalInitRecord(char* buffer) override;
  TGetResult GetRecord(char* buffer, TGetMode mode, bool doCheck) override;

  // Cursor.
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() override { return cursorOpen_; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(char* buffer) override;
  void InternalGotoBookmark(const char* bookmark) override;
  void InternalRefresh() override;
  int GetRecordCount() override;
  int GetRecNo() override;

  // Bookmarks.
  void GetBookmarkData(char* buffer, char* data) override;
  void SetBookmarkData(char* buffer, const char* data) override;
  TBookmarkFlag GetBookmarkFlag(char* buffer) override;
  void SetBookmarkFlag(char* buffer, TBookmarkFlag flag) override;

  // Editing.
  bool GetCanModify() override { return !readOnly_; }
  void InternalInsert() override { inserting_ = true; }
  void InternalCancel() override;
  void InternalPost() override;
  void InternalDelete() override;

  void ClearCalcFields(char* buffer) override;
  bool GetIsIndexField(const TField& field) override;
  bool FindRecord(bool restart, bool goForward) override;
  void InitNewRecord() override;

  // Attaches to the database (made on the fly when the session has none)
  // and connects to the table's data manager; raises the opening messages.
  void OpenTable();
  // Deletes the files of the closed table.
  void InternalDeleteTable();
  // Lets the database go when the last use ends.
  static constexpr int kCursorUse = 0;
  static constexpr int kDeleteUse = 12;
  void SetDatabaseUse(int flag, bool on);
  TBrisaDatabaseManager* DatabaseManager() const { return databaseManager_; }
  void CheckInactive() const;
  static constexpr int32_t kRecordCacheSize = 1000;

 private:
  friend class TBrisaBlobStream;
  friend class TDatasetLock;

  // ---- opening
  void AttachDatabase();
  void InternalCloseTable();
  void ReleaseDataManager();
  void ApplyIndexChoice();

  // ---- the visible records, with the locks held
  void SyncWithTable();
  int32_t PositionOfId(int32_t autoInc, bool throughIndex = false, bool indexPosition = false);

  // ---- records and buffers
  int32_t RecordSize() const;
  int32_t FieldCountOfTable() const;
  const uint8_t* StoredRecord(int32_t recNo);
  int32_t AutoIncAt(const char* record) const;
  bool IsNullBit(const char* record, int32_t field) const;
  void SetNullBit(char* record, int32_t field, bool isNull) const;
  // Binary search of the visible records by key, then outward among equal
  // keys (over the whole list when wholeList).
  int32_t LocateVisible(int32_t recNo, bool wholeList, int32_t* endedAt = nullptr);
  // The position of the record with this autoinc value in a list in
  // autoinc order (the visible records or index 0's entries), or -1.
  template <class RecordList>
  int32_t FindIdInList(const RecordList& list, int32_t autoInc);
  // Reads the current record again into the active buffer, without
  // finding it again by its bookmark.
  void RereadCurrent();
  void CheckOpen(const char* operation, const char* message = "no table was opened.") const;

  // ---- blob values of the current record
  std::shared_ptr<TMemoryStream> InternalCreateBLOBStream(TField& field, TBlobStreamMode mode);
  void LoadBlobValue(TMemoryStream& stream, int32_t slot);
  void CloseBlob(TField& field);
  void DropBlobStreams();
  void WriteBlobValues();

  // ---- restrictions and searching
  bool FilterActive() const;
  // The records the filter expression and the master link let through, or
  // nothing when neither restricts.
  std::optional<TRecordBitSet> RestrictionSet();
  // Fills the visible records in current index order: all of them, or
  // those the restrictions let through.
  void FillVisibleRecords();
  void FillVisibleSorted(const std::vector<int32_t>& records);
  void ParseFilterIfChanged();
  void RebuildFindList();
  // The record Locate and Lookup go to, or -1.
  int32_t PrepareAndLocate(const std::string& keyFields, const TVariant& keyValues,
                           TFilterOptions options);
  // The master expression for the master's current record, or none when
  // the link is not active.
  std::optional<std::string> MasterExpression();
  // Rebuilds when the master's record changed since the last build.
  bool MasterChanged();

  // ---- editing
  void CheckRequiredRecordFields(const char* record);
  void CheckUniqueKeys(char* record, const char* operation, bool primaryToo);
  void AddRecord(const char* record);
  void ModifyRecord(const char* record);
  void DeleteRecord();
  bool HasRestrictions() const;
  int32_t SortedVisiblePosition(const uint8_t* record);

  // The thread inside an operation of this dataset (see TDatasetLock).
  mutable std::atomic<std::thread::id> lockOwner_{};

  // ---- opening state
  std::string sessionName_;
  std::string databaseName_;
  std::string databaseFileName_;
  std::string tableName_;
  std::string password_;
  bool readOnly_ = false;
  bool inMemory_ = false;
  bool cacheDisabled_ = false;
  bool salvage_ = false;
  bool encrypted_ = false;
  bool autoIndexes_ = false;
  uint8_t blobCompression_ = 0;
  int32_t blobBlockSize_ = 512;
  uint16_t databaseUse_ = 0;
  TBrisaDatabase* database_ = nullptr;
  TBrisaDatabaseManager* databaseManager_ = nullptr;
  TBrisaDataManager* dataManager_ = nullptr;

  // ---- cursor state
  bool cursorOpen_ = false;
  std::vector<int32_t> visible_;
  int32_t position_ = -1;
  int32_t changeCount_ = 0;
  int32_t suspendDepth_ = 0;
  bool listBuilt_ = false;
  int32_t pendingAutoInc_ = -1;
  // The autoinc value of the record last fetched at position_, so finding
  // the current record again needs no record read (-1: none).
  int32_t fetchedPosition_ = -1;
  int32_t fetchedAutoInc_ = 0;
  std::string fetchedDamage_;  // RecordDamage
  bool skipResync_ = false;
  bool inserting_ = false;

  // ---- index state
  std::string indexName_;
  std::string indexFieldNames_;
  size_t currentIndex_ = 0;
  TIndexDefs indexDefs_;

  // ---- search state
  std::unique_ptr<TSearchParser> filterParser_;
  std::unique_ptr<TSearchParser> masterParser_;
  std::unique_ptr<TSearchParser> findParser_;
  bool filterParsed_ = false;
  std::vector<int32_t> findList_;
  int32_t findIndex_ = -1;
  bool findListStale_ = false;
  TDataSource* masterSource_ = nullptr;
  std::string masterFields_;
  bool masterActive_ = false;

  // ---- blob cache: one slot per data field of a table with blob fields;
  // blob streams hold weak references, which expire when a slot is dropped.
  std::vector<std::shared_ptr<TMemoryStream>> blobSlots_;
};

// TBrisaBlobStream: a blob field's value in the current record. Reads and
// writes go to the dataset's cached copy of the value; a changed value is
// stored when the record is posted. The stream may be used only while its
// dataset stays on the record; afterwards it raises.
class TBrisaBlobStream : public TStream {
 public:
  TBrisaBlobStream(TField& field, TBlobStreamMode mode);
  ~TBrisaBlobStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override;

 private:
  // The value, or nullptr for a stream that never opened; raises once the
  // dataset has left the record.
  std::shared_ptr<TMemoryStream> Value();

  TBrisaDataset* dataset_ = nullptr;
  TField& field_;
  TBlobStreamMode mode_;
  std::weak_ptr<TMemoryStream> value_;
  bool opened_ = false;
  bool modified_ = false;
};

}  // namespace quillo
