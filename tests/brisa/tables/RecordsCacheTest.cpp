#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestTable.h"
#include "base/Exception.h"
#include "brisa/tables/BufferLog.h"
#include "brisa/tables/RecordCrypt.h"
#include "brisa/tables/RecordsCache.h"

namespace quillo {
namespace {

using testing::FakeSystem;
using testing::kTestRecordSize;
using testing::MessageOf;
using testing::TestTable;

std::vector<uint8_t> Cached(RecordsArray& cache, int32_t recNo) {
  const uint8_t* record = cache.GetRecord(recNo);
  return std::vector<uint8_t>(record, record + kTestRecordSize);
}

// The plain record as the cache holds it: in an encrypted table with its CRC.
std::vector<uint8_t> Expected(const TestTable& table, int32_t recNo) {
  std::vector<uint8_t> record = table.PlainRecord(recNo);
  if (table.state.Encrypted()) CountBufferCrc(table.state, record.data());
  return record;
}

int32_t HeldPages(const RecordsArray& cache) {
  int32_t held = 0;
  for (int32_t slot = 0; slot < cache.SlotCount(); ++slot)
    if (cache.Page(slot) != nullptr && cache.Page(slot)->PageNo() != -1) ++held;
  return held;
}

TEST(RecordsCacheTest, PageSizeComesFromTheCacheSize) {
  struct Case {
    int32_t cacheSize;
    int32_t recordsPerPage;
  };
  for (const Case& c : {Case{1000, 334}, Case{-1, 1000}, Case{3, 2}, Case{0, 1}, Case{-7, 1}}) {
    SCOPED_TRACE(c.cacheSize);
    TestTable table(10);
    table.state.RecordCacheSize = c.cacheSize;
    FakeSystem system;
    RecordsArray cache(table.state, false, system.Status());
    EXPECT_TRUE(cache.WholeTable());
    EXPECT_EQ(cache.RecordsPerPage(), c.recordsPerPage);
    EXPECT_EQ(cache.SlotCount(), 50);
    for (int32_t r : {9, 0, 5}) EXPECT_EQ(Cached(cache, r), Expected(table, r));
  }
}

// Cache size 3 makes 2-record pages: 50 pages hold exactly 100 records.
TEST(RecordsCacheTest, WholeTableUpToFiftyPages) {
  FakeSystem system;
  TestTable table(100);
  table.state.RecordCacheSize = 3;
  RecordsArray cache(table.state, false, system.Status());
  for (int32_t r = 99; r >= 0; --r) ASSERT_EQ(Cached(cache, r), Expected(table, r)) << r;
  EXPECT_TRUE(cache.WholeTable());
  EXPECT_EQ(cache.PageMap().Count(), 50);
  EXPECT_FALSE(cache.ShrinkPending());

  // One record more than that from the start: one-record pages.
  TestTable bigger(101);
  bigger.state.RecordCacheSize = 3;
  RecordsArray small(bigger.state, false, system.Status());
  EXPECT_FALSE(small.WholeTable());
  EXPECT_EQ(small.RecordsPerPage(), 1);
  EXPECT_EQ(small.SlotCount(), 25);
}

// A table that outgrows the cache keeps 25 pages sharing the cache size,
// so a walk reads a page per run of records; with the cache disabled, pages
// stay single records.
TEST(RecordsCacheTest, TablesOutsideTheCacheKeepRunsOfRecords) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly);
    FakeSystem system;
    TestTable table(2000);
    table.state.RecordCacheSize = 100;
    table.state.ReadOnly = readOnly;
    RecordsArray cache(table.state, false, system.Status());
    EXPECT_FALSE(cache.WholeTable());
    EXPECT_EQ(cache.RecordsPerPage(), 4);
    EXPECT_EQ(cache.SlotCount(), 25);
    for (int32_t r = 0; r < 2000; r += 7) ASSERT_EQ(Cached(cache, r), Expected(table, r)) << r;
    for (int32_t r = 1999; r >= 0; r -= 13) ASSERT_EQ(Cached(cache, r), Expected(table, r)) << r;
    EXPECT_LE(HeldPages(cache), 25);
    RecordsArray uncached(table.state, true, system.Status());
    EXPECT_EQ(uncached.RecordsPerPage(), 1);
  }
}

// Pages are filled from a window read ahead of them; a write to the file
// after the window was read retires it, so a page loaded later sees the
// file as it now is.
TEST(RecordsCacheTest, ReadAheadWindowSeesTheTablesOwnWrites) {
  FakeSystem system;
  TestTable table(2000);
  table.state.RecordCacheSize = 100;
  RecordsArray cache(table.state, false, system.Status());
  // Pages 0 and 1 read in turn: the second read fills a window past record 8.
  for (int32_t r = 0; r < 8; ++r) ASSERT_EQ(Cached(cache, r), Expected(table, r));
  table.WriteSlot(8, table.StoredRecord(1500));
  EXPECT_EQ(Cached(cache, 8), Expected(table, 1500));
  EXPECT_EQ(Cached(cache, 9), Expected(table, 9));
}

// A table that grew past the cache before its last page was needed switches
// when it is.
TEST(RecordsCacheTest, OutgrownTableFallsBackWhenTheLastPageIsNeeded) {
  FakeSystem system;
  TestTable table(101);
  table.state.RecordCacheSize = 3;
  table.state.tableHeader.RecordCount = 100;
  RecordsArray cache(table.state, false, system.Status());
  EXPECT_TRUE(cache.WholeTable());
  table.state.tableHeader.RecordCount = 101;
  EXPECT_EQ(Cached(cache, 0), Expected(table, 0));
  EXPECT_FALSE(cache.WholeTable());
  EXPECT_EQ(cache.RecordsPerPage(), 1);
  EXPECT_EQ(cache.SlotCount(), 25);
  for (int32_t r = 0; r < 101; ++r) ASSERT_EQ(Cached(cache, r), Expected(table, r)) << r;
  EXPECT_LE(HeldPages(cache), 25);
}

// Appending past the fiftieth page evicts one; the next append switches.
TEST(RecordsCacheTest, AppendingPastTheCacheSwitchesOnTheNextAppend) {
  FakeSystem system;
  TestTable table(100);
  table.state.RecordCacheSize = 3;
  RecordsArray cache(table.state, false, system.Status());
  for (int32_t r = 0; r < 100; ++r) cache.GetRecord(r);
  const std::vector<uint8_t> record100 = table.PlainRecord(100);
  cache.AppendSlot(record100.data());
  table.state.tableHeader.RecordCount = 101;
  EXPECT_TRUE(cache.WholeTable());
  EXPECT_TRUE(cache.ShrinkPending());
  EXPECT_EQ(Cached(cache, 100), record100);

  table.WriteSlot(100, record100);
  const std::vector<uint8_t> record101 = table.PlainRecord(101);
  cache.AppendSlot(record101.data());
  EXPECT_FALSE(cache.WholeTable());
  table.state.tableHeader.RecordCount = 102;
  EXPECT_EQ(Cached(cache, 101), record101);
  EXPECT_EQ(Cached(cache, 100), record100);
}

// The former last page, loaded but never read, is reused like any other:
// its page number leaves the map, so its records are read again later.
TEST(RecordsCacheTest, ReusedUntouchedPageLeavesTheMap) {
  FakeSystem system;
  TestTable table(100);
  table.state.RecordCacheSize = 3;
  RecordsArray cache(table.state, false, system.Status());
  cache.GetRecord(0);  // page 49 in slot 0, page 0 in slot 1
  const std::vector<uint8_t> record100 = table.PlainRecord(100);
  cache.AppendSlot(record100.data());  // page 50 in slot 2
  table.state.tableHeader.RecordCount = 101;
  for (int32_t r = 2; r < 96; r += 2) cache.GetRecord(r);  // pages 1 .. 47 fill the rest
  EXPECT_EQ(cache.Page(0)->PageNo(), 49);
  EXPECT_EQ(cache.Page(0)->AccessCount(), 0);
  EXPECT_EQ(Cached(cache, 96), Expected(table, 96));  // takes slot 0
  EXPECT_EQ(cache.PageMap().Get(48), 0);
  EXPECT_EQ(cache.PageMap().Find(49), -1);
  EXPECT_EQ(cache.PageMap().Count(), 50);
  EXPECT_EQ(Cached(cache, 98), Expected(table, 98));
}

TEST(RecordsCacheTest, LittleMemoryMeansOneRecordPages) {
  for (uint64_t records : {99, 100}) {
    FakeSystem system;
    system.memory = 3 * kTestRecordSize * records;  // a third fits this many records
    TestTable table(100);
    RecordsArray cache(table.state, false, system.Status());
    EXPECT_EQ(cache.WholeTable(), records == 100);
  }
}

TEST(RecordsCacheTest, DisabledCacheKeepsAtMost25Records) {
  FakeSystem system;
  TestTable table(40);
  RecordsArray cache(table.state, true, system.Status());
  EXPECT_FALSE(cache.WholeTable());
  EXPECT_EQ(cache.RecordsPerPage(), 1);
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t r = 0; r < 40; ++r) {
      system.now += 150;
      ASSERT_EQ(Cached(cache, r), Expected(table, r)) << r;
      ASSERT_LE(HeldPages(cache), 25);
      ASSERT_EQ(cache.PageMap().Count(), HeldPages(cache));
    }
  }
  EXPECT_EQ(HeldPages(cache), 25);
}

// A pending image wins over the file, also for a page read the first time,
// and also for a record not yet in the file.
TEST(RecordsCacheTest, PendingLogImagesAreRead) {
  for (const std::string password : {"", "pw"}) {
    SCOPED_TRACE(password);
    FakeSystem system;
    TestTable table(10, password);
    BufferLogArray log(table.state, system.Status());
    table.state.bufferLog = &log;
    log.LogRecordImage(4, table.StoredRecord(14));
    log.LogRecordImage(10, table.StoredRecord(20));
    table.state.tableHeader.RecordCount = 11;
    RecordsArray cache(table.state, false, system.Status());
    EXPECT_EQ(Cached(cache, 4), Expected(table, 14));
    EXPECT_EQ(Cached(cache, 10), Expected(table, 20));
    for (int32_t r : {0, 3, 5, 9}) EXPECT_EQ(Cached(cache, r), Expected(table, r));
  }
}

TEST(RecordsCacheTest, DamagedEncryptedRecordFailsAlone) {
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    FakeSystem system;
    TestTable table(5, "pw");
    std::vector<uint8_t> damaged = table.StoredRecord(2);
    damaged[3] ^= 0x10;
    table.WriteSlot(2, damaged);
    RecordsArray cache(table.state, disabled, system.Status());
    EXPECT_EQ(Cached(cache, 0), Expected(table, 0));
    EXPECT_EQ(Cached(cache, 1), Expected(table, 1));
    for (int attempt = 0; attempt < 2; ++attempt)
      EXPECT_EQ(MessageOf([&] { cache.GetRecord(2); }),
                "Error in TBrisaDataManager.ChangeBufferEncryption - crc calc error, decoding 2");
    EXPECT_EQ(Cached(cache, 3), Expected(table, 3));
    EXPECT_EQ(Cached(cache, 4), Expected(table, 4));
  }
}

// With one-record pages the last record's page sits in slot 0; records 0 ..
// 23 fill slots 1 .. 24.
struct FullSingleRecordCache {
  FullSingleRecordCache() : table(30), cache(table.state, true, system.Status()) {
    for (int32_t r = 0; r < 24; ++r) {
      system.now += 10;
      cache.GetRecord(r);
    }
  }
  int32_t SlotOfRecord(int32_t recNo) const { return cache.PageMap().Get(recNo); }

  FakeSystem system;
  TestTable table;
  RecordsArray cache;
};

TEST(RecordsCacheTest, ReuseTakesThePageIdleLongest) {
  FullSingleRecordCache full;
  EXPECT_EQ(full.cache.LastPageSlot(), 0);
  EXPECT_EQ(full.SlotOfRecord(29), 0);
  EXPECT_EQ(full.SlotOfRecord(1), 2);
  full.system.now += 10;
  full.cache.GetRecord(0);  // record 0 is fresh again: record 1 is idle longest
  full.system.now += 200;
  EXPECT_EQ(Cached(full.cache, 24), Expected(full.table, 24));
  EXPECT_EQ(full.SlotOfRecord(24), 2);
  EXPECT_EQ(full.SlotOfRecord(1), -1);
  EXPECT_TRUE(full.cache.ShrinkPending());
  EXPECT_EQ(full.SlotOfRecord(0), 1);
}

// Within 100 ms nothing counts as idle: the first page examined is taken;
// pinned pages are passed over.
TEST(RecordsCacheTest, ReuseWithoutIdlePagesTakesTheFirstUnpinned) {
  FullSingleRecordCache full;
  full.system.now += 200;
  for (int32_t r = 0; r < 24; ++r) full.cache.GetRecord(r);
  full.cache.LockRecordPage(0);
  full.cache.GetRecord(25);
  EXPECT_EQ(full.SlotOfRecord(25), 2);
  EXPECT_EQ(full.SlotOfRecord(0), 1);
  full.cache.UnlockRecordPage(0);
  full.system.now += 50;
  full.cache.GetRecord(26);
  EXPECT_EQ(full.SlotOfRecord(26), 1);
  EXPECT_EQ(MessageOf([&] { full.cache.UnlockRecordPage(0); }),
            "TkoRecordsArray.UnlockRecordPage - Page is already unloaded.");
}

TEST(RecordsCacheTest, AllPagesPinnedLeavesNoFreePage) {
  FullSingleRecordCache full;
  for (int32_t r = 0; r < 24; ++r) full.cache.LockRecordPage(r);
  EXPECT_EQ(MessageOf([&] { full.cache.GetRecord(27); }),
            "TkoRecordsArray.GetPageToUse - There are no free pages.");
  full.cache.UnlockRecordPage(5);
  EXPECT_EQ(Cached(full.cache, 27), Expected(full.table, 27));
  EXPECT_EQ(full.SlotOfRecord(27), 6);
}

TEST(RecordsCacheTest, AppendAndRemoveKeepThePagesDense) {
  FakeSystem system;
  TestTable table(5);
  table.state.RecordCacheSize = 3;  // 2-record pages
  RecordsArray cache(table.state, false, system.Status());
  for (int32_t r = 5; r < 7; ++r) {
    const std::vector<uint8_t> record = table.PlainRecord(r);
    EXPECT_EQ(std::memcmp(cache.AppendSlot(record.data()), record.data(), kTestRecordSize), 0);
    table.state.tableHeader.RecordCount = r + 1;
  }
  EXPECT_EQ(cache.Page(cache.LastPageSlot())->PageNo(), 3);
  EXPECT_EQ(Cached(cache, 5), Expected(table, 5));

  // Deleting record 1: record 6 takes its place and page 3 goes.
  Cached(cache, 1);
  table.state.tableHeader.RecordCount = 6;
  cache.RemoveSlot(1);
  EXPECT_EQ(cache.Page(cache.LastPageSlot())->PageNo(), 2);
  EXPECT_EQ(cache.PageMap().Find(3), -1);
  EXPECT_EQ(Cached(cache, 1), Expected(table, 6));
  // Deleting the last record only shortens the last page.
  table.state.tableHeader.RecordCount = 5;
  cache.RemoveSlot(5);
  EXPECT_EQ(cache.Page(cache.LastPageSlot())->Count(), 1);
  EXPECT_EQ(Cached(cache, 4), Expected(table, 4));
  EXPECT_THROW(cache.GetRecord(5), Exception);
}

TEST(RecordsCacheTest, RemovingTheLastPageLoadsThePreviousOne) {
  FakeSystem system;
  TestTable table(3);
  RecordsArray cache(table.state, true, system.Status());
  Cached(cache, 2);
  EXPECT_EQ(cache.PageMap().Count(), 1);
  table.state.tableHeader.RecordCount = 2;
  cache.RemoveSlot(2);
  EXPECT_EQ(cache.Page(cache.LastPageSlot())->PageNo(), 1);
  EXPECT_EQ(Cached(cache, 1), Expected(table, 1));
  EXPECT_EQ(Cached(cache, 0), Expected(table, 0));
}

TEST(RecordsCacheTest, EmptyTableTakesAnEmptyPageForAppends) {
  FakeSystem system;
  TestTable table(0);
  RecordsArray cache(table.state, false, system.Status());
  EXPECT_THROW(cache.GetRecord(0), Exception);
  EXPECT_EQ(cache.LastPageSlot(), 0);
  EXPECT_EQ(cache.Page(0)->PageNo(), 0);
  EXPECT_EQ(cache.Page(0)->Count(), 0);
  const std::vector<uint8_t> record = table.PlainRecord(0);
  cache.AppendSlot(record.data());
  table.state.tableHeader.RecordCount = 1;
  EXPECT_EQ(Cached(cache, 0), record);
}

// A data file with fewer slots than the header counts: the slots past its
// end are damaged records that raise the read error, every time; the
// records before them stay readable, whether read in one page or alone.
TEST(RecordsCacheTest, ShortDataFileDamagesOnlyTheMissingSlots) {
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    FakeSystem system;
    TestTable table(10);
    table.state.tableHeader.RecordCount = 12;
    RecordsArray cache(table.state, disabled, system.Status());
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(MessageOf([&] { cache.GetRecord(11); }),
                "TRecordsPage.ReadRecords - cannot read records 11 to 11 of 12 from "
                "the data file: TAbstractFile.ReadBuffer - Stream read error");
      EXPECT_EQ(Cached(cache, 9), Expected(table, 9));
    }
    std::string damage;
    cache.GetRecord(10, damage);
    EXPECT_NE(damage.find("cannot read records 10 to 10 of 12"), std::string::npos) << damage;
    cache.GetRecord(9, damage);
    EXPECT_EQ(damage, "");
  }
}

TEST(RecordsCacheTest, PageMessages) {
  FakeSystem system;
  TestTable table(4);
  table.state.RecordCacheSize = 3;
  TRecordsPage page(2, table.state, system.Status());
  EXPECT_EQ(MessageOf([&] { page.ReadRecords(0, 3); }),
            "TRecordsPage.ReadRecords - Cannot read so many records.");
  page.LoadPage(1);
  EXPECT_EQ(page.FirstRecNo(), 2);
  EXPECT_EQ(page.Count(), 2);
  EXPECT_EQ(MessageOf([&] { page.GetRecordPtr(1); }),
            "TRecordsPage.GetRecordPtr - Cannot find record");
  EXPECT_EQ(MessageOf([&] { page.AppendRecord(); }), "TRecordsPage.AppendRecord - Page overflow.");
  std::vector<uint8_t> out(2 * kTestRecordSize);
  EXPECT_EQ(MessageOf([&] { page.CopyRecords(1, out.data(), 1); }),
            "TRecordsPage.CopyRecords - StartRecNo is not in this page.");
  EXPECT_EQ(MessageOf([&] { page.CopyRecords(3, out.data(), 2); }),
            "TRecordsPage.CopyRecords - Copy more records than available.");
  page.CopyRecords(2, out.data(), 2);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + kTestRecordSize, out.end()), table.PlainRecord(3));
  page.DeleteLastRecord();
  page.DeleteLastRecord();
  EXPECT_EQ(MessageOf([&] { page.DeleteLastRecord(); }),
            "TRecordsPage.DeleteLastRecord - Page is already empty.");
  EXPECT_EQ(MessageOf([&] { page.SetMaxRecordCount(-1); }),
            "TRecordsPage.SetMaxRecordCount - Unable to realloc memory.");
}

}  // namespace
}  // namespace quillo
