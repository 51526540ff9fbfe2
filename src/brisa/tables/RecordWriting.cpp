// Adding, changing and deleting records, and writing what changed.

#include <cstring>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/ScopeGuard.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/KeyOrder.h"
#include "brisa/tables/RecordCrypt.h"

namespace quillo {
namespace {

// Tables up to this size skip the upkeep of other indexes in bursts.
constexpr int32_t kSmallTableLimit = 10;
constexpr uint32_t kBurstWindowMs = 1000;
constexpr int32_t kBurstLimit = 100;

}  // namespace

// Small tables count changes that follow the previous one within kBurstWindowMs; once a burst
// passes kBurstLimit changes, the result is false and callers mark indexes other than the current
// one unbuilt. Example: the 101st change, each under a second apart, returns false, and a longer
// pause starts the count again at 1. Unsigned subtraction keeps the gap right when the tick
// counter wraps.
bool TBrisaDataManager::IndexUpdateDue() {
  if (tableHeader.RecordCount > kSmallTableLimit) return true;
  const uint32_t now = TickCount();
  const bool inBurst = burstChanges_ > 0 && now - lastChangeTick_ < kBurstWindowMs;
  lastChangeTick_ = now;
  burstChanges_ = inBurst ? burstChanges_ + 1 : 1;
  return burstChanges_ <= kBurstLimit;
}

void TBrisaDataManager::BuildIndexesBeforeChange() {
  // Only tables above kSmallTableLimit rebuild all indexes here; both sizes load keys before the
  // change.
  if (tableHeader.RecordCount > kSmallTableLimit) indexes_.BuildAllIndexes();
  indexes_.LoadKeys();
}

void TBrisaDataManager::LogImage(int32_t recNo, const uint8_t* image) {
  // A copy, so encoding, which also writes the CRC, leaves the cached plain image untouched.
  std::vector<uint8_t> stored(image, image + RecordSize());
  // The log and the file hold enciphered images; the cache keeps plain ones.
  if (Encrypted()) ChangeBufferEncryption(*this, stored.data(), TCryptDirection::Encode);
  log_->LogRecordImage(recNo, std::move(stored));
}

int32_t TBrisaDataManager::koAddRecord(const uint8_t* image, size_t cur) {
  Guard guard(lock_);
  BuildIndexesBeforeChange();
  const int32_t autoInc = LoadLE<int32_t>(image + geometry.AutoIncOffset());
  // LastAutoIncValue only rises; an image with a lower autoinc leaves it alone.
  if (autoInc >= tableHeader.LastAutoIncValue) tableHeader.LastAutoIncValue = autoInc;
  ++tableHeader.ChangeCount;
  const int32_t recNo = tableHeader.RecordCount;
  records_->AppendSlot(image);
  ++tableHeader.RecordCount;
  indexes_.RecordAdded(image);

  const bool due = IndexUpdateDue();
  int32_t position = 0;
  for (size_t i = 0; i < indexes_.Count(); ++i) {
    TTableIndex& index = indexes_[i];
    // Built indexes that are current, or all of them when due, get the new entry at its sorted
    // place, and the rest are marked unbuilt. The return is the entry's place in index cur, or 0
    // when that index was not built.
    if ((i == cur || due) && index.Built) {
      const int32_t at = indexes_.InsertPosition(i, image);
      index.records.insert(static_cast<size_t>(at), recNo);
      if (i == cur) position = at;
    } else {
      index.Built = false;
    }
  }
  LogImage(recNo, image);
  FlushIfDue();
  return position;
}

int32_t TBrisaDataManager::koModifyRecord(const uint8_t* image, size_t cur, int32_t recNo) {
  Guard guard(lock_);
  if (recNo < 0 || recNo >= tableHeader.RecordCount)
    throw Exception("TBrisaDataManager.koModifyRecord - invalid record Number, recNo = " +
                    std::to_string(recNo));
  BuildIndexesBeforeChange();
  const int32_t autoInc = LoadLE<int32_t>(image + geometry.AutoIncOffset());
  if (autoInc >= tableHeader.LastAutoIncValue) tableHeader.LastAutoIncValue = autoInc;
  ++tableHeader.ChangeCount;

  // The page holding recNo stays locked, so GetPageToUse cannot evict it while its record is read
  // and overwritten.
  records_->LockRecordPage(recNo);
  int32_t position = 0;
  {
    // On failure the guard forgets index state and unlocks the page, since the unlock after this
    // block is then skipped.
    const UndoOnFailure undo([&] {
      indexes_.Forget();
      records_->UnlockRecordPage(recNo);
    });
    // The old image, taken before the cached record is overwritten, supplies the old keys.
    const std::vector<uint8_t> old(records_->GetRecord(recNo),
                                   records_->GetRecord(recNo) + RecordSize());
    const bool due = IndexUpdateDue();
    for (size_t i = 0; i < indexes_.Count(); ++i) {
      TTableIndex& index = indexes_[i];
      if (!((i == cur || due) && index.Built)) {
        index.Built = false;
        continue;
      }
      int32_t at = indexes_.FindInIndex(i, recNo);
      if (CompareRecordKeys(index.header, *this, old.data(), image) != 0 && at >= 0) {
        const int32_t to = indexes_.InsertPosition(i, image);
        // A new place equal to the entry's own or just after it leaves the order unchanged.
        // Example: at 2 and to 5 remove the entry at 2 and put it back at 4.
        if (to != at && to != at + 1) {
          index.records.erase(static_cast<size_t>(at));
          // With the entry gone, a place further on is one nearer.
          at = to > at ? to - 1 : to;
          index.records.insert(static_cast<size_t>(at), recNo);
        }
      }
      if (i == cur) position = at;
    }
    std::memcpy(records_->GetRecord(recNo), image, static_cast<size_t>(RecordSize()));
    indexes_.RecordChanged(recNo, image);
    LogImage(recNo, image);
  }
  records_->UnlockRecordPage(recNo);
  FlushIfDue();
  return position;
}

int32_t TBrisaDataManager::koDeleteRecord(size_t cur, int32_t recNo) {
  Guard guard(lock_);
  if (recNo < 0 || recNo >= tableHeader.RecordCount)
    throw Exception("TBrisaDataManager.koDeleteRecord - invalid record Number, recPos = " +
                    std::to_string(recNo));
  BuildIndexesBeforeChange();
  ++tableHeader.ChangeCount;
  const int32_t last = tableHeader.RecordCount - 1;
  const bool due = IndexUpdateDue();
  int32_t position = 0;
  for (size_t i = 0; i < indexes_.Count(); ++i) {
    TTableIndex& index = indexes_[i];
    if (!((i == cur || due) && index.Built)) {
      index.Built = false;
      continue;
    }
    const int32_t at = indexes_.FindInIndex(i, recNo);
    if (at < 0)
      throw Exception("TBrisaDataManager.koDeleteRecord - invalid record Number, recPos = " +
                      std::to_string(recNo));
    // Deleting moves the last record into recNo's place: its index entry is renumbered to recNo,
    // then recNo's own entry is erased.
    int32_t moved = at;
    if (recNo < last) {
      moved = indexes_.FindInIndex(i, last);
      if (moved < 0)
        throw Exception("TBrisaDataManager.koDeleteRecord - invalid record Number, last = " +
                        std::to_string(last));
      index.records.set(static_cast<size_t>(moved), recNo);
    }
    index.records.erase(static_cast<size_t>(at));
    // Example: at 3 and moved 7 leave the moved entry at 6 after the erase. Deleting the last
    // record itself returns at, the entry that now follows.
    if (i == cur) position = moved > at ? moved - 1 : moved;
  }
  if (recNo < last) {
    // The last record's image is logged as recNo's, matching the move the cache makes in
    // RemoveSlot.
    const std::vector<uint8_t> image(records_->GetRecord(last),
                                     records_->GetRecord(last) + RecordSize());
    // RecordCount is lowered before RemoveSlot, which reads it as the former last record's number.
    --tableHeader.RecordCount;
    LogImage(recNo, image.data());
  } else {
    --tableHeader.RecordCount;
  }
  records_->RemoveSlot(recNo);
  indexes_.RecordRemoved(recNo);
  FlushIfDue();
  return position;
}

void TBrisaDataManager::EndUpdate(bool flush) {
  Guard guard(lock_);
  // Automatic flushing resumes; a write happens only when flush is asked for and the log is due.
  autoFlush_ = true;
  if (flush) FlushIfDue();
}

void TBrisaDataManager::FlushIfDue() {
  Guard guard(lock_);
  // Nothing is written while auto-flush is off, for a read-only table, without a log, or before
  // the log says a flush is due.
  if (!autoFlush_ || ReadOnly || !log_ || !log_->FlushDue()) return;
  WriteChanges(ReadTableHeader());
}

void TBrisaDataManager::WriteBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo) {
  Guard guard(lock_);
  blobs_.WriteBLOBValue(stream, fieldNo, recNo);
  FlushIfDue();
}

}  // namespace quillo
