/*
 * Caches a table's records in pages of fixed size read from the data file, with pending record
 * images from the buffer log taking the place of file bytes. RecordsArray maps page numbers to a
 * fixed set of page slots through pageMap_ and loads a page when a record outside the cached ones
 * is asked for. To load a page it reuses an unlocked slot, preferring long-idle pages.
 * lastPageSlot_ stays on the page holding the last record, where appends and removals happen. A
 * record that cannot be read or decoded is zeroed and keeps a damage message, raised when the
 * record is asked for, and a locked page is never evicted or dropped by CheckShrink.
 */
#include "brisa/tables/RecordsCache.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/Exception.h"
#include "base/ScopeGuard.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/BufferLog.h"
#include "brisa/tables/RecordCrypt.h"

namespace quillo {

namespace {

// Bytes per read call when a page is read from the data file.
constexpr int64_t kReadChunk = 1 << 24;

// How many records the cache may hold once the table outgrows it.
int32_t RecordBudget(const TTableState& table) {
  return table.RecordCacheSize > 0 ? table.RecordCacheSize : 1000;
}

}  // namespace

// ---- TRecordsPage

TRecordsPage::TRecordsPage(int32_t capacity, TTableState& table, TSystemStatus status,
                           TSlotReadAhead* readAhead)
    : table_(table),
      status_(std::move(status)),
      readAhead_(readAhead),
      recordSize_(table.RecordSize()) {
  if (recordSize_ <= 0)
    throw Exception("TRecordsPage.Create - invalid record size " + std::to_string(recordSize_) +
                    ".");
  lastAccess_ = status_.tickCount();
  SetMaxRecordCount(capacity);
}

void TRecordsPage::SetMaxRecordCount(int32_t n) {
  try {
    if (n < 0) throw std::length_error("negative record count");
    // The product is taken in size_t; negative counts and failed allocations both become the same
    // Exception.
    data_ = PageMemory(static_cast<size_t>(n) * static_cast<size_t>(recordSize_));
  } catch (const std::exception&) {
    throw Exception("TRecordsPage.SetMaxRecordCount - Unable to realloc memory.");
  }
  // A resized page is empty and carries no damage.
  capacity_ = n;
  count_ = 0;
  damage_.clear();
}

void TRecordsPage::Touch() {
  ++accessCount_;
  lastAccess_ = status_.tickCount();
}

void TRecordsPage::Unlock() {
  if (lockCount_ == 0) throw Exception("TRecordsPage.Unlock - Page is not locked.");
  --lockCount_;
}

uint8_t* TRecordsPage::GetRecordPtr(int32_t recNo, bool evenDamaged) {
  if (!Holds(recNo)) throw Exception("TRecordsPage.GetRecordPtr - Cannot find record");
  Touch();
  // A damaged record raises its stored message unless evenDamaged asks for its zeroed slot.
  if (const std::string& why = Damage(recNo); !why.empty() && !evenDamaged) throw Exception(why);
  return Slot(recNo);
}

const std::string& TRecordsPage::Damage(int32_t recNo) const {
  // An empty message means the record is sound.
  static const std::string kWhole;
  if (!Holds(recNo)) throw Exception("TRecordsPage.GetRecordPtr - Cannot find record");
  const auto found = damage_.find(recNo);
  return found == damage_.end() ? kWhole : found->second;
}

uint8_t* TRecordsPage::AppendRecord(const uint8_t* buffer) {
  if (count_ >= capacity_) throw Exception("TRecordsPage.AppendRecord - Page overflow.");
  ++count_;
  const int32_t recNo = firstRecNo_ + count_ - 1;
  SetDamage(recNo, {});
  // With a null buffer the slot keeps whatever bytes its memory held.
  if (buffer != nullptr) std::memcpy(Slot(recNo), buffer, recordSize_);
  Touch();
  return Slot(recNo);
}

void TRecordsPage::CopyRecords(int32_t startRecNo, uint8_t* dest, int32_t n) {
  if (!Holds(startRecNo))
    throw Exception("TRecordsPage.CopyRecords - StartRecNo is not in this page.");
  // Example: a page from record 100 holding 50 records allows at most 20 records starting at 130.
  if (n < 0 || startRecNo - firstRecNo_ + n > count_)
    throw Exception("TRecordsPage.CopyRecords - Copy more records than available.");
  for (int32_t r = startRecNo; r < startRecNo + n; ++r)
    if (const std::string& why = Damage(r); !why.empty()) throw Exception(why);
  std::memcpy(dest, Slot(startRecNo), static_cast<size_t>(n) * recordSize_);
}

void TRecordsPage::ReplaceRecord(int32_t recNo, TRecordsPage& source, int32_t sourceRecNo) {
  if (!Holds(recNo)) throw Exception("TRecordsPage.GetRecordPtr - Cannot find record");
  if (!source.Holds(sourceRecNo))
    throw Exception("TRecordsPage.CopyRecords - StartRecNo is not in this page.");
  // A damaged record moves as it is, still marked.
  std::memcpy(Slot(recNo), source.Slot(sourceRecNo), recordSize_);
  SetDamage(recNo, source.Damage(sourceRecNo));
}

void TRecordsPage::DeleteLastRecord() {
  if (count_ <= 0) throw Exception("TRecordsPage.DeleteLastRecord - Page is already empty.");
  SetDamage(firstRecNo_ + count_ - 1, {});
  --count_;
  Touch();
}

void TRecordsPage::SetDamage(int32_t recNo, std::string why) {
  if (why.empty())
    damage_.erase(recNo);
  else
    damage_[recNo] = std::move(why);
}

void TRecordsPage::ReadRecords(int32_t first, int32_t n) {
  if (n > capacity_) throw Exception("TRecordsPage.ReadRecords - Cannot read so many records.");
  if (first < 0 || n < 0)
    throw Exception("TRecordsPage.ReadRecords - invalid range: first " + std::to_string(first) +
                    ", count " + std::to_string(n) + ".");
  // The page holds nothing until every record has arrived.
  firstRecNo_ = first;
  count_ = 0;
  damage_.clear();
  const BufferLogArray* log = table_.bufferLog;
  const bool imagesPending = log != nullptr && log->HasRecordImages();
  int32_t r = first;
  // Example: records 0 to 4 with a pending image for 2 read 0 and 1 from the file, copy 2 from the
  // log, then read 3 and 4. Without pending images, one read covers the whole range and the loop
  // ends after it.
  while (r < first + n) {
    // A run of records without pending images comes from the file in one read.
    int32_t end = first + n;
    if (imagesPending) {
      end = r;
      while (end < first + n && log->Lookup(end) == nullptr) ++end;
    }
    if (end > r) ReadSlotsOrMark(r, end - r);
    if (end < first + n) std::memcpy(Slot(end), log->Lookup(end), recordSize_);
    // Steps past the slot just filled from the log.
    r = end + 1;
  }
  count_ = n;
  // Deciphering waits until every slot is filled, from file and log alike.
  if (table_.Encrypted()) DecodeRecords();
}

void TRecordsPage::ReadSlotsOrMark(int32_t recNo, int32_t n) {
  try {
    // First try: the whole run at once, through read-ahead when it is set.
    ReadSlots(recNo, n, true);
    return;
  } catch (const EReadError& e) {
    // A single record with no read-ahead has nothing left to retry, so it is marked at once.
    if (n == 1 && readAhead_ == nullptr) {
      std::memset(Slot(recNo), 0, static_cast<size_t>(recordSize_));
      SetDamage(recNo, e.Message());
      return;
    }
  }
  // Each slot alone, past the read-ahead window, so that one unreadable
  // stretch of the file costs only the records in it.
  for (int32_t r = recNo; r < recNo + n; ++r) {
    try {
      ReadSlots(r, 1, false);
    } catch (const EReadError& e) {
      std::memset(Slot(r), 0, static_cast<size_t>(recordSize_));
      SetDamage(r, e.Message());
    }
  }
}

void TRecordsPage::ReadSlots(int32_t recNo, int32_t n, bool readAhead) {
  EngineFile* file = table_.dataFile;
  const int64_t start = table_.SlotOffset(recNo);
  const int64_t length = static_cast<int64_t>(n) * recordSize_;
  const std::string range =
      "records " + std::to_string(recNo) + " to " + std::to_string(int64_t{recNo} + n - 1);
  if (file == nullptr) throw EReadError("TRecordsPage.ReadRecords - no data file.");
  // Seek takes a 32-bit offset, so the run must end below INT32_MAX.
  if (start < 0 || start + length > INT32_MAX)
    throw EReadError("TRecordsPage.ReadRecords - " + range + " lie beyond the file limit.");
  try {
    uint8_t* dest = Slot(recNo);
    // Read-ahead serves only runs no larger than its window; when it returns false, the bytes are
    // read directly.
    if (readAhead && readAhead_ != nullptr && length <= TSlotReadAhead::kWindowBytes &&
        readAhead_->Read(*file, start, static_cast<int32_t>(length), dest))
      return;
    file->Seek(static_cast<int32_t>(start), SeekOrigin::Beginning);
    for (int64_t done = 0; done < length;) {
      // Reads go in pieces of at most kReadChunk bytes.
      const int32_t piece = static_cast<int32_t>(std::min(length - done, kReadChunk));
      file->ReadBuffer(dest + done, piece);
      done += piece;
    }
  } catch (const Exception& e) {
    // Every read failure leaves as EReadError, which ReadSlotsOrMark catches to retry slot by slot
    // or mark the record.
    throw EReadError("TRecordsPage.ReadRecords - cannot read " + range + " of " +
                     std::to_string(table_.RecordCount()) + " from the data file: " + e.Message());
  }
}

void TRecordsPage::DecodeRecords() {
  for (int32_t r = firstRecNo_; r < firstRecNo_ + count_; ++r) {
    // Damaged slots are not deciphered. A record that fails to decode or to match its CRC is
    // marked with that message instead of stopping the page.
    if (!Damage(r).empty()) continue;
    try {
      ChangeBufferEncryption(table_, Slot(r), TCryptDirection::Decode);
    } catch (const Exception& e) {
      SetDamage(r, e.Message());
    }
  }
}

void TRecordsPage::LoadPage(int32_t pageNo) {
  pageNo_ = pageNo;
  accessCount_ = 0;
  // The last page may be short. Example: capacity 1000 and 2500 records load page 2 as records
  // 2000 to 2499.
  const int64_t first = static_cast<int64_t>(pageNo) * capacity_;
  ReadRecords(static_cast<int32_t>(first),
              static_cast<int32_t>(std::min<int64_t>(capacity_, table_.RecordCount() - first)));
}

void TRecordsPage::ResetPage(int32_t pageNo) {
  pageNo_ = pageNo;
  accessCount_ = 0;
  lastAccess_ = status_.tickCount();
  // Page -1 marks a free slot, which then starts at record 0.
  firstRecNo_ = pageNo < 0 ? 0 : pageNo * capacity_;
  count_ = 0;
  damage_.clear();
}

// ---- RecordsArray

RecordsArray::RecordsArray(TTableState& table, bool cacheDisabled, TSystemStatus status)
    : table_(table), status_(std::move(status)), cacheDisabled_(cacheDisabled) {
  Setup();
}

void RecordsArray::Setup() {
  // Whole-table mode stays only when a third of available memory holds every record and the cache
  // is enabled.
  const uint64_t fit = status_.availableMemory() / 3 / static_cast<uint64_t>(table_.RecordSize());
  if (fit < static_cast<uint64_t>(std::max(table_.RecordCount(), 0)) || cacheDisabled_)
    wholeTable_ = false;
  if (wholeTable_) {
    // Never fewer than one record a page, whatever the cache size says.
    recordsPerPage_ =
        table_.RecordCacheSize == -1 ? 1000 : std::max(table_.RecordCacheSize / 3 + 1, 1);
    // It also ends when kWholeTableSlots pages of that size cannot cover the table.
    if (int64_t{kWholeTableSlots} * recordsPerPage_ < table_.RecordCount()) wholeTable_ = false;
  }
  // Clearing the pages and the map drops every cached record, so any pointer into a page is
  // invalid after Setup.
  pages_.clear();
  pageMap_.Clear();
  // The 25 pages share the cache's record budget, so a walk loads a page
  // per run of records instead of one per record.
  if (!wholeTable_)
    recordsPerPage_ =
        cacheDisabled_ ? 1 : std::max(RecordBudget(table_) / kSingleRecordSlots, 1);
  pages_.resize(wholeTable_ ? kWholeTableSlots : kSingleRecordSlots);
  lastPageSlot_ = -1;
  shrinkPending_ = false;
}

void RecordsArray::CheckShrink() {
  // Leaving whole-table mode rebuilds the pages, so it waits until no page is locked.
  if (!shrinkPending_ || !wholeTable_) return;
  for (const auto& page : pages_)
    if (page && page->LockCount() > 0) return;
  wholeTable_ = false;
  Setup();
}

void RecordsArray::EnsureLastPage() {
  if (lastPageSlot_ != -1) return;
  // When the slots at the current page size cannot cover the table, whole-table mode is left
  // first.
  if (int64_t{SlotCount()} * recordsPerPage_ < table_.RecordCount()) {
    shrinkPending_ = true;
    CheckShrink();
  }
  const int32_t recordCount = table_.RecordCount();
  // Example: 40 records a page and 81 records put the last record on page 2. An empty table
  // reserves page 0 without loading it.
  const int32_t pageNo = recordCount > 0 ? (recordCount - 1) / recordsPerPage_ : 0;
  const int32_t slot = GetPageToUse(pageNo);
  if (recordCount > 0) LoadInto(slot, pageNo);
  lastPageSlot_ = slot;
}

int32_t RecordsArray::GetPageToUse(int32_t pageNo) {
  const uint32_t now = status_.tickCount();
  int32_t chosen = -1;
  int32_t leastUsed = -1;
  int32_t fewestAccesses = 10000;
  int32_t leastRecent = -1;
  uint32_t longestIdle = 0;
  // A slot never made, or a free one, ends the scan at once. The slot of the last page and locked
  // pages are never chosen.
  for (int32_t slot = 0; slot < SlotCount() && chosen < 0; ++slot) {
    if (slot == lastPageSlot_) continue;
    std::unique_ptr<TRecordsPage>& page = pages_[slot];
    if (!page) {
      page = std::make_unique<TRecordsPage>(recordsPerPage_, table_, status_, &readAhead_);
      chosen = slot;
    } else if (page->LockCount() > 0) {
      continue;
    } else if (page->PageNo() == -1) {
      chosen = slot;
    } else {
      const uint32_t idle = now - page->LastAccess();
      // Among loaded pages, the one idle longest past kIdleMs wins; when none is idle that long,
      // the first candidate scanned stays chosen.
      if (leastRecent < 0 || (idle > kIdleMs && idle > longestIdle)) {
        leastRecent = slot;
        longestIdle = idle;
      }
      if (leastUsed < 0 || page->AccessCount() < fewestAccesses) {
        leastUsed = slot;
        fewestAccesses = page->AccessCount();
      }
    }
  }
  if (chosen < 0) chosen = leastRecent >= 0 ? leastRecent : leastUsed;
  // Reached when every slot but the last page is locked.
  if (chosen < 0) throw Exception("TkoRecordsArray.GetPageToUse - There are no free pages.");
  TRecordsPage& page = *pages_[chosen];
  // Evicting a page that holds records: forget where it was.
  if (page.PageNo() != -1) {
    pageMap_.Delete(page.PageNo());
    // Evicting marks shrinkPending_, so CheckShrink may later leave whole-table mode.
    shrinkPending_ = true;
  }
  // The page is mapped before it loads; LoadInto removes the mapping if loading fails.
  pageMap_.Add(pageNo, chosen);
  page.ResetPage(pageNo);
  return chosen;
}

void RecordsArray::LoadInto(int32_t slot, int32_t pageNo) {
  TRecordsPage& page = *pages_[slot];
  // On failure the map entry goes and the slot is freed, so no page stays mapped without its
  // records.
  const UndoOnFailure undo([&] {
    pageMap_.Delete(pageNo);
    page.ResetPage(-1);
  });
  page.LoadPage(pageNo);
}

int32_t RecordsArray::SlotOf(int32_t pageNo) const {
  // Fast path when exactly one page is mapped.
  if (pageMap_.Count() == 1 && pageMap_.KeyAt(0) == pageNo) return pageMap_.ValueAt(0);
  return pageMap_.Get(pageNo);
}

uint8_t* RecordsArray::GetRecord(int32_t recNo) {
  return PageFor(recNo).GetRecordPtr(recNo);
}

uint8_t* RecordsArray::GetRecord(int32_t recNo, std::string& damage) {
  TRecordsPage& page = PageFor(recNo);
  damage = page.Damage(recNo);
  // The damage message goes to the caller instead of being raised, and the zeroed slot is
  // returned.
  return page.GetRecordPtr(recNo, true);
}

TRecordsPage& RecordsArray::PageFor(int32_t recNo) {
  // The last page is loaded before any other, so appends and removals always have it.
  if (lastPageSlot_ == -1) EnsureLastPage();
  const int32_t pageNo = recNo / recordsPerPage_;
  int32_t slot = recNo < 0 ? -1 : SlotOf(pageNo);
  if (slot < 0) {
    if (recNo < 0 || recNo >= table_.RecordCount())
      throw Exception("TkoRecordsArray.GetRecord - record " + std::to_string(recNo) +
                      " does not exist, RecordCount = " + std::to_string(table_.RecordCount()) +
                      ".");
    slot = GetPageToUse(pageNo);
    LoadInto(slot, pageNo);
  }
  return *pages_[slot];
}

void RecordsArray::ScanRecords(const RecordVisitor& visit) {
  const int32_t count = table_.RecordCount();
  if (wholeTable_) {
    for (int32_t recNo = 0; recNo < count; ++recNo) visit(recNo, GetRecord(recNo));
    return;
  }
  constexpr int32_t kRunRecords = 4096;
  // Outside whole-table mode the scan reads runs of up to 4096 records into a page of its own, so
  // the cached pages stay as they are. A damaged record raises and ends the scan.
  TRecordsPage run(std::min(kRunRecords, std::max(count, 1)), table_, status_);
  for (int32_t first = 0; first < count; first += kRunRecords) {
    const int32_t n = std::min(kRunRecords, count - first);
    run.ReadRecords(first, n);
    for (int32_t recNo = first; recNo < first + n; ++recNo) visit(recNo, run.GetRecordPtr(recNo));
  }
}

void RecordsArray::LockRecordPage(int32_t recNo) {
  // GetRecord loads the page if needed, so the lookup below finds it.
  GetRecord(recNo);
  const int32_t slot = SlotOf(recNo / recordsPerPage_);
  if (slot < 0) throw Exception("TkoRecordsArray.LockRecordPage - Page is already unloaded.");
  pages_[slot]->Lock();
}

void RecordsArray::UnlockRecordPage(int32_t recNo) {
  const int32_t slot = recNo < 0 ? -1 : SlotOf(recNo / recordsPerPage_);
  if (slot < 0) throw Exception("TkoRecordsArray.UnlockRecordPage - Page is already unloaded.");
  pages_[slot]->Unlock();
}

uint8_t* RecordsArray::AppendSlot(const uint8_t* buffer) {
  CheckShrink();
  EnsureLastPage();
  const TRecordsPage& last = *pages_[lastPageSlot_];
  // When the last page is full, another slot becomes the next page, empty and starting where the
  // full one ended, and the full page stays cached.
  if (last.Count() == last.Capacity()) lastPageSlot_ = GetPageToUse(last.PageNo() + 1);
  return pages_[lastPageSlot_]->AppendRecord(buffer);
}

void RecordsArray::RemoveSlot(int32_t recNo) {
  // The caller has already lowered RecordCount, so this is the number of the record being moved
  // into recNo's place.
  const int32_t formerLast = table_.RecordCount();
  if (recNo < 0 || recNo > formerLast)
    throw Exception("TkoRecordsArray.RemoveSlot - record " + std::to_string(recNo) +
                    " does not exist, RecordCount = " + std::to_string(formerLast) + ".");
  // Nothing cached: later reads see the table as it now is.
  if (lastPageSlot_ == -1) return;
  TRecordsPage& last = *pages_[lastPageSlot_];
  if (recNo != formerLast) {
    const int32_t slot = SlotOf(recNo / recordsPerPage_);
    // When recNo's page is not cached, nothing is copied here; that page is read afresh when next
    // needed.
    if (slot >= 0) pages_[slot]->ReplaceRecord(recNo, last, formerLast);
  }
  last.DeleteLastRecord();
  // Page 0, or a page that still has records, stays the last page. Example: 40 records a page and
  // 41 records before the delete empty page 1, so page 0 becomes last, and it is loaded again if
  // it was evicted.
  if (last.Count() > 0 || last.PageNo() <= 0) return;
  const int32_t previous = last.PageNo() - 1;
  pageMap_.Delete(last.PageNo());
  last.ResetPage(-1);
  lastPageSlot_ = -1;
  int32_t slot = SlotOf(previous);
  if (slot < 0) {
    slot = GetPageToUse(previous);
    LoadInto(slot, previous);
  }
  lastPageSlot_ = slot;
}

}  // namespace quillo
