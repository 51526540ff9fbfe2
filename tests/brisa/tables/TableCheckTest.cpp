/*
 * Checks that CheckTable reports nothing for a sound copy of the show table. Each case then starts
 * from a fresh copy, damages one of its three files in a single way and reopens read-only.
 * CheckTable must then return exactly the one expected line for that damage.
 */
#include <gtest/gtest.h>

#include "TestTableStore.h"
#include "base/LittleEndian.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/TableCheck.h"

namespace quillo {
namespace {

using testing::CopyShowPlain;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

using TableCheckTest = testing::OpenTableTest;

TEST_F(TableCheckTest, TheShowTableIsSound) {
  CopyShowPlain(dir_);
  user_.readOnly = true;
  ASSERT_EQ(Open(), kConnectOk);
  EXPECT_EQ(CheckTable(*manager_), std::vector<std::string>{});
}

TEST_F(TableCheckTest, EachDamageIsOneLine) {
  CopyShowPlain(dir_);
  const std::string dat = ReadWholeFile(dir_ / "Data.dat");
  const std::string idx = ReadWholeFile(dir_ / "Data.idx");
  const std::string bdf = ReadWholeFile(dir_ / "Data.bdf");
  // The cases treat the last six little-endian 32-bit values as the record order of the index, one
  // value per record.
  const size_t list = idx.size() - 6 * 4;
  struct Case {
    const char* file;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"Data.dat", dat + "xx", "Data.dat: file holds 3082 bytes, its 6 records end at 3080"},
      {"Data.idx",
       [&] {
         std::string b = idx;
         // Listing record 1 before record 0 breaks the sort order at position 1.
         StoreLE<int32_t>(b.data() + list, 1);
         StoreLE<int32_t>(b.data() + list + 4, 0);
         return b;
       }(),
       "Data.idx: index \"@id4711\" is out of order at position 1"},
      {"Data.idx",
       [&] {
         std::string b = idx;
         // Position 1 then repeats record 0, so record 1 is missing from the list.
         StoreLE<int32_t>(b.data() + list + 4, 0);
         return b;
       }(),
       "Data.idx: index \"@id4711\" does not list every record once"},
      {"Data.idx",
       [&] {
         std::string b = idx;
         // The leading value is the change the index was written at. Setting it to 5 marks the
         // index as stale against the table's change 6.
         StoreLE<int32_t>(b.data(), 5);
         return b;
       }(),
       "Data.idx: is stale: written at change 5, the table is at 6"},
      {"Data.bdf",
       [&] {
         std::string b = bdf;
         // One flipped bit in the blob file breaks the CRC of record 0's blob.
         b[0] = static_cast<char>(b[0] ^ 1);
         return b;
       }(),
       "Data.bdf: record 0 field \"Options\": Error in TBrisaDataManager.koReadBLOBValue - crc "
       "error"},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh files, so earlier damage does not carry over.
    CopyShowPlain(dir_);
    WriteWholeFile(dir_ / c.file, c.bytes);
    user_.readOnly = true;
    ASSERT_EQ(Open(), kConnectOk) << c.line;
    EXPECT_EQ(CheckTable(*manager_), std::vector<std::string>{c.line});
    // Closing the table here lets the next copy replace the files.
    manager_.reset();
  }
}

}  // namespace
}  // namespace quillo
