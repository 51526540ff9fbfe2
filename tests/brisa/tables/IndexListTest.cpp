/*
 * Exercises TIndexList through a table opened by the fixture: loading a sample index file and
 * saving it back unchanged, building indexes with InternalAddIndex and checking their record order
 * by type, NULLs, direction and case. It also covers lookups among equal keys, recovery from stale
 * or damaged index files and leaving temporary indexes out of the saved file. Tables are written
 * with SmallTable from records of autoinc, N and Name, and an empty .idx file makes the open
 * produce only the default index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "TestTableStore.h"
#include "TestTables.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/tables/Collation.h"
#include "brisa/tables/IndexList.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo {
namespace {

using testing::CopyShowPlain;
using testing::ReadWholeFile;
using testing::SmallRecord;
using testing::SmallTable;
using testing::WriteWholeFile;

using IndexListTest = testing::OpenTableTest;

// Turns a brace list into a vector so it can be compared with to_vector and with header field
// numbers.
std::vector<int32_t> Ints(std::initializer_list<int32_t> values) {
  return values;
}

TEST_F(IndexListTest, LoadsTheShowTablesIndexAndWritesItBackByteForByte) {
  CopyShowPlain(dir_);
  // The original bytes are read before Open so that SaveIndexes can be checked against them
  // afterwards.
  const std::string idx = ReadWholeFile(dir_ / "Data.idx");
  ASSERT_EQ(Open(), kConnectOk);
  TIndexList& indexes = manager_->Indexes();
  ASSERT_EQ(indexes.Count(), 1u);
  const TTableIndex& index = indexes[0];
  EXPECT_EQ(index.header.Name, "@id4711");
  EXPECT_EQ(index.header.FieldNumbers, Ints({-1}));
  EXPECT_EQ(index.header.Ascending, std::vector<uint8_t>{0xFF});
  EXPECT_EQ(index.header.CaseInsensitive, std::vector<uint8_t>{0});
  EXPECT_EQ(index.header.Options, 2);
  EXPECT_TRUE(index.Built);
  EXPECT_EQ(index.records.to_vector(), Ints({0, 1, 2, 3, 4, 5}));
  // Find matches the name without regard to case: "@ID4711" finds "@id4711" at 0.
  EXPECT_EQ(indexes.Find("@ID4711"), 0);

  indexes.SaveIndexes();
  EXPECT_EQ(ReadWholeFile(dir_ / "Data.idx"), idx);
}

// Records whose physical order differs from every key order.
const std::vector<SmallRecord> kRecords = {
    {5, 30, "delta"}, {0x80000000u, std::nullopt, "Alpha"}, {2, -7, std::nullopt}, {9, 30, "alpha"},
    {3, 12, "Bravo"},
};

// kRecords give N values 30, NULL, -7, 30, 12 and names delta, Alpha, NULL, alpha, Bravo for
// records 0 to 4.
TEST_F(IndexListTest, KeysOrderByTypeWithNullsFirstAndAutoIncUnsigned) {
  InitCollation("C.UTF-8");
  WriteWholeFile(dir_ / "T.dat", SmallTable(4.0, kRecords));
  WriteWholeFile(dir_ / "T.idx", "");
  ASSERT_EQ(Open("T"), kConnectOk);
  TIndexList& indexes = manager_->Indexes();
  ASSERT_EQ(indexes.Count(), 1u);  // the empty index file gave the default index
  EXPECT_EQ(indexes[0].header.Name, "@id7");
  // The default index follows autoinc as unsigned: 2 (record 2), 3 (4), 5 (0), 9 (3), then
  // 0x80000000 (1) last.
  EXPECT_EQ(indexes[0].records.to_vector(), Ints({2, 4, 0, 3, 1}));

  struct Case {
    const char* name;
    std::vector<std::string> fields, cases, orders;
    std::vector<int32_t> want;
  } cases[] = {
      {"byN", {"N"}, {"no"}, {"up"}, {1, 2, 4, 0, 3}},
      {"byNDown", {"N"}, {"no"}, {"down"}, {0, 3, 4, 2, 1}},
      {"byNThenId", {"N", "id7"}, {"no", "no"}, {"down", "down"}, {0, 3, 4, 2, 1}},
      {"byNameCase", {"Name"}, {"yes"}, {"up"}, {2, 1, 3, 4, 0}},
  };
  for (const Case& c : cases) {
    indexes.InternalAddIndex(c.name, c.fields, false, false, 0, c.cases, c.orders);
    const TTableIndex& index = indexes[static_cast<size_t>(indexes.Find(c.name))];
    if (std::string(c.name) == "byNameCase") {
      // "Alpha" and "alpha" are equal without case: either order is right.
      EXPECT_EQ(index.records[0], 2);
      EXPECT_EQ(std::vector<int32_t>(index.records.begin_at(3), index.records.end()), Ints({4, 0}));
    } else {
      EXPECT_EQ(index.records.to_vector(), c.want) << c.name;
    }
  }
  // byName is the position the next added index takes in the list.
  const size_t byName = indexes.Count();
  indexes.InternalAddIndex("byNameAllDesc", {"Name"}, true, false, 0, {"no"}, {"up"});
  EXPECT_EQ(indexes[byName].records.to_vector().back(), 2);  // NULL last when descending
  // A name that differs from "byN" only by case is rejected, as is a field that does not exist.
  EXPECT_THROW(indexes.InternalAddIndex("BYN", {"N"}, false, false, 0, {"no"}, {"up"}), Exception);
  EXPECT_THROW(indexes.InternalAddIndex("x", {"nope"}, false, false, 0, {"no"}, {"up"}), Exception);
}

// Single-field indexes are sorted on keys taken out of the records; the
// result must be the order of the record comparison, NULLs and ties included.
TEST_F(IndexListTest, SortedKeysFollowTheRecordComparison) {
  InitCollation("C.UTF-8");
  std::vector<SmallRecord> records;
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  const char* const words[] = {"apple", "Apple", "APPLE", "banana", "b", "", "zeta", "Zeta", "\xe9t\xe9"};
  // About one record in 7 gets N NULL and one in 5 gets Name NULL; N lies in -20..20 and the words
  // include case variants, an empty string and non-ASCII bytes.
  for (uint32_t i = 0; i < 500; ++i) {
    const uint32_t r = next() >> 8;
    std::optional<int32_t> n;
    if (r % 7 != 0) n = static_cast<int32_t>(r % 41) - 20;
    std::optional<std::string> name;
    if (r % 5 != 0) name = words[(r / 7) % 9];
    records.push_back({next() >> 4, n, name});
  }
  WriteWholeFile(dir_ / "T.dat", SmallTable(4.0, records));
  WriteWholeFile(dir_ / "T.idx", "");
  ASSERT_EQ(Open("T"), kConnectOk);
  TIndexList& indexes = manager_->Indexes();
  // Eight indexes are added, two fields × two case settings × two directions; the check loop also
  // covers the default index at 0.
  for (const char* field : {"N", "Name"})
    for (const char* caseless : {"no", "yes"})
      for (const char* order : {"up", "down"}) {
        const std::string name = std::string(field) + caseless + order;
        indexes.InternalAddIndex(name, {field}, false, false, 0, {caseless}, {order});
      }
  for (size_t x = 0; x < indexes.Count(); ++x) {
    const TTableIndex& index = indexes[x];
    // Sorting a copy of the list must give 0..499, so each index lists every record exactly once.
    std::vector<int32_t> sorted = index.records.to_vector();
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), records.size());
    for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], static_cast<int32_t>(i));
    // Each neighbouring pair must compare at most 0 under the index's own record comparison, so
    // ties and NULLs may sit in any order that comparison allows.
    for (size_t i = 0; i + 1 < index.records.size(); ++i) {
      const std::vector<uint8_t> a(manager_->RecordImage(index.records[i]),
                                   manager_->RecordImage(index.records[i]) + manager_->RecordSize());
      ASSERT_LE(CompareRecordKeys(index.header, manager_->State(), a.data(),
                                  manager_->RecordImage(index.records[i + 1])),
                0)
          << index.header.Name << " at " << i;
    }
  }
}

TEST_F(IndexListTest, FindsEveryRecordAmongEqualKeys) {
  std::vector<SmallRecord> records;
  // N = i % 3 gives 14 records with N = 0, 13 with N = 1 and 13 with N = 2, so byN holds long runs
  // of equal keys.
  for (uint32_t i = 0; i < 40; ++i) records.push_back({i + 1, static_cast<int32_t>(i % 3), "x"});
  WriteWholeFile(dir_ / "T.dat", SmallTable(4.0, records));
  WriteWholeFile(dir_ / "T.idx", "");
  ASSERT_EQ(Open("T"), kConnectOk);
  TIndexList& indexes = manager_->Indexes();
  indexes.InternalAddIndex("byN", {"N"}, false, false, 0, {"no"}, {"up"});
  for (int32_t recNo = 0; recNo < 40; ++recNo) {
    // FindInIndex must find each record's own entry in index 1, not just some entry with an equal
    // key.
    const int32_t at = indexes.FindInIndex(1, recNo);
    ASSERT_GE(at, 0) << recNo;
    EXPECT_EQ(indexes[1].records[static_cast<size_t>(at)], recNo);
  }
  // A record with N = 1 belongs after the last N = 1 entry and before the first N = 2.
  const int32_t at = indexes.InsertPosition(1, manager_->RecordImage(1));
  // 14 entries with N = 0 plus 13 with N = 1 end at position 27.
  EXPECT_EQ(at, 27);
}

TEST_F(IndexListTest, StaleAndDamagedIndexFilesAreRebuiltNotErrors) {
  // An index file with byN is saved and then damaged in one place per case before reopening.
  WriteWholeFile(dir_ / "T.dat", SmallTable(4.0, kRecords, 9));
  WriteWholeFile(dir_ / "T.idx", "");
  ASSERT_EQ(Open("T"), kConnectOk);
  manager_->Indexes().InternalAddIndex("byN", {"N"}, false, false, 0, {"no"}, {"up"});
  manager_->Indexes().SaveIndexes();
  manager_.reset();
  const std::string saved = ReadWholeFile(dir_ / "T.idx");

  struct Damage {
    const char* what;
    size_t offset;
    int32_t value;
    size_t expectedIndexes;
  } damages[] = {
      {"stale change count", 0, 8, 2},
      {"list entry out of range", saved.size() - 4, 77, 2},
      {"no definitions", 4, 0, 1},
      {"too many definitions", 4, 3, 1},
      {"key field beyond the table", 16 + 21 + 4, 5, 1},
      {"key field count zero", 16 + 21, 0, 1},
  };
  for (const Damage& d : damages) {
    std::string bad = saved;
    StoreLE<int32_t>(bad.data() + d.offset, d.value);
    WriteWholeFile(dir_ / "T.idx", bad);
    // Read-only open so that rebuilding does not write back over the damaged file, which is
    // checked after the close.
    user_.readOnly = true;
    ASSERT_EQ(Open("T"), kConnectOk) << d.what;
    TIndexList& indexes = manager_->Indexes();
    ASSERT_EQ(indexes.Count(), d.expectedIndexes) << d.what;
    EXPECT_EQ(indexes[0].records.to_vector(), Ints({2, 4, 0, 3, 1})) << d.what;
    if (d.expectedIndexes == 2) {
      // byN is rebuilt in N order with NULL record 1 first, the same as in the key order test.
      EXPECT_EQ(indexes[1].records.to_vector(), Ints({1, 2, 4, 0, 3})) << d.what;
    }
    manager_.reset();
    // Read-only: the damaged file stays as it was.
    EXPECT_EQ(ReadWholeFile(dir_ / "T.idx"), bad) << d.what;
  }
}

// The index named "$_IDX_1" is left out of the saved file, so reopening gives the default index
// and byName, with byName built over all five records.
TEST_F(IndexListTest, TemporaryIndexesAreNeverStored) {
  WriteWholeFile(dir_ / "T.dat", SmallTable(4.0, kRecords));
  WriteWholeFile(dir_ / "T.idx", "");
  ASSERT_EQ(Open("T"), kConnectOk);
  manager_->Indexes().InternalAddIndex("$_IDX_1", {"N"}, false, false, 0, {"no"}, {"up"});
  manager_->Indexes().InternalAddIndex("byName", {"Name"}, false, false, 0, {"no"}, {"up"});
  manager_->Indexes().SaveIndexes();
  manager_.reset();
  ASSERT_EQ(Open("T"), kConnectOk);
  TIndexList& indexes = manager_->Indexes();
  ASSERT_EQ(indexes.Count(), 2u);
  EXPECT_EQ(indexes[1].header.Name, "byName");
  EXPECT_TRUE(indexes[1].Built);
  EXPECT_EQ(indexes[1].records.size(), 5u);
}

}  // namespace
}  // namespace quillo
