// The cursor: record buffers, the visible records, fetching, bookmarks,
// record count and number, and finding records by identity.

#include <cstring>
#include <vector>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/ScopeGuard.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/EngineError.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo {

namespace {

// Each record buffer holds the stored record image, then this bookmark area, then the calculated
// fields. The area's first four bytes copy the record's autoinc value, which serves as the
// bookmark, and the byte at offset 4 holds the bookmark flag.
constexpr int32_t kBookmarkSize = 8;

}  // namespace

// ---- record buffers

int32_t TBrisaDataset::RecordSize() const {
  // This is the size of the stored record image alone, without the bookmark area and calculated
  // fields that GetRecordSize adds.
  return dataManager_->State().geometry.RecordSize;
}

int32_t TBrisaDataset::FieldCountOfTable() const {
  return static_cast<int32_t>(dataManager_->State().fieldHeaders.size());
}

const uint8_t* TBrisaDataset::StoredRecord(int32_t recNo) {
  return dataManager_->RecordImage(recNo);
}

// The autoinc value is the record's identity: bookmarks, FindIdInList and PositionOfId all find
// records by it.
int32_t TBrisaDataset::AutoIncAt(const char* record) const {
  return LoadLE<int32_t>(record + dataManager_->State().geometry.AutoIncOffset());
}

// Reads bit field % 8 of byte field / 8 in the null bitmap; a set bit means NULL. For field 10
// that is bit 2 of the bitmap's second byte.
bool TBrisaDataset::IsNullBit(const char* record, int32_t field) const {
  const auto bits =
      static_cast<uint8_t>(record[dataManager_->State().geometry.NullBitmapOffset() + field / 8]);
  return (bits >> (field % 8)) & 1;
}

void TBrisaDataset::SetNullBit(char* record, int32_t field, bool isNull) const {
  auto& bits = reinterpret_cast<uint8_t&>(
      record[dataManager_->State().geometry.NullBitmapOffset() + field / 8]);
  const auto mask = static_cast<uint8_t>(1u << (field % 8));
  bits = static_cast<uint8_t>(isNull ? bits | mask : bits & ~mask);
}

void TBrisaDataset::CheckOpen(const char* operation, const char* message) const {
  if (!cursorOpen_)
    throw Exception(std::string("Error in TBrisaDataSet.") + operation + " - " + message);
}

// The trailing () zero-fills the buffer, and the nothrow new yields nullptr instead of throwing,
// which is turned into this dataset's own exception.
char* TBrisaDataset::AllocRecordBuffer() {
  char* buffer = new (std::nothrow) char[static_cast<size_t>(GetRecordSize())]();
  if (buffer == nullptr)
    throw Exception("Error in TBrisaDataSet.AllocRecordBuffer - AllocMem returns 0 pointer.");
  return buffer;
}

void TBrisaDataset::FreeRecordBuffer(char*& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

int TBrisaDataset::GetRecordSize() {
  CheckOpen("GetRecordCount");
  // For example, a 100-byte record with 12 bytes of calculated fields gives a 120-byte buffer.
  return RecordSize() + kBookmarkSize + CalcFieldsSize();
}

void TBrisaDataset::InternalInitRecord(char* buffer) {
  // With the cursor closed, only the first four bytes are set.
  if (!cursorOpen_) {
    StoreLE<int32_t>(buffer, 1);
    return;
  }
  const TRecordGeometry& geometry = dataManager_->State().geometry;
  // Clears the stored image only; the bookmark area is filled by GetRecord and the calculated
  // fields by ClearCalcFields.
  std::memset(buffer, 0, static_cast<size_t>(geometry.RecordSize));
  // Every field starts NULL until SetFieldData clears its bit.
  std::memset(buffer + geometry.NullBitmapOffset(), 0xFF,
              static_cast<size_t>(geometry.NullBitmapSize));
  // The candidate identity is one past the table's last given value; InternalPost and
  // CheckUniqueKeys move it on if another dataset took it first.
  StoreLE<int32_t>(buffer + geometry.AutoIncOffset(),
                   dataManager_->State().tableHeader.LastAutoIncValue + 1);
}

void TBrisaDataset::ClearCalcFields(char* buffer) {
  // Calculated fields start right after the 8-byte bookmark area.
  if (cursorOpen_)
    std::memset(buffer + RecordSize() + kBookmarkSize, 0, static_cast<size_t>(CalcFieldsSize()));
}

// ---- the visible records

void TBrisaDataset::RefreshVisibleRecords() {
  // While refreshes are suspended the list is left as it is; ResumeRefresh rebuilds it once the
  // depth returns to zero.
  if (!cursorOpen_ || suspendDepth_ > 0) return;
  TDatasetLock lock(*this);
  // The physical record under the cursor is remembered so the cursor can return to it in the
  // rebuilt list.
  const int32_t remembered =
      position_ >= 0 && position_ < VisibleCount() ? visible_[static_cast<size_t>(position_)] : -1;
  visible_.clear();
  // Invalidating the fetched position stops PositionOfId from trusting its cached identity, which
  // belonged to the old list.
  fetchedPosition_ = -1;
  listBuilt_ = true;
  findListStale_ = true;
  MasterChanged();
  TIndexList& indexes = dataManager_->Indexes();
  indexes.BuildIndex(currentIndex_, static_cast<bool>(OnBuildIndexesProgress));
  FillVisibleRecords();
  // Storing the table's change count lets SyncWithTable skip rebuilds until another change is
  // made.
  changeCount_ = dataManager_->State().tableHeader.ChangeCount;
  position_ = -1;
  // The bound check drops a remembered number beyond the table's record count, as after deletions;
  // in that case the cursor stays before the first entry.
  if (remembered >= 0 && remembered < dataManager_->RecordCount())
    position_ = LocateVisible(remembered, false);
}

void TBrisaDataset::CheckTableChanged() {
  TDatasetLock lock(*this);
  SyncWithTable();
}

void TBrisaDataset::SyncWithTable() {
  if (!cursorOpen_) return;
  // Rebuilds when the list was never built, when the table's change count moved, or when
  // MasterChanged reports a change. MasterChanged is only called when the first two tests pass.
  if (!listBuilt_ || dataManager_->State().tableHeader.ChangeCount != changeCount_ ||
      MasterChanged())
    RefreshVisibleRecords();
}

void TBrisaDataset::ResumeRefresh(bool reset) {
  const bool wasSuspended = suspendDepth_ > 0;
  // Suspensions nest: each call undoes one, reset undoes all, and the depth never drops below
  // zero. Going from 2 to 1 refreshes nothing, going from 1 to 0 refreshes once, and at 0 nothing
  // happens.
  suspendDepth_ = reset ? 0 : std::max(0, suspendDepth_ - 1);
  if (wasSuspended && suspendDepth_ == 0) RefreshVisibleRecords();
}

// Returns the index of physical record recNo in the visible list, or -1. endedAt receives the
// place where the binary search stopped, for error messages.
int32_t TBrisaDataset::LocateVisible(int32_t recNo, bool wholeList, int32_t* endedAt) {
  const int32_t count = VisibleCount();
  if (endedAt != nullptr) *endedAt = 0;
  if (count == 0) return -1;
  // Shortcut for the record under the cursor.
  if (position_ >= 0 && position_ < count && visible_[static_cast<size_t>(position_)] == recNo)
    return position_;
  // Binary search in the current index's key order, comparing each visible entry with recNo's key.
  TEntryOrder order(dataManager_->Indexes(), currentIndex_, recNo);
  const auto compareAt = [&](int32_t at) { return order.Compare(visible_[static_cast<size_t>(at)]); };
  int32_t low = 0, high = count - 1, at = 0;
  while (low <= high) {
    at = low + (high - low) / 2;
    const int order = compareAt(at);
    if (order == 0) break;
    if (order < 0)
      high = at - 1;
    else
      low = at + 1;
  }
  // When no equal key is found, the search ends at the insertion point, clamped to the last entry.
  if (low > high) at = std::min(low, count - 1);
  if (endedAt != nullptr) *endedAt = at;
  if (visible_[static_cast<size_t>(at)] == recNo) return at;
  // Among equal keys the list keeps no particular order: look outwards.
  bool below = true, above = true;
  // Each round steps one further on each side: from at = 2 in a list of 5, round 1 checks 1 and 3,
  // round 2 checks 0 and 4, and round 3 runs off both ends and stops. Without wholeList, a side
  // stops at its first unequal key; with it the whole list is scanned, so recNo is found even when
  // its key no longer matches its place.
  for (int32_t step = 1; below || above; ++step) {
    if (below) {
      const int32_t k = at - step;
      below = k >= 0 && (wholeList || compareAt(k) == 0);
      if (below && visible_[static_cast<size_t>(k)] == recNo) return k;
    }
    if (above) {
      const int32_t k = at + step;
      above = k < count && (wholeList || compareAt(k) == 0);
      if (above && visible_[static_cast<size_t>(k)] == recNo) return k;
    }
  }
  return -1;
}

int32_t TBrisaDataset::FindVisiblePosition(int32_t recNo) {
  TDatasetLock lock(*this);
  SyncWithTable();
  // Numbers outside the table's records are rejected before any key is read for them.
  if (recNo < 0 || recNo >= dataManager_->RecordCount()) return -1;
  return LocateVisible(recNo, false);
}

void TBrisaDataset::SetPositionByRecNo(int32_t recNo) {
  TDatasetLock lock(*this);
  SyncWithTable();
  int32_t endedAt = 0;
  // The whole list is searched so a record is found even out of key order; not finding it is an
  // error.
  const int32_t found = recNo >= 0 && recNo < dataManager_->RecordCount()
                            ? LocateVisible(recNo, true, &endedAt)
                            : -1;
  if (found < 0)
    throw Exception(
        "TBrisaDataSet.SetTablePositionByPhysRecNo - record not found, physRecNo = " +
        std::to_string(recNo) + ", result = " + std::to_string(endedAt) +
        ", recCount = " + std::to_string(VisibleCount()));
  position_ = found;
}

template <class RecordList>
int32_t TBrisaDataset::FindIdInList(const RecordList& list, int32_t autoInc) {
  const auto wanted = static_cast<uint32_t>(autoInc);
  int32_t low = 0, high = static_cast<int32_t>(list.size()) - 1;
  while (low <= high) {
    const int32_t at = low + (high - low) / 2;
    // Ids are compared unsigned, so a negative value sorts after all positive ones.
    const auto id = static_cast<uint32_t>(
        AutoIncAt(reinterpret_cast<const char*>(StoredRecord(list[static_cast<size_t>(at)]))));
    if (id == wanted) return at;
    if (id < wanted)
      low = at + 1;
    else
      high = at - 1;
  }
  return -1;
}

int32_t TBrisaDataset::FindRecordById(int32_t autoInc, bool throughIndex, bool indexPosition) {
  TDatasetLock lock(*this);
  return PositionOfId(autoInc, throughIndex, indexPosition);
}

int32_t TBrisaDataset::PositionOfId(int32_t autoInc, bool throughIndex, bool indexPosition) {
  // While inserting or editing, the list is not rebuilt under the record being changed.
  if (State() != dsInsert && State() != dsEdit) SyncWithTable();
  // A suspended list may be stale, so a lookup in it is refused.
  if (suspendDepth_ > 0) throw BTblException(kErrVisibleRecordsList, Name());
  const int32_t count = VisibleCount();
  // The current record is the one asked for most of the time.
  if (!indexPosition && position_ >= 0 && position_ < count) {
    // Checks the identity cached by GetRecord first, which needs no read of the stored record,
    // then the stored record itself.
    if (fetchedPosition_ == position_ && fetchedAutoInc_ == autoInc) return position_;
    if (AutoIncAt(reinterpret_cast<const char*>(
            StoredRecord(visible_[static_cast<size_t>(position_)]))) == autoInc)
      return position_;
  }
  TIndexList& indexes = dataManager_->Indexes();
  const IndexHeaderType& current = indexes[currentIndex_].header;
  const bool orderedById = !current.FieldNumbers.empty() && current.FieldNumbers[0] == kAutoIncFieldNo;
  // When the current index starts with the autoinc field, the visible list is already in id order
  // and is searched directly.
  if (orderedById && !throughIndex && !indexPosition) return FindIdInList(visible_, autoInc);
  // Otherwise index 0 is built and searched in the id order FindIdInList needs. With
  // indexPosition, the position in index 0 is returned, not the position in the visible list.
  indexes.BuildIndex(0, static_cast<bool>(OnBuildIndexesProgress));
  const int32_t at = FindIdInList(indexes[0].records, autoInc);
  if (at < 0 || indexPosition) return at;
  // Translates the physical record number found into its visible position.
  return LocateVisible(indexes[0].records[static_cast<size_t>(at)], false);
}

// ---- fetching

TGetResult TBrisaDataset::GetRecord(char* buffer, TGetMode mode, bool doCheck) {
  TDatasetLock lock(*this);
  CheckOpen("GetRecord");
  SyncWithTable();
  // An empty list returns EOF for every mode, including gmPrior.
  if (visible_.empty()) return TGetResult::grEOF;
  // A pending identity from InternalGotoBookmark takes precedence over the active buffer's and is
  // consumed either way.
  const int32_t pending = std::exchange(pendingAutoInc_, -1);
  // Relocates the cursor by identity, since others' changes may have moved the record.
  // RereadCurrent and salvage reads keep position_ as it stands.
  if (!skipResync_ && !salvage_ && HasCurrentRecord()) {
    const int32_t id = pending >= 0 ? pending : AutoIncAt(ActiveBuffer());
    if (static_cast<uint32_t>(id) <=
        static_cast<uint32_t>(dataManager_->State().tableHeader.LastAutoIncValue)) {
      const int32_t found = PositionOfId(id);
      // A record that is no longer visible leaves the position unchanged.
      if (found != -1) position_ = found;
    } else {
      // An id beyond the last given one is treated as an unposted insert's candidate. With
      // LastAutoIncValue 41 and candidate 42, the cursor goes past the end, so gmPrior lands on
      // the last record and gmNext returns EOF.
      position_ = VisibleCount();
    }
  }
  DropBlobStreams();
  const int32_t count = VisibleCount();
  TGetResult result = TGetResult::grOK;
  while (true) {
    switch (mode) {
      case TGetMode::gmNext:
        // gmNext at the last entry reports EOF and leaves position_; gmPrior at the first reports
        // BOF and moves before the first entry.
        if (position_ < count - 1)
          ++position_;
        else
          result = TGetResult::grEOF;
        break;
      case TGetMode::gmPrior:
        if (position_ > 0) {
          --position_;
        } else {
          result = TGetResult::grBOF;
          position_ = -1;
        }
        break;
      case TGetMode::gmCurrent:
        if (position_ < 0 || position_ >= count) result = TGetResult::grError;
        break;
    }
    if (result != TGetResult::grOK) break;
    const int32_t size = RecordSize();
    const int32_t recNo = visible_[static_cast<size_t>(position_)];
    fetchedDamage_.clear();
    const uint8_t* stored =
        salvage_ ? dataManager_->RecordImage(recNo, fetchedDamage_) : StoredRecord(recNo);
    std::memcpy(buffer, stored, static_cast<size_t>(size));
    // Builds the bookmark area: the autoinc copy, then four zero bytes, which also clear the
    // bookmark flag.
    std::memcpy(buffer + size, buffer + dataManager_->State().geometry.AutoIncOffset(), 4);
    std::memset(buffer + size + 4, 0, 4);
    // Cached for PositionOfId's shortcut.
    fetchedPosition_ = position_;
    fetchedAutoInc_ = AutoIncAt(buffer);
    GetCalcFields(buffer);
    // A record the filter rejects makes gmNext and gmPrior go on to the next one in the same
    // direction. For gmCurrent it is an error, and the loop ends.
    if (FilterRecord(buffer)) break;
    if (mode == TGetMode::gmCurrent) result = TGetResult::grError;
  }
  if (result == TGetResult::grError && doCheck) throw Exception("TBrisaDataSet.GetRecord - No records");
  return result;
}

void TBrisaDataset::RereadCurrent() {
  // With skipResync_ set, GetRecord keeps position_ instead of relocating by the active buffer's
  // identity; the flag is cleared whether Resync throws or not.
  skipResync_ = true;
  {
    const UndoOnFailure undo([&] { skipResync_ = false; });
    Resync(false);
  }
  skipResync_ = false;
}

void TBrisaDataset::InternalFirst() {
  // Placed before the first entry, so the next gmNext fetch lands on entry 0.
  position_ = -1;
}

void TBrisaDataset::InternalLast() {
  TDatasetLock lock(*this);
  SyncWithTable();
  // Placed past the last entry, so the next gmPrior fetch lands on the last one.
  position_ = VisibleCount();
}

void TBrisaDataset::InternalRefresh() {
  TDatasetLock lock(*this);
  if (cursorOpen_ && Active()) RefreshVisibleRecords();
}

// ---- bookmarks

void TBrisaDataset::GetBookmarkData(char* buffer, char* data) {
  if (data == nullptr) throw Exception("Error in TBrisaDataSet.GetBookmarkData - 0 pointer Data");
  if (buffer == nullptr) throw Exception("Error in TBrisaDataSet.GetBookmarkData - 0 pointer Buffer");
  // Bookmark data is the four-byte autoinc copy in the bookmark area.
  std::memcpy(data, buffer + RecordSize(), 4);
}

void TBrisaDataset::SetBookmarkData(char* buffer, const char* data) {
  if (buffer == nullptr)
    throw Exception("Error in TBrisaDataSet.SetBookmarkData - 0 pointer to Buffer.");
  // A null data pointer leaves the buffer's bookmark as it is.
  if (data != nullptr) std::memcpy(buffer + RecordSize(), data, 4);
}

TBookmarkFlag TBrisaDataset::GetBookmarkFlag(char* buffer) {
  if (buffer == nullptr) throw Exception("Error in TBrisaDataSet.GetBookmarkFlag - 0 pointer Buffer");
  // The flag byte follows the four bookmark bytes.
  return static_cast<TBookmarkFlag>(buffer[RecordSize() + 4]);
}

void TBrisaDataset::SetBookmarkFlag(char* buffer, TBookmarkFlag flag) {
  if (buffer == nullptr) throw Exception("Error in TBrisaDataSet.SetBookmarkFlag - 0 pointer Buffer");
  buffer[RecordSize() + 4] = static_cast<char>(flag);
}

void TBrisaDataset::InternalSetToRecord(char* buffer) {
  // The buffer's own bookmark area serves as the bookmark.
  InternalGotoBookmark(buffer + RecordSize());
}

void TBrisaDataset::InternalGotoBookmark(const char* bookmark) {
  TDatasetLock lock(*this);
  SyncWithTable();
  if (bookmark == nullptr)
    throw Exception("Error in TBrisaDataSet.InternalGoToBookmark - 0 pointer Bookmark");
  // An empty dataset has nowhere to go.
  if (Bof() && Eof()) return;
  const int32_t autoInc = LoadLE<int32_t>(bookmark);
  // Read by the next GetRecord, which then relocates by this identity rather than the active
  // buffer's.
  pendingAutoInc_ = autoInc;
  int32_t found = PositionOfId(autoInc);
  // Clamped so that a missing record leaves the cursor before the first entry and an out-of-range
  // one puts it on the last.
  if (found < 0) found = -1;
  if (found >= VisibleCount()) found = VisibleCount() - 1;
  // Blob streams belong to the record being left; during an insert they hold the new values and
  // stay.
  if (found != position_ && !inserting_) DropBlobStreams();
  position_ = found;
}

bool TBrisaDataset::BookmarkValid(const TBookmark& bookmark) {
  TDatasetLock lock(*this);
  if (!cursorOpen_ || bookmark.size() < 4) return false;
  SyncWithTable();
  const int32_t found = PositionOfId(LoadLE<int32_t>(bookmark.data()));
  return found >= 0 && found < VisibleCount();
}

int TBrisaDataset::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  const bool missing1 = bookmark1.size() < 4, missing2 = bookmark2.size() < 4;
  // A bookmark shorter than four bytes sorts after any full one, and two short ones are equal.
  if (missing1 || missing2) return missing1 == missing2 ? 0 : missing1 ? 1 : -1;
  const int32_t id1 = LoadLE<int32_t>(bookmark1.data()), id2 = LoadLE<int32_t>(bookmark2.data());
  // Equal ids compare equal without taking the lock or looking up positions.
  if (id1 == id2) return 0;
  TDatasetLock lock(*this);
  CheckOpen("CompareBookmarks");
  // Positions are found through index 0 and compared as visible positions; a record not found gets
  // -1 and sorts first.
  const int32_t p1 = PositionOfId(id1, true), p2 = PositionOfId(id2, true);
  return p1 == p2 ? 0 : p1 > p2 ? 1 : -1;
}

// ---- record count and number

int TBrisaDataset::GetRecordCount() {
  TDatasetLock lock(*this);
  CheckOpen("GetRecordCount");
  SyncWithTable();
  // Counts visible entries, not table records.
  return VisibleCount();
}

int TBrisaDataset::GetRecNo() {
  TDatasetLock lock(*this);
  CheckOpen("GetRecNo");
  SyncWithTable();
  // Record numbers are 1-based: 0 means the list is empty, and 1 is returned when there is no
  // active buffer.
  if (visible_.empty()) return 0;
  const char* buffer = ActiveRecordBuffer();
  if (buffer == nullptr) return 1;
  const int32_t before = position_;
  // Relocating by identity also moves position_ to the record.
  const int32_t found = PositionOfId(AutoIncAt(buffer));
  int result = 0;
  if (found >= 0) {
    position_ = found;
    result = found + 1;
  } else if (inserting_) {
    // An unposted insert reports one past the table's record count.
    result = dataManager_->RecordCount() + 1;
  }
  // Values being edited stay; a move to another record lets them go.
  if (position_ != before && !inserting_ && State() != dsEdit) DropBlobStreams();
  return result;
}

void TBrisaDataset::SetRecNo(int recNo) {
  TDatasetLock lock(*this);
  CheckOpen("SetRecNo");
  // Out-of-range numbers and the current number are ignored. The GetRecNo call also repositions
  // the cursor by identity.
  if (!Active() || visible_.empty() || recNo < 1 || recNo > VisibleCount() || recNo == GetRecNo())
    return;
  CheckBrowseMode();
  Notify(BeforeScroll);
  position_ = recNo - 1;
  // The target is checked against OnFilterRecord. If it fails, the cursor walks recNo - 1 steps
  // from the first record; with recNo 3 it lands on the third record that passes.
  if (Filtered() && OnFilterRecord) {
    std::vector<char> record(static_cast<size_t>(GetRecordSize()));
    std::memcpy(record.data(), StoredRecord(visible_[static_cast<size_t>(position_)]),
                static_cast<size_t>(RecordSize()));
    if (!FilterRecord(record.data())) {
      DisableControls();
      {
        // Controls are enabled again whether the walk throws or not.
        const UndoOnFailure undo([&] { EnableControls(); });
        First();
        MoveBy(recNo - 1);
      }
      EnableControls();
    }
  }
  Resync(true);
  Notify(AfterScroll);
}

}  // namespace quillo
