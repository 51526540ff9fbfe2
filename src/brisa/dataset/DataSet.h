#pragma once
// TDataSet: the dataset base. It owns the dataset's state, the current
// record's buffer, Bof/Eof, the field objects and the navigation and editing
// verbs with their events, and asks the concrete dataset for records through
// the protected virtual operations below.
//
// Buffers: the base keeps one current record buffer (ActiveBuffer) and two
// scratch buffers of GetRecordSize() bytes, all from AllocRecordBuffer. A
// fetch goes into a scratch buffer, which becomes the current one only when
// the fetch succeeds, so a failed Next leaves the current record in place.
// There is no ring of buffers: the concrete dataset keeps its cursor on the
// current record, finding it again from the bookmark in ActiveBuffer at
// every fetch while HasCurrentRecord(). HasCurrentRecord() is false while
// First, Last and an exact Resync read, since the cursor was placed on
// purpose then.
//
// A concrete dataset calls Close() in its own destructor (the base cannot
// reach the concrete operations once that is gone).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Component.h"
#include "base/Stream.h"
#include "brisa/dataset/DbTypes.h"
#include "brisa/dataset/Field.h"
#include "brisa/dataset/FieldDefs.h"
#include "brisa/dataset/Variant.h"

namespace quillo {

class TDataSet : public TComponent {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
  using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

  // Base errors start with the component name and ": " when it is set.
  explicit TDataSet(TComponent* owner = nullptr);
  ~TDataSet() override;

  // Lifecycle.
  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // Navigation. First on an empty dataset leaves Bof and Eof both true; Next
  // on the last record sets Eof and keeps that record current.
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Returns the number of records moved (negative backwards).
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return !hasRecord_ && state_ != dsInsert; }
  int RecNo();
  virtual void SetRecNo(int recNo);
  int RecordCount();
  // Re-reads the current record from the concrete dataset.
  void Refresh();
  // Posts a changed record, cancels an unchanged one, leaves set-key mode.
  void CheckBrowseMode();
  void DisableControls() { ++disableCount_; }
  void EnableControls() {
    if (disableCount_ > 0) --disableCount_;
  }
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Bookmarks: the concrete dataset's bytes for the current record.
  TBookmark GetBookmark();
  // An empty bookmark does nothing; one of the wrong size raises.
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  virtual bool BookmarkValid(const TBookmark& bookmark);
  // -1, 0 or 1; a missing (empty) bookmark sorts after a given one. The
  // default orders given bookmarks by their bytes; datasets order them by position.
  virtual int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2);

  // Editing.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }
  bool CanModify() { return GetCanModify(); }

  // Fields.
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const { return *fields_.at(static_cast<size_t>(index)); }
  // "Field 'X' not found" (after the component name) for a missing name.
  TField& FieldByName(std::string_view name) const;
  TField* FindField(std::string_view name) const;
  // Adds a persistent field (a calculated or lookup field, or a data field
  // chosen in advance); only while closed. Returns the field.
  TField& AddField(std::unique_ptr<TField> field, std::string name,
                   TFieldKind kind = TFieldKind::fkData);
  // Bytes of the calculated-fields area of a record buffer.
  int CalcFieldsSize() const { return calcFieldsSize_; }
  bool AutoCalcFields = true;

  // Blob values as streams; the caller owns the stream.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode);

  // Search. The defaults walk the records from the first and compare field
  // values (text by text, with the options; numbers, dates and Booleans by
  // value; a null key matches a NULL field). Key fields are separated by ";";
  // several keys are given as an array variant.
  virtual bool Locate(const std::string& keyFields, const TVariant& keyValues,
                      TLocateOptions options);
  // The result field's value (an array for several fields) of the first
  // matching record, or null; the current record does not move.
  virtual TVariant Lookup(const std::string& keyFields, const TVariant& keyValues,
                          const std::string& resultFields);
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  bool Found() const { return found_; }

  // Filtering: OnFilterRecord decides while Filtered is set; Filter is a
  // textual condition that the concrete dataset understands.
  const std::string& Filter() const { return filterText_; }
  virtual void SetFilterText(const std::string& text);
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool filtered);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  virtual void SetFilterOptions(TFilterOptions options);

  // Events.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
  TDataSetNotifyEvent OnCalcFields;
  TFilterRecordEvent OnFilterRecord;

  // What a dataset cannot handle itself goes to the application's handler
  // (set once for the process); without one the exception is raised again.
  using TExceptionHandler = std::function<void(std::exception_ptr)>;
  static void SetApplicationExceptionHandler(TExceptionHandler handler);
  // Hands the exception being handled to the application's handler.
  virtual void InternalHandleException();

  // Called by fields.
  virtual bool GetFieldData(const TField& field, void* buffer) = 0;
  virtual void SetFieldData(TField& field, const void* buffer) = 0;
  // Wide strings: the record encoding (DataSize bytes, UTF-16 ended by a
  // zero unit) to text and back. A value longer than the field is cut to
  // DataSize / 2 - 1 units; an empty value writes a single zero unit.
  virtual std::u16string DataConvert(const TField& field, const void* native);
  virtual void DataConvert(const TField& field, std::u16string_view value, void* native);

 protected:
  // Record buffers.
  virtual char* AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(char*& buffer) = 0;
  // Bytes of a record buffer (the base copies whole buffers with it).
  virtual int GetRecordSize() = 0;
  virtual void InternalInitRecord(char* buffer) = 0;
  virtual TGetResult GetRecord(char* buffer, TGetMode mode, bool doCheck) = 0;

  // Cursor.
  // Opens the cursor; calls InternalInitFieldDefs and then OpenFields().
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalSetToRecord(char* buffer) = 0;
  virtual void InternalGotoBookmark(const char* bookmark) = 0;
  virtual void InternalRefresh() {}
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }

  // Bookmarks inside record buffers.
  virtual void GetBookmarkData(char* buffer, char* data) = 0;
  virtual void SetBookmarkData(char* buffer, const char* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(char* buffer) = 0;
  virtual void SetBookmarkFlag(char* buffer, TBookmarkFlag flag) = 0;
  int BookmarkSize = 0;  // set by InternalOpen

  // Editing.
  virtual bool GetCanModify() { return true; }
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  // The base's part runs the required-field check; concrete datasets call
  // it before they store anything.
  virtual void InternalPost() { CheckRequiredFields(); }
  virtual void InternalDelete() = 0;
  // Gives a new record its first values, before OnNewRecord runs.
  virtual void InitNewRecord() {}

  virtual void ClearCalcFields(char* /*buffer*/) {}
  virtual bool GetIsIndexField(const TField& /*field*/) { return false; }
  // The default finds nothing; datasets with find expressions override it.
  virtual bool FindRecord(bool restart, bool goForward);

  // For the concrete dataset.
  char* ActiveBuffer() const { return activeBuffer_; }
  bool HasCurrentRecord() const { return hasRecord_; }
  // The buffer fields read and write in the current state: the current
  // record while browsing (none when empty), editing or inserting; the
  // buffer being calculated or filtered in those states.
  virtual char* ActiveRecordBuffer();
  // Fills the calculated and lookup fields of a freshly read record.
  void GetCalcFields(char* buffer);
  // Asks OnFilterRecord (when Filtered and set) whether to show the record.
  bool FilterRecord(char* buffer);
  // Runs read while the fields read from buffer instead of the current
  // record (as while filtering); the current record does not move.
  void ReadFromBuffer(char* buffer, const std::function<void()>& read);
  // Tells the base that a field's value changed (marks the record modified,
  // runs OnChange, recalculates).
  void FieldChanged(TField& field);
  // "Field 'X' must have a value" for a required data field that is NULL.
  void CheckRequiredFields();
  // Creates the default fields (when no persistent data fields exist) and
  // binds every field to its definition and calculated-area offset.
  void OpenFields();
  // Reads the current record again from the cursor; exact: it must be there.
  void Resync(bool exact);
  void SetState(TDataSetState state) { state_ = state; }
  void Notify(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }
  void SetFound(bool found) { found_ = found; }
  [[noreturn]] void DatabaseError(const std::string& message) const;

  bool filtered_ = false;
  std::string filterText_;
  TFilterOptions filterOptions_ = 0;

 private:
  // Switches to a passing state (calculating, filtering) on one buffer.
  class TempState {
   public:
    TempState(TDataSet& dataSet, TDataSetState state, char* buffer)
        : dataSet_(dataSet), state_(dataSet.state_), buffer_(dataSet.stateBuffer_) {
      dataSet.state_ = state;
      dataSet.stateBuffer_ = buffer;
    }
    ~TempState() {
      dataSet_.state_ = state_;
      dataSet_.stateBuffer_ = buffer_;
    }
    TempState(const TempState&) = delete;
    TempState& operator=(const TempState&) = delete;

   private:
    TDataSet& dataSet_;
    TDataSetState state_;
    char* buffer_;
  };

  void CheckActive() const;
  void CheckCanModify();
  void AllocateBuffers();
  void FreeBuffers();
  void DestroyDefaultFields();
  // Fetches into a scratch buffer; on success it becomes the current record.
  TGetResult Fetch(TGetMode mode);
  void StartInsert(TBookmarkFlag flag);
  void CalculateLookupFields();
  // Walks from the first record to one matching the keys. Found: that
  // record is current and the previous one waits in savedBuffer_ for
  // RestoreAfterScan; not found (or an error): nothing has moved.
  bool ScanForKeys(const std::string& keyFields, const TVariant& keyValues, TLocateOptions options);
  void RestoreAfterScan(bool hadRecord);

  TDataSetState state_ = dsInactive;
  TFieldDefs fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  int calcFieldsSize_ = 0;
  char* activeBuffer_ = nullptr;
  char* scratchBuffer_ = nullptr;
  char* savedBuffer_ = nullptr;  // the record to go back to when an insert is cancelled
  char* stateBuffer_ = nullptr;  // the buffer being calculated or filtered
  bool hasRecord_ = false;
  bool hadRecord_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool found_ = false;
  int disableCount_ = 0;
};

}  // namespace quillo
