#pragma once
// The records cache: every record of a table is read through it. Pages hold
// runs of consecutive plain (deciphered) records; a page number p covers
// records p * RecordsPerPage onwards.
//
// When the table fits in 50 pages and in a third of the available memory the
// cache holds it whole (WholeTable, pages of RecordCacheSize div 3 + 1
// records); otherwise it keeps 25 pages of RecordCacheSize div 25 records
// (one record each with CacheDisabled) and reuses the one idle longest. Pages
// of a table outside the cache are filled from a read-ahead window, so a walk
// reads the file in long runs. A table that outgrows the cache switches the
// next time no page is pinned.
//
// Pointers returned stay valid until the next call that may load a page;
// pin the page (LockRecordPage) to keep one across such calls.
// Not thread-safe: the owning table's lock guards it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brisa/tables/EngineArrays.h"
#include "brisa/tables/PageMemory.h"
#include "brisa/tables/SlotReadAhead.h"
#include "brisa/tables/SystemStatus.h"
#include "brisa/tables/TableState.h"

namespace quillo {

class TRecordsPage {
 public:
  // readAhead, when given, serves the page's small reads.
  TRecordsPage(int32_t capacity, TTableState& table, TSystemStatus status,
               TSlotReadAhead* readAhead = nullptr);
  TRecordsPage(const TRecordsPage&) = delete;
  TRecordsPage& operator=(const TRecordsPage&) = delete;

  int32_t Capacity() const { return capacity_; }
  int32_t RecordSize() const { return recordSize_; }
  int32_t FirstRecNo() const { return firstRecNo_; }
  int32_t Count() const { return count_; }
  int32_t PageNo() const { return pageNo_; }  // -1: holds no page
  int32_t AccessCount() const { return accessCount_; }
  uint32_t LastAccess() const { return lastAccess_; }
  int32_t LockCount() const { return lockCount_; }

  // Room for n records; the page then holds none.
  void SetMaxRecordCount(int32_t n);
  void Touch();
  void Lock() { ++lockCount_; }
  void Unlock();

  // The record, which must be in FirstRecNo .. FirstRecNo + Count - 1.
  // A damaged record (Damage) raises why, unless evenDamaged.
  uint8_t* GetRecordPtr(int32_t recNo, bool evenDamaged = false);
  // Why the record could not be read (its slot unreadable, or its stored
  // bytes not deciphering to match their CRC); empty when it is whole. The
  // slot of a damaged record holds what could be read, or zeros.
  const std::string& Damage(int32_t recNo) const;
  // Adds a last record, copied from buffer when given; returns it.
  uint8_t* AppendRecord(const uint8_t* buffer = nullptr);
  void CopyRecords(int32_t startRecNo, uint8_t* dest, int32_t n);
  // Overwrites record recNo with record sourceRecNo of source.
  void ReplaceRecord(int32_t recNo, TRecordsPage& source, int32_t sourceRecNo);
  void DeleteLastRecord();

  // Loads n records from first on: pending buffer-log images first, the
  // data file otherwise; enciphered records are deciphered. When the run
  // cannot be read at once, each slot is read alone: an unreadable one is
  // marked damaged and the others stay readable.
  void ReadRecords(int32_t first, int32_t n);
  void LoadPage(int32_t pageNo);
  // An empty page for pageNo, ready for appends.
  void ResetPage(int32_t pageNo);

 private:
  uint8_t* Slot(int32_t recNo) {
    return data_.data() + static_cast<size_t>(recNo - firstRecNo_) * recordSize_;
  }
  bool Holds(int32_t recNo) const { return recNo >= firstRecNo_ && recNo - firstRecNo_ < count_; }
  // Reads n slots from recNo on into the page, in one read where possible;
  // raises EReadError.
  void ReadSlots(int32_t recNo, int32_t n, bool readAhead);
  // ReadSlots, falling back to one slot at a time.
  void ReadSlotsOrMark(int32_t recNo, int32_t n);
  void DecodeRecords();
  void SetDamage(int32_t recNo, std::string why);

  TTableState& table_;
  TSystemStatus status_;
  TSlotReadAhead* readAhead_;
  int32_t capacity_ = 0;
  PageMemory data_;
  int32_t recordSize_;
  int32_t firstRecNo_ = 0;
  int32_t count_ = 0;
  int32_t pageNo_ = -1;
  int32_t accessCount_ = 0;
  uint32_t lastAccess_ = 0;
  int32_t lockCount_ = 0;
  // By record number: why it could not be read; a whole record has no
  // entry. The rest of the page stays readable.
  std::map<int32_t, std::string> damage_;
};

class RecordsArray {
 public:
  static constexpr int32_t kWholeTableSlots = 50;
  static constexpr int32_t kSingleRecordSlots = 25;
  static constexpr uint32_t kIdleMs = 100;

  RecordsArray(TTableState& table, bool cacheDisabled, TSystemStatus status = {});
  RecordsArray(const RecordsArray&) = delete;
  RecordsArray& operator=(const RecordsArray&) = delete;

  // The plain record in the cache; a damaged one raises why.
  uint8_t* GetRecord(int32_t recNo);
  // The record as it is in the cache, damaged or not; damage is set to why
  // it is damaged, or emptied.
  uint8_t* GetRecord(int32_t recNo, std::string& damage);
  void LockRecordPage(int32_t recNo);
  void UnlockRecordPage(int32_t recNo);
  // Hands every record of the table to visit, in order. A table the cache
  // does not hold whole is read in long runs beside the cached pages, which
  // stay as they are.
  void ScanRecords(const RecordVisitor& visit);
  // Room for a new last record (before RecordCount grows), filled from
  // buffer when given.
  uint8_t* AppendSlot(const uint8_t* buffer = nullptr);
  // After RecordCount was decreased: the former last record moves into
  // recNo's place and the last slot goes.
  void RemoveSlot(int32_t recNo);

  bool WholeTable() const { return wholeTable_; }
  bool CacheDisabled() const { return cacheDisabled_; }
  bool ShrinkPending() const { return shrinkPending_; }
  int32_t RecordsPerPage() const { return recordsPerPage_; }
  int32_t SlotCount() const { return static_cast<int32_t>(pages_.size()); }
  int32_t LastPageSlot() const { return lastPageSlot_; }
  const SortedIntArray& PageMap() const { return pageMap_; }
  // The page in a slot, or nullptr for an empty slot.
  const TRecordsPage* Page(int32_t slot) const { return pages_.at(slot).get(); }

 private:
  void Setup();
  void CheckShrink();
  void EnsureLastPage();
  int32_t GetPageToUse(int32_t pageNo);
  // Loads the page into the slot; on failure the slot is left unused.
  void LoadInto(int32_t slot, int32_t pageNo);
  // The slot holding the page, or -1.
  int32_t SlotOf(int32_t pageNo) const;
  // The page holding the record, loaded as needed.
  TRecordsPage& PageFor(int32_t recNo);

  TTableState& table_;
  TSystemStatus status_;
  std::vector<std::unique_ptr<TRecordsPage>> pages_;
  TSlotReadAhead readAhead_;
  SortedIntArray pageMap_;  // page number -> slot
  int32_t recordsPerPage_ = 1;
  int32_t lastPageSlot_ = -1;
  bool wholeTable_ = true;
  bool shrinkPending_ = false;
  bool cacheDisabled_;
};

}  // namespace quillo
