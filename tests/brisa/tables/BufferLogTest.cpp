/*
 * Exercises BufferLogArray, which holds record images in memory until FlushBuffers writes them to
 * their slots in the table's data file. Each test builds a TestTable for the slots and a
 * FakeSystem whose Status gives the log its clock and memory size, then logs images, looks them up
 * and flushes. A successful flush empties the log, while a failed write leaves its entries in
 * place. FlushIfDue flushes only once a byte, age or entry limit is passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestTable.h"
#include "base/Exception.h"
#include "brisa/tables/BufferLog.h"

namespace quillo {
namespace {

using testing::FakeSystem;
using testing::kDataOffset;
using testing::kTestRecordSize;
using testing::TestTable;

std::vector<uint8_t> Filled(size_t size, uint8_t value) {
  return std::vector<uint8_t>(size, value);
}

// Reads count bytes starting at offset from the start of the file, and leaves the file position
// just after them.
std::vector<uint8_t> FileBytes(EngineFile& file, int32_t offset, int32_t count) {
  std::vector<uint8_t> bytes(count);
  file.Seek(offset, SeekOrigin::Beginning);
  file.ReadBuffer(bytes.data(), count);
  return bytes;
}

TEST(BufferLogTest, LookupSeesTheNewestImageAndFlushWritesInOrder) {
  TestTable table(4);
  FakeSystem system;
  BufferLogArray log(table.state, system.Status());
  EXPECT_EQ(log.Lookup(1), nullptr);
  log.LogRecordImage(1, Filled(kTestRecordSize, 0x11));
  log.LogRecordImage(3, Filled(kTestRecordSize, 0x33));
  log.LogRecordImage(1, Filled(kTestRecordSize, 0x12));
  // Record 1 was logged twice and both images stay buffered, so three entries make 3 * 44 bytes,
  // and Lookup returns the newest one, 0x12.
  ASSERT_NE(log.Lookup(1), nullptr);
  EXPECT_EQ(log.Lookup(1)[0], 0x12);
  EXPECT_EQ(log.Lookup(3)[kTestRecordSize - 1], 0x33);
  EXPECT_EQ(log.Lookup(2), nullptr);
  EXPECT_EQ(log.BufferedBytes(), 3 * kTestRecordSize);
  // Entry 1 is the second image logged, record 3, so a repeated record adds a new entry rather
  // than replacing its earlier one.
  EXPECT_EQ(log.Entry(1).RecNo, 3);
  EXPECT_EQ(log.Entry(1).Tick, 5000u);

  // Nothing reaches the file before the flush.
  EXPECT_EQ(table.ReadSlot(1), table.PlainRecord(1));
  log.FlushBuffers();
  // After a flush the count, the lookups and the buffered byte total are all back to empty.
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(log.Lookup(1), nullptr);
  EXPECT_EQ(log.BufferedBytes(), 0);
  // Slot r at 100 + 44 r: the later image of record 1 won.
  EXPECT_EQ(FileBytes(*table.file, kDataOffset + 44, 44), Filled(44, 0x12));
  EXPECT_EQ(FileBytes(*table.file, kDataOffset + 132, 44), Filled(44, 0x33));
  EXPECT_EQ(table.ReadSlot(0), table.PlainRecord(0));
  EXPECT_EQ(table.ReadSlot(2), table.PlainRecord(2));
}

// A file that takes at most 10 bytes a write.
class ShortWriteFile : public MemoryFile {
 public:
  ShortWriteFile(std::string name) : MemoryFile(std::move(name), FileRole::Table) {}

 private:
  // Passes at most 10 bytes per call to the memory file, so writing any 44-byte record image comes
  // back short.
  int64_t WriteBytes(const void* buffer, int64_t count) override {
    return MemoryFile::WriteBytes(buffer, std::min<int64_t>(count, 10));
  }
};

TEST(BufferLogTest, FailedFlushReportsAndKeepsTheEntries) {
  TestTable table(2);
  ShortWriteFile data("t.dat");
  data.Open(true);
  // The log writes through table.state.dataFile; data is declared before log, so it outlives it.
  table.state.dataFile = &data;
  FakeSystem system;
  BufferLogArray log(table.state, system.Status());
  log.LogRecordImage(0, Filled(kTestRecordSize, 0x55));
  log.LogRecordImage(1, Filled(kTestRecordSize, 0x66));
  // The short write makes FlushBuffers throw, and both entries stay for a later flush.
  EXPECT_THROW(log.FlushBuffers(), Exception);
  EXPECT_EQ(log.Count(), 2);
  EXPECT_NE(log.Lookup(0), nullptr);
}

TEST(BufferLogTest, BadEntriesAreRefused) {
  TestTable table(2);
  FakeSystem system;
  BufferLogArray log(table.state, system.Status());
  // A negative record number and an image one byte shorter than a record are both refused, and
  // nothing is added.
  EXPECT_THROW(log.LogRecordImage(-1, Filled(kTestRecordSize, 0)), Exception);
  EXPECT_THROW(log.LogRecordImage(0, Filled(kTestRecordSize - 1, 0)), Exception);
  EXPECT_EQ(log.Count(), 0);
}

TEST(BufferLogTest, FlushIsDueAtEachLimit) {
  TestTable table(2);
  FakeSystem system;
  system.memory = 2000;  // byte limit 2000 / 20 + 1 = 101
  BufferLogArray log(table.state, system.Status());
  EXPECT_EQ(log.ByteLimit(), 101);
  EXPECT_FALSE(log.FlushIfDue());

  // Bytes: 88 buffered is below the limit, 132 reaches it.
  log.LogRecordImage(0, Filled(kTestRecordSize, 1));
  log.LogRecordImage(1, Filled(kTestRecordSize, 2));
  EXPECT_FALSE(log.FlushIfDue());
  log.LogRecordImage(0, Filled(kTestRecordSize, 3));
  // The third image brings the total to 3 * 44 = 132 bytes, which is at least 101, so the flush
  // happens and clears the log.
  EXPECT_TRUE(log.FlushIfDue());
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(table.ReadSlot(0), Filled(kTestRecordSize, 3));

  // Age: more than 1000 ms since the oldest entry.
  log.LogRecordImage(1, Filled(kTestRecordSize, 4));
  system.now += 600;
  log.LogRecordImage(0, Filled(kTestRecordSize, 5));
  system.now += 400;
  // Exactly 1000 ms have passed since the first of the two entries; the limit needs more than
  // that, so only the check at 1001 flushes.
  EXPECT_FALSE(log.FlushIfDue());
  system.now += 1;
  EXPECT_TRUE(log.FlushIfDue());

  // Ticks are compared in 32-bit arithmetic: the counter may wrap.
  system.now = 0xFFFFFF00u;
  log.LogRecordImage(1, Filled(kTestRecordSize, 4));
  // Starting at 0xFFFFFF00, the tick passes 0xFFFFFFFF after 256 ms, yet the elapsed time must
  // still come out as 1000 and then 1001.
  system.now += 1000;
  EXPECT_FALSE(log.FlushIfDue());
  system.now += 1;
  EXPECT_TRUE(log.FlushIfDue());

  // Entries: 10000 of them, whatever their size.
  system.memory = uint64_t{1} << 40;
  BufferLogArray many(table.state, system.Status());
  // With 2^40 bytes of memory the byte limit is held at kMaxBufferedBytes, so here the number of
  // entries decides.
  EXPECT_EQ(many.ByteLimit(), BufferLogArray::kMaxBufferedBytes);  // capped
  for (int i = 0; i < BufferLogArray::kMaxEntries - 1; ++i)
    many.LogRecordImage(i % 2, Filled(kTestRecordSize, 6));
  EXPECT_FALSE(many.FlushIfDue());
  // The kMaxEntries-th entry makes the flush due, even though the images alternate between only
  // two slots.
  many.LogRecordImage(0, Filled(kTestRecordSize, 7));
  EXPECT_TRUE(many.FlushIfDue());
}

}  // namespace
}  // namespace quillo
