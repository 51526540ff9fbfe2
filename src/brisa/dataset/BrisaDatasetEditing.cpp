// Record editing: posting new and changed records with their blob values,
// deleting records, and keeping the visible records in step without a
// rebuild. Every check runs before anything is stored.

#include <algorithm>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/ScopeGuard.h"
#include "base/StrUtils.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/DataManagerList.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo {

namespace {

// Text in double quotes, with inner double quotes doubled.
std::string QuotedName(const std::string& text) {
  // For example, ab"c becomes "ab""c".
  return DoubleQuoted(ReplaceAll(text, "\"", "\"\""));
}

// Runs EndUpdate after a failure without hiding the failure.
void EndUpdateAfterFailure(TBrisaDataManager& manager) {
  // Errors from EndUpdate(true) are swallowed so the failure that led here is the one that
  // propagates.
  try {
    manager.EndUpdate(true);
  } catch (const std::exception&) {
    // The first failure is the one reported; the log keeps what it holds.
  }
}

}  // namespace

// Each required field whose null bit is set raises a database error naming the field.
void TBrisaDataset::CheckRequiredRecordFields(const char* record) {
  const std::vector<TFieldHeader>& headers = dataManager_->State().fieldHeaders;
  for (size_t i = 0; i < headers.size(); ++i)
    if (headers[i].Required != 0 && IsNullBit(record, static_cast<int32_t>(i)))
      DatabaseError("Field '" + headers[i].Name + "' must have a value");
}

void TBrisaDataset::CheckUniqueKeys(char* record, const char* operation, bool primaryToo) {
  TIndexList& indexes = dataManager_->Indexes();
  // Primary indexes are checked only when primaryToo is set.
  const uint8_t mask = primaryToo ? (ixUnique | ixPrimary) : ixUnique;
  for (size_t i = 0; i < indexes.Count(); ++i) {
    const IndexHeaderType& header = indexes[i].header;
    if ((header.Options & mask) == 0) continue;
    const auto* key = reinterpret_cast<const uint8_t*>(record);
    // Looks up the record's key in index i; a miss means no conflict.
    const int32_t found = SearchIndex(key, i, true, true, header.FieldCount());
    if (found < 0) continue;
    const bool byIdAlone = header.FieldCount() == 1 && header.FieldNumbers[0] == kAutoIncFieldNo;
    // A hit on an id-only primary index during an insert means the candidate identity was taken.
    // The identity moves to one past the last given value, and this index is not searched again.
    if (primaryToo && byIdAlone && State() == dsInsert) {
      // Another dataset took the candidate value meanwhile.
      StoreLE<int32_t>(record + dataManager_->State().geometry.AutoIncOffset(),
                       dataManager_->State().tableHeader.LastAutoIncValue + 1);
      continue;
    }
    const int32_t other = AutoIncAt(reinterpret_cast<const char*>(
        StoredRecord(indexes[i].records[static_cast<size_t>(found)])));
    // A hit on the record itself, as in an edit that keeps its key, is no violation; a hit on any
    // other record with the key is.
    if (other != AutoIncAt(record))
      DatabaseError(std::string("TBrisaDataSet.") + operation + " - key violation.\r\nTable name = " +
                    QuotedName(tableName_) + ".\r\nUnique index name = " +
                    QuotedName(header.Name) + ".");
  }
}

void TBrisaDataset::InternalPost() {
  TDatasetLock lock(*this);
  // The base class runs before any of this dataset's checks.
  TDataSet::InternalPost();
  if (readOnly_) throw Exception("Error in TBrisaDataSet.InternalPost - table is read only.");
  if (!cursorOpen_) throw Exception("Error in TBrisaDataSet.InternalPost - table is not open.");
  const bool inserting = State() == dsInsert;
  if (!inserting && State() != dsEdit)
    throw Exception("Error in TBrisaDataSet.InternalPost - invalid state.");
  char* record = ActiveBuffer();
  if (record == nullptr)
    throw Exception("Error in TBrisaDataSet.InternalPost - 0 pointer to buffer.");
  SyncWithTable();
  if (!inserting) {
    // The edited record is found by its identity: after changes by others
    // its old place may hold another record.
    position_ = PositionOfId(AutoIncAt(record));
    if (position_ < 0)
      throw Exception("Error in TBrisaDataSet.InternalPost - the record was deleted meanwhile.");
  } else {
    // Identities are never reused, not even those of records deleted since
    // the candidate was given.
    const int32_t last = dataManager_->State().tableHeader.LastAutoIncValue;
    // Compared unsigned: with LastAutoIncValue 41, a candidate of 40 or 41 becomes 42, while 42 or
    // more is kept.
    if (static_cast<uint32_t>(AutoIncAt(record)) <= static_cast<uint32_t>(last))
      StoreLE<int32_t>(record + dataManager_->State().geometry.AutoIncOffset(), last + 1);
  }
  // Both checks may throw, and both run before BeginUpdate, so a rejected record leaves the table
  // untouched.
  CheckRequiredRecordFields(record);
  CheckUniqueKeys(record, "InternalPost", true);

  TBrisaDataManager& manager = *dataManager_;
  const bool blobs = manager.HasBlobFields();
  manager.BeginUpdate();
  // On failure, an unchanged record count shows the record was not stored, so the blob slot added
  // for it is removed.
  const int32_t recordsBefore = manager.RecordCount();
  bool blobRecordAdded = false;
  {
    const UndoOnFailure undo([&] {
      // A blob slot made for a record that was not stored goes again.
      if (blobRecordAdded && manager.RecordCount() == recordsBefore) {
        try {
          manager.Blobs().koDeleteBLOBRecord(recordsBefore);
        } catch (const std::exception&) {
          // The table's blob count is repaired when it is next opened.
        }
      }
      EndUpdateAfterFailure(manager);
    });
    if (inserting) {
      if (blobs) {
        // The blob slot and values are written before the record itself is stored.
        manager.Blobs().koAddBLOBRecord();
        blobRecordAdded = true;
        WriteBlobValues();
        DropBlobStreams();
      }
      AddRecord(record);
    } else {
      if (blobs) {
        WriteBlobValues();
        DropBlobStreams();
      }
      ModifyRecord(record);
    }
  }
  // Reached only on success; the failure path runs EndUpdate itself.
  manager.EndUpdate(true);
  inserting_ = false;
  // Taking the change count after this dataset's own change keeps SyncWithTable from rebuilding
  // the list for it.
  changeCount_ = manager.State().tableHeader.ChangeCount;
}

void TBrisaDataset::AddRecord(const char* record) {
  SyncWithTable();
  const auto* image = reinterpret_cast<const uint8_t*>(record);
  // koAddRecord returns the record's place in the current index; the new record becomes the
  // table's last physical record.
  const int32_t at = dataManager_->koAddRecord(image, currentIndex_);
  const int32_t recNo = dataManager_->RecordCount() - 1;
  fetchedPosition_ = -1;
  findListStale_ = true;
  // Clamped into 0..VisibleCount, the range an insert into the list accepts.
  int32_t place = std::min(std::max(at, 0), VisibleCount());
  if (HasRestrictions()) {
    // A record the restrictions hide is stored but not shown.
    if (!RecordPassesRestrictions(image, false)) return;
    place = SortedVisiblePosition(image);
  }
  visible_.insert(visible_.begin() + place, recNo);
  position_ = place;
}

int32_t TBrisaDataset::SortedVisiblePosition(const uint8_t* record) {
  const std::vector<uint8_t> key(record, record + RecordSize());
  const IndexHeaderType& index = dataManager_->Indexes()[currentIndex_].header;
  // After every entry that does not sort after the record.
  int32_t low = 0, high = VisibleCount();
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (CompareRecordKeys(index, dataManager_->State(),
                          StoredRecord(visible_[static_cast<size_t>(middle)]), key.data()) <= 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

void TBrisaDataset::ModifyRecord(const char* record) {
  SyncWithTable();
  // This is the position InternalPost found by identity.
  const int32_t from = position_;
  const int32_t recNo = visible_[static_cast<size_t>(from)];
  // The index position returned by koModifyRecord is capped to the last visible entry.
  const int32_t to = std::min(
      dataManager_->koModifyRecord(reinterpret_cast<const uint8_t*>(record), currentIndex_, recNo),
      VisibleCount() - 1);
  fetchedPosition_ = -1;
  findListStale_ = true;
  if (HasRestrictions()) {
    // With restrictions, the record is taken out and put back at its sorted place if it still
    // passes. If it fails, position_ now points at the entry that followed it.
    visible_.erase(visible_.begin() + from);
    const auto* image = reinterpret_cast<const uint8_t*>(record);
    if (RecordPassesRestrictions(image, false)) {
      position_ = SortedVisiblePosition(image);
      visible_.insert(visible_.begin() + position_, recNo);
    } else if (position_ >= VisibleCount()) {
      // The record left the visible set.
      position_ = VisibleCount() - 1;
    }
    return;
  }
  if (to != from) {
    visible_.erase(visible_.begin() + from);
    // Erasing first and then inserting at to puts the record at index to of the final list,
    // whichever way it moved.
    visible_.insert(visible_.begin() + std::max(to, 0), recNo);
  }
  position_ = std::max(to, 0);
}

void TBrisaDataset::InternalDelete() {
  TDatasetLock lock(*this);
  if (readOnly_) throw Exception("Error in TBrisaDataSet.InternalDelete - table is read only.");
  if (!cursorOpen_) throw Exception("Error in TBrisaDataSet.InternalDelete - table is not open.");
  SyncWithTable();
  if (visible_.empty())
    throw Exception("Error in TBrisaDataSet.InternalDelete - no records in table.");
  // The record is found by the active buffer's identity, not by position_, since others' changes
  // may have moved it.
  const int32_t at = PositionOfId(AutoIncAt(ActiveBuffer()));
  if (at < 0) throw Exception("Error in TBrisaDataSet.InternalDelete - record not found.");
  position_ = at;
  DeleteRecord();
  // Keeps this dataset's own deletion from triggering a rebuild.
  changeCount_ = dataManager_->State().tableHeader.ChangeCount;
}

void TBrisaDataset::DeleteRecord() {
  TBrisaDataManager& manager = *dataManager_;
  const int32_t recNo = visible_[static_cast<size_t>(position_)];
  const int32_t last = manager.RecordCount() - 1;
  // The table's last record moves into the hole and keeps its place here.
  const int32_t moved = recNo != last ? LocateVisible(last, true) : -1;
  manager.BeginUpdate();
  {
    const UndoOnFailure undo([&] { EndUpdateAfterFailure(manager); });
    if (manager.HasBlobFields()) manager.Blobs().koDeleteBLOBRecord(recNo);
    manager.koDeleteRecord(currentIndex_, recNo);
  }
  manager.EndUpdate(true);
  fetchedPosition_ = -1;
  findListStale_ = true;
  // The entry is renamed before the erase, so moved still indexes the list as it was.
  if (moved >= 0) visible_[static_cast<size_t>(moved)] = recNo;
  visible_.erase(visible_.begin() + position_);
  // position_ now points at the following entry, or at the new last one when the deleted entry was
  // last.
  if (visible_.empty())
    position_ = -1;
  else if (position_ >= VisibleCount())
    position_ = VisibleCount() - 1;
}

void TBrisaDataset::InternalCancel() {
  TDatasetLock lock(*this);
  DropBlobStreams();
  // Unposted blob values are dropped along with the insert state.
  inserting_ = false;
}

void TBrisaDataset::SaveTable() {
  // Both checks come before the lock is taken.
  if (!Active()) throw Exception("TBrisaDataset.InternalSaveTable - table is not opened.");
  if (!inMemory_)
    throw Exception("TBrisaDataset.InternalSaveTable - table is not in in-memory mode.");
  TDatasetLock lock(*this);
  dataManager_->SaveInMemoryTable();
}

void TBrisaDataset::InternalDeleteTable() {
  TSessionLockGuard lock(DatasetSession());
  if (Active()) throw Exception("Error in TBrisaDataset.InternalDeleteTable - table is opened.");
  // The database is marked as in delete use for the call, and every exit path clears the mark.
  SetDatabaseUse(kDeleteUse, true);
  {
    const UndoOnFailure undo([&] { SetDatabaseUse(kDeleteUse, false); });
    TBrisaDataManager& manager = DataManagers().GetDataManager(tableName_, *databaseManager_);
    // Any dataset still using the table blocks the deletion.
    if (manager.DatasetCount() > 0)
      throw Exception("TBrisaDataSet.InternalDeleteTable - Table is busy, table " + tableName_);
    // The memory store is used only for an in-memory table with no database file name.
    manager.SetStoreMode(inMemory_ && databaseFileName_.empty() ? tsmMemory : tsmNormal);
    {
      // The data manager is destroyed after the deletion whether it succeeds or not.
      const UndoOnFailure undo([&] { DataManagers().Destroy(manager); });
      manager.DeleteTable();
    }
    DataManagers().Destroy(manager);
  }
  SetDatabaseUse(kDeleteUse, false);
}

}  // namespace quillo
