/*
 * Tests writing through TBrisaDataManager. A table with fields N, Name and a graphic blob and an
 * index ByN is created, records are added, changed and deleted, and the record images, index
 * lists, header counts and file bytes are checked after a reopen. Encrypted tables reject a wrong
 * password at open and report a damaged record only when it is read. Blob values take whole
 * blocks, and freed blocks come back into use only once the blob headers are saved. Each record
 * add or delete is paired with the matching blob store call so the two stay in step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "TestTableStore.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Pic, the third field, is blob field number 2 in the WriteBLOBValue and ReadBLOBValue calls.
const std::vector<TFieldDefinition> kFields = {
    {"N", ftInteger, 0, false}, {"Name", ftString, 20, false}, {"Pic", ftGraphic, 0, false}};

class RecordWritingTest : public testing::OpenTableTest {
 protected:
  // A separate manager creates the files; its settings must be set before CreateTable, and the
  // test then opens the table through the fixture.
  void Create(bool encrypted, uint8_t compression = 0, int32_t blockSize = 512) {
    TBrisaDataManager maker("T", store_);
    maker.EncryptNewTable = encrypted;
    maker.BLOBCompression = compression;
    maker.SetBLOBBlockSize(blockSize);
    maker.SetPassword(user_.password);
    maker.CreateTable(kFields, {{"ByN", "N", "", "", 0}}, 1000, false);
  }

  // A plain record image: N, Name, autoinc; the blob field not NULL.
  std::vector<uint8_t> Image(int32_t autoInc, int32_t n, const std::string& name) const {
    const TBrisaDataManager& m = *manager_;
    // The zeroed image leaves the null bitmap clear, so every field, the blob included, counts as
    // not NULL; name must fit in the 20-byte field.
    std::vector<uint8_t> image(static_cast<size_t>(m.RecordSize()), 0);
    StoreLE<int32_t>(image.data() + m.State().geometry.FieldOffsets[0], n);
    std::memcpy(image.data() + m.State().geometry.FieldOffsets[1], name.data(), name.size());
    StoreLE<int32_t>(image.data() + m.State().geometry.AutoIncOffset(), autoInc);
    return image;
  }

  void Add(int32_t autoInc, int32_t n, const std::string& name) {
    // The blob store gets a record for each data record, so their record numbers stay matched.
    manager_->koAddRecord(Image(autoInc, n, name).data(), 0);
    manager_->Blobs().koAddBLOBRecord();
  }

  int32_t N(int32_t recNo) {
    return LoadLE<int32_t>(manager_->RecordImage(recNo) +
                           manager_->State().geometry.FieldOffsets[0]);
  }

  // Index 0 is the default autoinc index and index 1 is ByN.
  std::vector<int32_t> List(size_t index) { return manager_->Indexes()[index].records.to_vector(); }
};

TEST_F(RecordWritingTest, RecordsAddedChangedAndDeletedReachTheFilesAndIndexes) {
  Create(false);
  ASSERT_EQ(Open("T"), kConnectOk);
  // N = 100 - i runs opposite to autoinc 1..10, so ByN lists the records in reverse.
  for (int32_t i = 0; i < 10; ++i) Add(i + 1, 100 - i, "r" + std::to_string(i));
  EXPECT_EQ(manager_->State().tableHeader.RecordCount, 10);
  EXPECT_EQ(manager_->State().tableHeader.LastAutoIncValue, 10);
  EXPECT_EQ(List(1), (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

  // Record 3 of 10 goes: the last record moves into its slot.
  EXPECT_EQ(manager_->koDeleteRecord(0, 3), 8);  // where the moved record now stands
  manager_->Blobs().koDeleteBLOBRecord(3);
  // 91 is N of the old record 9, 100 - 9.
  EXPECT_EQ(N(3), 91);
  EXPECT_EQ(List(0), (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7, 8, 3}));
  EXPECT_EQ(List(1), (std::vector<int32_t>{3, 8, 7, 6, 5, 4, 2, 1, 0}));

  // N of record 0 becomes the smallest: it moves to the front of ByN.
  EXPECT_EQ(manager_->koModifyRecord(Image(1, 5, "r0").data(), 1, 0), 0);
  EXPECT_EQ(List(1), (std::vector<int32_t>{0, 3, 8, 7, 6, 5, 4, 2, 1}));
  // An autoinc below the last one leaves LastAutoIncValue alone.
  manager_->koAddRecord(Image(4, 50, "late").data(), 0);
  manager_->Blobs().koAddBLOBRecord();
  EXPECT_EQ(manager_->State().tableHeader.LastAutoIncValue, 10);
  // Kept to check that the data file header and the first four bytes of the index file both hold
  // this count after the close.
  const int32_t changes = manager_->State().tableHeader.ChangeCount;
  manager_.reset();

  const std::string dat = ReadWholeFile(dir_ / "T.dat");
  // 10 records: ten added, one deleted, one more added.
  EXPECT_EQ(LoadLE<int32_t>(dat.data() + 264), 10);       // RecordCount
  EXPECT_EQ(LoadLE<int32_t>(dat.data() + 280), changes);  // ChangeCount
  EXPECT_EQ(LoadLE<int32_t>(ReadWholeFile(dir_ / "T.idx").data()), changes);
  ASSERT_EQ(Open("T"), kConnectOk);
  EXPECT_EQ(N(0), 5);
  EXPECT_EQ(N(3), 91);
  EXPECT_EQ(N(9), 50);
  // The late record 9 with N = 50 falls between record 0 (N = 5) and record 3 (N = 91).
  EXPECT_EQ(List(1), (std::vector<int32_t>{0, 9, 3, 8, 7, 6, 5, 4, 2, 1}));
  EXPECT_TRUE(manager_->Indexes()[1].Built);
}

TEST_F(RecordWritingTest, EncryptedTablesCheckThePasswordAndEachRecord) {
  user_.password = "secret";
  Create(true);
  ASSERT_EQ(Open("T"), kConnectOk);  // no records yet: any password would do
  for (int32_t i = 0; i < 4; ++i) Add(i + 1, i * 11, "name" + std::to_string(i));
  // slot2 is the file offset of record 2 and nameAt the offset of Name inside a record, used to
  // damage one name byte.
  const int32_t slot2 = manager_->State().DataOffset + 2 * manager_->RecordSize();
  const int32_t nameAt = manager_->State().geometry.FieldOffsets[1];
  manager_.reset();

  std::string dat = ReadWholeFile(dir_ / "T.dat");
  EXPECT_EQ(dat.find("name2"), std::string::npos);  // field data is enciphered
  for (const char* wrong : {"", "Secret"}) {
    user_.password = wrong;
    const auto start = std::chrono::steady_clock::now();
    // Both an empty password and one that differs only by case are refused; a non-empty wrong one
    // takes at least 256 ms to refuse.
    EXPECT_EQ(Open("T"), kConnectBadPassword) << wrong;
    if (*wrong != '\0') {
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(256));
    }
  }
  user_.password = "secret";
  dat[static_cast<size_t>(slot2 + nameAt)] ^= 0x40;
  WriteWholeFile(dir_ / "T.dat", dat);
  ASSERT_EQ(Open("T"), kConnectOk);
  // Records 1 and 3 still decode; only reading record 2 meets the damaged byte.
  EXPECT_EQ(N(1), 11);
  EXPECT_EQ(N(3), 33);
  try {
    N(2);
    FAIL() << "damaged record read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Error in TBrisaDataManager.ChangeBufferEncryption - crc calc error, decoding 2");
  }
}

// A stream that is not a memory stream: values written from it are read
// through the stream instead of where they lie.
class ForwardingStream : public TStream {
 public:
  explicit ForwardingStream(TMemoryStream& inner) : inner_(inner) {}
  int64_t Read(void* buffer, int64_t count) override { return inner_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return inner_.Write(buffer, count); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return inner_.Seek(offset, origin); }
  void SetSize(int64_t size) override { inner_.SetSize(size); }

 private:
  // Held by reference, so the memory stream must outlive this wrapper, as it does inside the write
  // lambda.
  TMemoryStream& inner_;
};

TEST_F(RecordWritingTest, BlobValuesTakeWholeBlocksAndReuseFreedOnes) {
  for (uint8_t compression : {0, 1}) {
    // The compressed table is also encrypted: values are packed, then enciphered.
    user_.password = "pw";
    // Blocks are 64 bytes, so a 64-byte value fills one block exactly and 65 bytes take two.
    Create(compression != 0, compression, 64);
    ASSERT_EQ(Open("T"), kConnectOk);
    Add(1, 1, "a");
    Add(2, 2, "b");
    TBlobStore& blobs = manager_->Blobs();
    const auto write = [&](int32_t recNo, const std::string& bytes, bool inMemory = true) {
      TMemoryStream value;
      value.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      ForwardingStream forwarding(value);
      manager_->WriteBLOBValue(inMemory ? static_cast<TStream&>(value) : forwarding, 2, recNo);
    };
    const auto read = [&](int32_t recNo) {
      TMemoryStream value;
      manager_->ReadBLOBValue(value, 2, recNo);
      return std::string(static_cast<const char*>(value.Memory()),
                         static_cast<size_t>(value.Size()));
    };
    const std::string block(64, 'x');
    write(0, block);
    if (compression == 0) {
      EXPECT_EQ(blobs.HeaderOf(2, 0, "test").Parts.size(), 1u);
      EXPECT_EQ(blobs.HeaderOf(2, 0, "test").Parts[0].BlockCount, 1);
      write(1, block + "y");
      EXPECT_EQ(blobs.HeaderOf(2, 1, "test").Parts[0].BlockCount, 2);
      // One block for record 0 plus two for record 1 make 3.
      EXPECT_EQ(blobs.TotalBlocks, 3);
      // Freed blocks are not taken while the saved index points to them;
      // once it is saved, they serve the next value of their size.
      manager_->Blobs().DeleteBLOBValue(2, 1);
      write(1, block + "y");
      // The two freed blocks are still named by the saved headers, so the new value takes two more
      // and the total becomes 5.
      EXPECT_EQ(blobs.TotalBlocks, 5);
      manager_->Blobs().SaveBlobHeaders(false);
      manager_->Blobs().DeleteBLOBValue(2, 1);
      manager_->Blobs().SaveBlobHeaders(false);
      write(1, block + "z");
      // After saving, the freed blocks serve the next 65-byte value, so the total stays at 5 and
      // one earlier freed part is still listed.
      EXPECT_EQ(blobs.TotalBlocks, 5);
      EXPECT_EQ(blobs.freeParts.size(), 1u);  // the blocks of record 1's first value
    } else {
      write(1, block + "z");
    }
    // The value is written through the forwarding stream; reading back gives only "BMbitmap", so
    // the eight bytes in front are not stored as part of the value.
    const std::string graphic = std::string("\x01\0\0\x01\0\0\0\0BMbitmap", 16);
    write(0, graphic, false);
    manager_.reset();
    ASSERT_EQ(Open("T"), kConnectOk) << int{compression};
    EXPECT_EQ(read(0), "BMbitmap");
    EXPECT_EQ(read(1), block + "z");
    manager_.reset();
    // All four table files are deleted so the next pass creates a fresh table.
    for (const char* ext : {".dat", ".idx", ".bif", ".bdf"})
      store_.DeleteTableFile(std::string("T") + ext, 0);
  }
}

}  // namespace
}  // namespace quillo
