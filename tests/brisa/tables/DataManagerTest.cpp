/*
 * Opens tables that the test did not create through the engine and checks what TBrisaDataManager
 * reads from them. The fixture's Open connects user_ to a manager over the files in dir_. These
 * files come either from CopyShowPlain, a layout B show table of six records and three blob
 * fields, or from SmallTable, layout A files at a chosen version. Other tests damage bytes, remove
 * or pad files, switch user_ to read-only or cache-disabled, and reset manager_ between opens
 * before the files are read or rewritten. Blob values are checked against a JSON dump that holds
 * each value's size and SHA-256.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../container/TestFiles.h"
#include "TestTableStore.h"
#include "TestTables.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "brisa/container/EngineFile.h"
#include "brisa/container/MemoryFile.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/TableHeaders.h"
#include "codecs/Hash.h"
#include "codecs/Sha256.h"
#include "codecs/StringFormats.h"

namespace quillo {
namespace {

using testing::DirectoryTableStore;
using testing::ReadWholeFile;
using testing::SmallTable;
using testing::TableUser;
using testing::TempDir;
using testing::WriteWholeFile;

using testing::CopyShowPlain;

using DataManagerTest = testing::OpenTableTest;

TEST_F(DataManagerTest, OpensTheShowTableInLayoutB) {
  CopyShowPlain(dir_);
  ASSERT_EQ(Open(), kConnectOk);
  const TBrisaDataManager& m = *manager_;
  EXPECT_DOUBLE_EQ(m.State().tableHeader.Version, 4.5);
  EXPECT_EQ(m.State().tableHeader.AutoIncName, "id4711");
  EXPECT_EQ(m.State().tableHeader.AutoIncKind, 0xFC);
  EXPECT_EQ(m.State().tableHeader.LastAutoIncValue, 6);
  EXPECT_EQ(m.State().tableHeader.RecordCount, 6);
  EXPECT_EQ(m.State().tableHeader.ChangeCount, 6);
  ASSERT_EQ(m.State().fieldHeaders.size(), 4u);
  // The stored type numbers of the four fields, in order.
  const std::pair<const char*, int> fields[] = {
      {"Options", 16}, {"Music", 15}, {"Comment", 1}, {"Image", 17}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m.State().fieldHeaders[i].Name, fields[i].first);
    EXPECT_EQ(m.State().fieldHeaders[i].FieldType, fields[i].second);
  }
  EXPECT_EQ(m.State().fieldHeaders[2].Size, 256);
  EXPECT_TRUE(m.HasBlobFields());
  EXPECT_EQ(m.BlobFieldCount(), 3);
  // 284 + 4 * 267 header bytes; 256 data bytes + 32 trailer per record.
  EXPECT_EQ(m.State().DataOffset, 1352);
  EXPECT_EQ(m.State().geometry.DataSize, 256);
  EXPECT_EQ(m.State().geometry.NullBitmapSize, 1);
  EXPECT_EQ(m.RecordSize(), 288);
  // Names match without regard to case; the autoinc column's name gives -1 and an unknown name
  // gives -2, or throws when the second argument is true.
  EXPECT_EQ(m.InternalGetFieldNo("COMMENT", false), 2);
  EXPECT_EQ(m.InternalGetFieldNo("ID4711", false), -1);
  EXPECT_EQ(m.InternalGetFieldNo("nope", false), -2);
  EXPECT_THROW(m.InternalGetFieldNo("nope", true), Exception);
}

TEST_F(DataManagerTest, OpensLayoutAFiles) {
  // Both layout A versions give the same layout: data starts at 120, records are 45 bytes and Name
  // sits at offset 4.
  for (double version : {4.0, 2.2}) {
    WriteWholeFile(dir_ / "T.dat", SmallTable(version, {{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}}));
    WriteWholeFile(dir_ / "T.idx", "");
    ASSERT_EQ(Open("T"), kConnectOk) << version;
    const TBrisaDataManager& m = *manager_;
    EXPECT_DOUBLE_EQ(m.State().tableHeader.Version, version);
    EXPECT_EQ(m.State().tableHeader.AutoIncName, "id7");
    EXPECT_EQ(m.State().tableHeader.RecordCount, 3);
    ASSERT_EQ(m.State().fieldHeaders.size(), 2u);
    EXPECT_EQ(m.State().fieldHeaders[1].Name, "Name");
    EXPECT_EQ(m.State().fieldHeaders[1].Required, 1);
    EXPECT_EQ(m.State().geometry.FieldOffsets[1], 4);
    EXPECT_EQ(m.State().DataOffset, 120);
    EXPECT_EQ(m.RecordSize(), 45);
    EXPECT_FALSE(m.HasBlobFields());
    // Releasing the manager before the next pass rewrites T.dat.
    manager_.reset();
  }
}

TEST(TableVersionTest, AFileWithoutAValidVersionIsTakenAs21) {
  // at40 and at268 are the doubles stored at those offsets, and read is the version expected back.
  struct Case {
    double at40, at268;
    double read;
  } cases[] = {{4.0, 0, 4.0},   {1.12, 0, 1.12}, {1.11, 0, 2.1}, {0, 4.5, 4.5},
               {0, 4.499, 2.1}, {9.5, 0, 2.1},   {0, 0, 2.1},    {4.6, 4.5, 4.5}};
  // In these cases 4.5 at 268 wins even over 4.6 at 40, while 4.499 there is not taken; at 40, 4.0
  // and 1.12 are kept while 1.11 and 9.5 are not; a file with no accepted value reads as 2.1.
  for (const Case& c : cases) {
    MemoryFile file("T.dat", FileRole::Table);
    file.Open(true);
    std::string bytes(300, '\0');
    StoreLE<double>(bytes.data() + 40, c.at40);
    StoreLE<double>(bytes.data() + 268, c.at268);
    file.WriteBuffer(bytes.data(), 300);
    EXPECT_DOUBLE_EQ(DetectTableVersion(file), c.read) << c.at40 << " " << c.at268;
  }
}

TEST_F(DataManagerTest, OldTablesAreConvertedWhenWritable) {
  WriteWholeFile(dir_ / "T.dat", SmallTable(2.0, {{1, 10, "a"}, {2, 20, "B"}, {3, 30, "c"}}));
  WriteWholeFile(dir_ / "T.idx", "");
  user_.readOnly = true;
  // A read-only open must refuse the conversion by throwing, not by returning a status.
  try {
    Open("T");
    FAIL() << "converted a read-only table";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Error in TBrisaDataManager.ConvertToCurrentTable - table is in ReadOnly mode!");
  }
  user_.readOnly = false;
  ASSERT_EQ(Open("T"), kConnectOk);
  // Reopening after the reset checks that the converted file on disk opens as version 4.5.
  manager_.reset();
  ASSERT_EQ(Open("T"), kConnectOk);
  TBrisaDataManager& m = *manager_;
  EXPECT_DOUBLE_EQ(m.State().tableHeader.Version, 4.5);
  EXPECT_EQ(m.State().DataOffset, 284 + 2 * 267);
  // A layout B header for two fields, followed by the three 45-byte records.
  EXPECT_EQ(ReadWholeFile(dir_ / "T.dat").size(), 284u + 2 * 267 + 3 * 45);
  for (int32_t r = 0; r < 3; ++r) {
    const uint8_t* record = m.RecordImage(r);
    // Each converted record holds the second SmallTable value at offset 0 and the first at offset
    // 13.
    EXPECT_EQ(LoadLE<int32_t>(record), 10 * (r + 1));
    EXPECT_EQ(LoadLE<int32_t>(record + 13), r + 1);
  }
  // The conversion also builds the "@@Name" index.
  EXPECT_GE(m.Indexes().Find("@@Name"), 0);
}

TEST_F(DataManagerTest, ANewerEngineVersionIsRefused) {
  CopyShowPlain(dir_);
  std::string dat = ReadWholeFile(dir_ / "Data.dat");
  // Version 4.6 at 268, above the 4.5 this engine writes.
  StoreLE<double>(dat.data() + 268, 4.6);
  WriteWholeFile(dir_ / "Data.dat", dat);
  // Open only reports failure; OpenFiles, called directly below, throws a message with both
  // versions to two decimals.
  EXPECT_EQ(Open(), kConnectFilesFailed);
  TBrisaDataManager m("Data", store_);
  m.SetStoreMode(tsmNormal);
  try {
    m.OpenFiles(false);
    FAIL() << "opened";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Error in TBrisaDataManager.OpenTable - Invalid db engine version in file "
              "Data.dat (version = 4.60, internalCurrentVersion = 4.50) !");
  }
}

TEST_F(DataManagerTest, MissingAndDamagedFiles) {
  // With no files in dir_, the open reports that there is no table rather than a failure.
  EXPECT_EQ(Open(), kConnectNoTable);

  CopyShowPlain(dir_);
  std::string dat = ReadWholeFile(dir_ / "Data.dat");
  struct Damage {
    size_t offset;
    int32_t value;
  } damages[] = {{260, 1000000}, {260, -1}, {264, 7}, {264, -5}, {284 + 2 * 267 + 259, 70000}};
  for (const Damage& d : damages) {
    std::string bad = dat;
    StoreLE<int32_t>(bad.data() + d.offset, d.value);
    WriteWholeFile(dir_ / "Data.dat", bad);
    EXPECT_EQ(Open(), kConnectFilesFailed) << d.offset << " " << d.value;
  }
  // A file cut to 30 bytes, shorter than the header, also fails.
  WriteWholeFile(dir_ / "Data.dat", dat.substr(0, 30));
  EXPECT_EQ(Open(), kConnectFilesFailed);
}

TEST_F(DataManagerTest, OneRecordPagesOfAReadOnlyTableReadTheFileBytes) {
  CopyShowPlain(dir_);
  const std::string dat = ReadWholeFile(dir_ / "Data.dat");
  user_.readOnly = true;
  user_.cacheDisabled = true;
  ASSERT_EQ(Open(), kConnectOk);
  // In read-only mode with the cache off, records are not loaded as a whole table, so each
  // RecordImage must come from its own slot; the repeats and backward steps revisit slots after
  // others were read.
  ASSERT_FALSE(manager_->Records()->WholeTable());
  for (int32_t r : {0, 1, 2, 3, 4, 5, 5, 3, 0}) {
    const std::string slot = dat.substr(static_cast<size_t>(manager_->State().SlotOffset(r)), 288);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(manager_->RecordImage(r)), 288), slot) << r;
  }
}

TEST_F(DataManagerTest, AMissingIndexFileIsMadeOnlyWhenWritable) {
  CopyShowPlain(dir_);
  std::filesystem::remove(dir_ / "Data.idx");
  user_.readOnly = true;
  // In read-only mode the missing index file makes the open fail and none is created; a writable
  // open makes it.
  EXPECT_EQ(Open(), kConnectFilesFailed);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Data.idx"));
  user_.readOnly = false;
  EXPECT_EQ(Open(), kConnectOk);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Data.idx"));
}

TEST_F(DataManagerTest, AnOverlongDataFileIsCutOnlyWhenWritable) {
  CopyShowPlain(dir_);
  const std::string dat = ReadWholeFile(dir_ / "Data.dat");
  WriteWholeFile(dir_ / "Data.dat", dat + "junk");
  user_.readOnly = true;
  // The read-only open leaves the four junk bytes in place; the writable open below cuts the file
  // back to its exact length.
  ASSERT_EQ(Open(), kConnectOk);
  manager_.reset();
  EXPECT_EQ(ReadWholeFile(dir_ / "Data.dat"), dat + "junk");
  user_.readOnly = false;
  ASSERT_EQ(Open(), kConnectOk);
  manager_.reset();
  EXPECT_EQ(ReadWholeFile(dir_ / "Data.dat"), dat);
}

TEST_F(DataManagerTest, HeadersWrittenBackAreTheBytesRead) {
  CopyShowPlain(dir_);
  const std::string dat = ReadWholeFile(dir_ / "Data.dat");
  ASSERT_EQ(Open(), kConnectOk);
  // Writing the headers back leaves the file byte for byte as it was read, and ReadTableHeader
  // still gives six records.
  manager_->SaveTableHeaders();
  EXPECT_EQ(manager_->ReadTableHeader().RecordCount, 6);
  manager_.reset();
  EXPECT_EQ(ReadWholeFile(dir_ / "Data.dat"), dat);
}

TEST_F(DataManagerTest, DatasetsShareTheManagerAndItsStoreMode) {
  CopyShowPlain(dir_);
  ASSERT_EQ(Open(), kConnectOk);
  TableUser second, inMemory;
  inMemory.inMemory = true;
  // A second user joins the same manager, while a user with inMemory set is refused with an
  // exception.
  EXPECT_EQ(manager_->ConnectDataset(second), kConnectOk);
  EXPECT_THROW(manager_->ConnectDataset(inMemory), Exception);
  EXPECT_EQ(manager_->DatasetCount(), 2u);
  // DisconnectDataset returns false while user_ is still attached, and true when user_, the last
  // one, leaves.
  EXPECT_FALSE(manager_->DisconnectDataset(second));
  EXPECT_TRUE(manager_->DisconnectDataset(user_));
}

TEST_F(DataManagerTest, ReadsEveryBlobOfTheShowTable) {
  CopyShowPlain(dir_);
  ASSERT_EQ(Open(), kConnectOk);
  EXPECT_EQ(manager_->Blobs().blobFileHeader.RecordCount, 6);
  std::ifstream dump(std::string(QUILLO_TEST_DATA) + "/tables/show-plain.dump.jsonl");
  std::string line;
  int32_t recNo = 0;
  int values = 0;
  // Each dump line is one record, in record order; fields 0, 1 and 3 are the blob fields.
  while (std::getline(dump, line)) {
    const auto record = nlohmann::json::parse(line);
    for (int32_t field : {0, 1, 3}) {
      const auto& want = record[manager_->State().fieldHeaders[static_cast<size_t>(field)].Name];
      TMemoryStream value;
      // The stream is pre-filled with "old" so the checks show that a read replaces its contents
      // and leaves it empty for a null value.
      value.WriteBuffer("old", 3);
      manager_->ReadBLOBValue(value, field, recNo);
      if (want.is_null()) {
        EXPECT_EQ(value.Size(), 0) << recNo << " " << field;
        continue;
      }
      EXPECT_EQ(value.Size(), want["size"].get<int64_t>());
      // After a read the stream is rewound to its start.
      EXPECT_EQ(value.Position(), 0);
      EXPECT_EQ(HashBufferToText(NewHash<THash_SHA256>, value.Memory(), static_cast<size_t>(value.Size()),
                                 kLowercaseHexFormat),
                want["sha256"].get<std::string>());
      ++values;
    }
    ++recNo;
  }
  EXPECT_EQ(recNo, 6);
  // At least six values must be non-null, so reads that all come back empty do not pass.
  EXPECT_GE(values, 6);
}

TEST_F(DataManagerTest, DamagedBlobsGiveErrorsNotData) {
  CopyShowPlain(dir_);
  std::string bdf = ReadWholeFile(dir_ / "Data.bdf");
  // XOR with 0x5A changes every byte of the blob data, so the stored CRC no longer matches.
  for (char& byte : bdf) byte = static_cast<char>(byte ^ 0x5A);
  WriteWholeFile(dir_ / "Data.bdf", bdf);
  ASSERT_EQ(Open(), kConnectOk);
  TMemoryStream value;
  try {
    manager_->ReadBLOBValue(value, 0, 0);
    FAIL() << "damaged value read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error in TBrisaDataManager.koReadBLOBValue - crc error");
  }
  EXPECT_THROW(manager_->ReadBLOBValue(value, 2, 0), Exception);  // not a blob field
  EXPECT_THROW(manager_->ReadBLOBValue(value, 0, 6), Exception);  // no such record

  manager_.reset();
  // A blob index whose first four bytes give a size of 24, as a new table's does, followed by
  // seven bytes that are not a valid image; Open throws here instead of returning a status.
  WriteWholeFile(dir_ / "Data.bif", std::string("\x18\0\0\0garbage", 11));
  EXPECT_THROW(Open(), Exception);
}

TEST_F(DataManagerTest, ABlobIndexImageIsReadBackAsWritten) {
  CopyShowPlain(dir_);
  ASSERT_EQ(Open(), kConnectOk);
  TBlobStore& blobs = manager_->Blobs();
  const auto before = blobs.headers;
  // Writes the blob index out again; after reopening, each header must match in stored size, CRC
  // and part count.
  blobs.SaveBlobHeaders(true);
  manager_.reset();
  ASSERT_EQ(Open(), kConnectOk);
  const auto& after = manager_->Blobs().headers;
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].StoredSize, before[i].StoredSize);
    EXPECT_EQ(after[i].Crc, before[i].Crc);
    EXPECT_EQ(after[i].Parts.size(), before[i].Parts.size());
  }
}

}  // namespace
}  // namespace quillo
