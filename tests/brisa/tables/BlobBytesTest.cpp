// The bytes a table's blob values leave in its blob data file, checked
// against bytes made here without the engine's write path: the plain value,
// zlib's own compress2 at level 1 (or a stored zlib stream laid out by hand
// for data deflate cannot shrink), then the cipher, zeros up to the end of
// the last block.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "TestTableStore.h"
#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"
#include "codecs/Cipher.h"

namespace quillo {
namespace {

using testing::ReadWholeFile;

constexpr int32_t kBlockSize = 64;
constexpr int32_t kBlobField = 1;
const char* const kPassword = "pw";

const std::vector<TFieldDefinition> kFields = {{"N", ftInteger, 0, false},
                                               {"Data", ftBlob, 0, false}};

// Text that deflate shrinks.
std::string Words(size_t size, uint32_t seed) {
  static const char* const words[] = {"slide ", "show ", "frame ", "fade ", "title "};
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < size) text += words[rng() % 5];
  text.resize(size);
  return text;
}

// Bytes that deflate cannot shrink.
std::string Noise(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(rng());
  return bytes;
}

std::string Compress2Level1(const std::string& plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string packed(size, '\0');
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 1),
      Z_OK);
  packed.resize(size);
  return packed;
}

// A zlib stream of stored blocks of at most 65,535 bytes.
std::string StoredZlibStream(const std::string& plain) {
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    const size_t length = std::min<size_t>(65535, plain.size() - at);
    out += static_cast<char>(at + length == plain.size() ? 1 : 0);
    for (const size_t half : {length, ~length & 0xFFFF}) {
      out += static_cast<char>(half & 0xFF);
      out += static_cast<char>((half >> 8) & 0xFF);
    }
    out.append(plain, at, length);
    at += length;
  } while (at < plain.size());
  const uLong sum =
      adler32(1, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size()));
  for (const int shift : {24, 16, 8, 0}) out += static_cast<char>((sum >> shift) & 0xFF);
  return out;
}

struct Value {
  std::string plain;
  // The compressor stores it in stored blocks: a large value deflate cannot shrink.
  bool storedWhenPacked = false;
};

// What the blob data file holds for a value: packed, then enciphered by a
// fresh cipher, as it is stored.
std::string Stored(const Value& value, uint8_t compression, bool encrypted) {
  std::string bytes = value.plain;
  if (compression == 1)
    bytes = value.storedWhenPacked ? StoredZlibStream(bytes) : Compress2Level1(bytes);
  if (encrypted)
    TCipher_Rijndael(kPassword).EncryptBuffer(bytes.data(), bytes.data(), bytes.size());
  return bytes;
}

// Lays the stored bytes over the blocks of the parts, zeros after them.
void Place(std::string& file, const std::string& bytes, const std::vector<BlobPart>& parts) {
  size_t at = 0;
  for (const BlobPart& part : parts) {
    const size_t room = static_cast<size_t>(part.BlockCount) * kBlockSize;
    std::string piece = bytes.substr(std::min(at, bytes.size()), room);
    piece.resize(room, '\0');
    file.replace(static_cast<size_t>(part.FirstBlock) * kBlockSize, room, piece);
    at += room;
  }
  // Whole blocks, the last one holding the last byte.
  EXPECT_GE(at, bytes.size());
  EXPECT_LT(at - bytes.size(), static_cast<size_t>(kBlockSize));
}

class BlobBytesTest : public testing::OpenTableTest {
 protected:
  void Create(bool encrypted, uint8_t compression) {
    user_.password = kPassword;
    TBrisaDataManager maker("B", store_);
    maker.EncryptNewTable = encrypted;
    maker.BLOBCompression = compression;
    maker.SetBLOBBlockSize(kBlockSize);
    maker.SetPassword(kPassword);
    maker.CreateTable(kFields, {}, 1000, false);
  }

  void AddRecord(int32_t n) {
    std::vector<uint8_t> image(static_cast<size_t>(manager_->RecordSize()), 0);
    image[static_cast<size_t>(manager_->State().geometry.AutoIncOffset())] =
        static_cast<uint8_t>(n);
    manager_->koAddRecord(image.data(), 0);
    manager_->Blobs().koAddBLOBRecord();
  }

  void Write(int32_t recNo, const std::string& bytes) {
    TMemoryStream value(bytes);
    manager_->WriteBLOBValue(value, kBlobField, recNo);
  }

  std::string Read(int32_t recNo) {
    TMemoryStream value;
    manager_->ReadBLOBValue(value, kBlobField, recNo);
    return std::string(value.Bytes());
  }
};

TEST_F(BlobBytesTest, StoredBytesFillTheirBlocksThenZeros) {
  // 1 byte; exactly one block; exactly two; a part-filled fourth block;
  // values past the size from which the compressor probes the data, one
  // of them in several stored blocks.
  const std::vector<Value> values = {{"x"},
                                     {Words(64, 1)},
                                     {Words(128, 2)},
                                     {Words(200, 3)},
                                     {Noise(64, 6)},
                                     {Words(20000, 4)},
                                     {Noise(20000, 5), true},
                                     {Words(70000, 7)},
                                     {Noise(140000, 8), true}};
  const auto count = static_cast<int32_t>(values.size());
  const Value freed{Words(3 * kBlockSize, 9)};
  for (const bool encrypted : {false, true}) {
    for (const uint8_t compression : {0, 1}) {
      SCOPED_TRACE("encrypted " + std::to_string(encrypted) + ", compression " +
                   std::to_string(int{compression}));
      Create(encrypted, compression);
      ASSERT_EQ(Open("B"), kConnectOk);
      for (int32_t r = 0; r <= count; ++r) AddRecord(r + 1);
      // The last record's value is deleted; its blocks, free once the index
      // is saved, are the first value's (and the rest of them stay free).
      Write(count, freed.plain);
      const std::vector<BlobPart> freedParts =
          manager_->Blobs().HeaderOf(kBlobField, count, "test").Parts;
      ASSERT_EQ(freedParts.size(), 1u);
      manager_->Blobs().DeleteBLOBValue(kBlobField, count);
      manager_->Blobs().SaveBlobHeaders(false);
      for (int32_t r = 0; r < count; ++r) Write(r, values[static_cast<size_t>(r)].plain);
      EXPECT_EQ(manager_->Blobs().HeaderOf(kBlobField, 0, "test").Parts[0].FirstBlock,
                freedParts[0].FirstBlock);
      const int32_t totalBlocks = manager_->Blobs().TotalBlocks;
      manager_.reset();

      std::string expected(static_cast<size_t>(totalBlocks) * kBlockSize, '\0');
      Place(expected, Stored(freed, compression, encrypted), freedParts);
      ASSERT_EQ(Open("B"), kConnectOk);
      for (int32_t r = 0; r < count; ++r) {
        const Value& value = values[static_cast<size_t>(r)];
        const std::string stored = Stored(value, compression, encrypted);
        const BlobHeader& header = manager_->Blobs().HeaderOf(kBlobField, r, "test");
        EXPECT_EQ(header.StoredSize, static_cast<int32_t>(stored.size())) << r;
        EXPECT_EQ(header.PlainSize, static_cast<int32_t>(value.plain.size())) << r;
        Place(expected, stored, header.Parts);
        EXPECT_TRUE(Read(r) == value.plain) << r;
      }
      manager_.reset();
      EXPECT_TRUE(ReadWholeFile(dir_ / "B.bdf") == expected);
      for (const char* ext : {".dat", ".idx", ".bif", ".bdf"})
        store_.DeleteTableFile(std::string("B") + ext, 0);
    }
  }
}

// Sizes from a damaged index are refused before room is made for them, and
// the stream is left empty.
TEST_F(BlobBytesTest, DamagedSizesAreRefusedBeforeReading) {
  struct Case {
    uint8_t compression;
    int32_t storedSize, plainSize;
    const char* message;
  };
  const Case cases[] = {
      {0, 2000000000, 2000000000, "blob header is damaged."},
      {0, 100, 101, "blob header is damaged."},
      {1, 100, 2000000000, "decompressing error, mode=1."},
      {1, 100, 0, "decompressing error, mode=1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedSize);
    Create(false, c.compression);
    ASSERT_EQ(Open("B"), kConnectOk);
    AddRecord(1);
    Write(0, Words(300, 1));
    BlobHeader& header = manager_->Blobs().HeaderOf(kBlobField, 0, "test");
    header.StoredSize =
        c.compression == 0 ? c.storedSize : std::min(c.storedSize, header.StoredSize);
    header.PlainSize = c.plainSize;
    TMemoryStream value("stale");
    try {
      manager_->ReadBLOBValue(value, kBlobField, 0);
      ADD_FAILURE() << "read a damaged value";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                std::string("Error in TBrisaDataManager.koReadBLOBValue - ") + c.message);
    }
    EXPECT_EQ(value.Size(), 0);
    manager_->Blobs().DeleteBLOBValue(kBlobField, 0);
    manager_.reset();
    for (const char* ext : {".dat", ".idx", ".bif", ".bdf"})
      store_.DeleteTableFile(std::string("B") + ext, 0);
  }
}

}  // namespace
}  // namespace quillo
