/*
 * Tests TPageFileManager, a paged container stored after a part header. It covers the checksummed
 * container header it writes and checks on open. It covers page records, whose 32-byte stored
 * header carries the next-page link, checksum, page type, encryption type and checksum type. It
 * covers range reads and writes that join the data parts of listed pages into one byte run.
 * Helpers open files on disk or in memory and rewrite header fields with a fresh checksum, so each
 * case tests only the field it changes; failures are read through LastError codes or Exception
 * messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/container/PageFile.h"
#include "brisa/container/PartHeader.h"
#include "codecs/Checksums.h"

namespace quillo {
namespace {

using testing::ContainerFixture;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// Mode values passed in ContainerOptions; a kReadOnly open reports ReadOnly() and refuses writes
// and growth in the tests below.
constexpr uint32_t kCreate = TPageFileManager::kCreateMode;
constexpr uint32_t kReadOnly = 0;
constexpr uint32_t kReadWrite = 2;

// Opens an existing container; an Exception from the constructor reaches the caller, which
// OpenFailure relies on.
std::unique_ptr<TPageFileManager> Open(const std::string& path, uint32_t mode = kReadWrite,
                                       bool inMemory = false) {
  return std::make_unique<TPageFileManager>(path,
                                            ContainerOptions{.mode = mode, .inMemory = inMemory});
}

// With 4096-byte pages the data part of each page is 4064 bytes, 32 fewer than the page size;
// tests damage the in-memory stream through File().
std::unique_ptr<TPageFileManager> CreateInMemory(int32_t pageSize = 4096,
                                                 int32_t extentPageCount = 8) {
  return std::make_unique<TPageFileManager>("memory.bsfs",
                                            ContainerOptions{.mode = kCreate,
                                                             .inMemory = true,
                                                             .pageSize = pageSize,
                                                             .extentPageCount = extentPageCount});
}

// The container header in a file whose container starts right after its part header.
constexpr size_t kHeaderAt = kPartHeaderSize;

// Stores value at the header offset and makes the header checksum right again.
void PatchHeader(std::string& file, size_t offset, int32_t value) {
  // The value goes in first so that the checksum computed next already covers it.
  StoreLE<int32_t>(file.data() + kHeaderAt + offset, value);
  // The checksum at offset 8 is the XOR-32 of the header bytes from offset 12 to the end, so any
  // field at offset 12 or later can be changed and still pass the check.
  StoreLE<uint32_t>(file.data() + kHeaderAt + 8,
                    Xor32Words(file.data() + kHeaderAt + 12, kContainerHeaderSize - 12));
}

// Returns the Exception message of a read-only open, or "opened" when the container loads, so
// cases can compare the texts directly.
std::string OpenFailure(const std::string& path) {
  try {
    Open(path, kReadOnly);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "opened";
}

TEST(PageFileTest, NewContainerIsItsHeaderAsTheTableGivesIt) {
  TempDir dir;
  const std::string path = dir / "h_empty.bsfs";
  // A temporary creates the file and closes it at the end of the statement, leaving only the bytes
  // of a new, empty container.
  TPageFileManager(path, {.mode = kCreate});
  const std::string file = ReadWholeFile(path);

  // Worked out by hand: magic, checksum, version 2.12, page size 4096,
  // 8 pages per extent, first extent page 1, page count 1, all else zero.
  std::string expected(kContainerHeaderSize, '\0');
  const unsigned char start[] = {'K',  'O',  'S',  'F',  'S',  'S',  'G',  'N',  0x1C, 0xBE,
                                 0x07, 0x40, 0x14, 0xAE, 0x07, 0x40, 0x00, 0x10, 0x00, 0x00,
                                 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  std::memcpy(expected.data(), start, sizeof start);
  // PageCount is the only later field that is set: 1, counting page 0, in which the header sits.
  expected[48] = 1;  // PageCount
  // The file is the part header plus one container header; page 0 is not padded to a full page
  // until pages are added.
  ASSERT_EQ(file.size(), kPartHeaderSize + kContainerHeaderSize);
  EXPECT_EQ(file.substr(kHeaderAt), expected);
  // The checked-in fixture is the starting point of other tests, so it must match what creation
  // writes.
  EXPECT_EQ(file, ContainerFixture("h_empty.bsfs"));
}

TEST(PageFileTest, StoredHeaderFieldsMatchTheKnownContainer) {
  // Expected values come from the info object of the fixture's JSON description, not from the
  // container code.
  const nlohmann::json info = nlohmann::json::parse(ContainerFixture("a_plain.json"))["info"];
  auto pageFile = Open(std::string(QUILLO_TEST_DATA) + "/container/a_plain.bsfs", kReadOnly);
  const TContainerHeader& h = pageFile->Header();
  EXPECT_EQ(h.HeaderChecksum, info["header_checksum"].get<uint32_t>());
  EXPECT_EQ(h.PageSize, info["page_size"].get<int32_t>());
  EXPECT_EQ(pageFile->PageDataSize(), info["page_data_size"].get<int32_t>());
  EXPECT_EQ(h.ExtentPageCount, info["extent_page_count"].get<int32_t>());
  EXPECT_EQ(h.FirstExtentPage, info["first_extent_page"].get<int32_t>());
  EXPECT_EQ(h.GAMPageCount, info["gam_page_count"].get<int32_t>());
  EXPECT_EQ(h.PFSPageCount, info["pfs_page_count"].get<int32_t>());
  EXPECT_EQ(h.DirPageCount, info["dir_page_count"].get<int32_t>());
  EXPECT_EQ(h.FirstDirPage, info["first_dir_page"].get<int32_t>());
  EXPECT_EQ(h.DirItemCount, info["dir_item_count"].get<int32_t>());
  EXPECT_EQ(h.PageCount, info["page_count"].get<int32_t>());
  EXPECT_EQ(h.EncryptionType, info["encryption_type"].get<int>());
  EXPECT_EQ(h.Version, 2.12f);
  // File().Size() is the stream size, which leaves out the part header.
  EXPECT_EQ(pageFile->File().Size(), info["stream_size"].get<int64_t>());
  EXPECT_TRUE(pageFile->ReadOnly());
}

TEST(PageFileTest, DamagedHeadersFailToOpenCleanly) {
  const std::string corrupted =
      "TBSingleFileSystem.LoadHeader - Invalid BSFS file, header is corrupted.";
  struct Case {
    const char* name;
    size_t offset;
    int32_t value;
    std::string message;
  };
  // Offsets into the container header: 16 page size, 20 extent page count, 24 first extent page,
  // 28 a count that must not be negative, 40 first directory page, 48 page count, and 224 the
  // encryption type byte. A message may be a fragment, since only a search for it is done.
  // PageCount 1 fits this fixture's 256-byte stream even with 4096-byte pages, while 2 does not.
  const Case cases[] = {
      {"page size below 600", 16, 599,
       "TPageFileManager.Create - page size should be >= 600bytes ."},
      {"page size zero", 16, 0, "TPageFileManager.Create - page size should be >= 600bytes ."},
      {"odd page size", 16, 5000, "page size should be 600, 4096 or 8192 bytes."},
      {"extent count zero", 20, 0,
       "TPageFileManager.Create - extent page count should be >= 1 Page."},
      {"extent count unfit", 20, 3, "extent page count 3 does not suit pages of 4096 bytes."},
      {"extent count huge", 20, 1 << 30, "does not suit"},
      {"extent count of other pages", 20, 16, "extent page count 16 does not suit"},
      {"extent count large", 20, 25352, "does not suit"},
      {"first extent page", 24, 2, corrupted + " FirstExtentPage is 2, not 1."},
      {"page count zero", 48, 0, corrupted + " PageCount 0 does not fit a stream of 256 bytes."},
      {"page count beyond stream", 48, 2, "PageCount 2 does not fit"},
      {"page count huge", 48, INT32_MAX, "does not fit"},
      {"page count negative", 48, -5, "does not fit"},
      {"negative map count", 28, -1, "count is negative"},
      {"dir page beyond", 40, 7, "FirstDirPage 7 is not a page."},
      {"encryption type", 224, 2, "EncryptionType 2 is unknown."},
  };
  TempDir dir;
  const std::string good = ContainerFixture("h_empty.bsfs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = good;
    // The encryption type is one byte, so it is stored directly. Rewriting PageCount with its
    // unchanged value 1 only recomputes the checksum over the changed byte.
    if (c.offset == 224) {
      file[kHeaderAt + 224] = static_cast<char>(c.value);
      PatchHeader(file, 48, 1);
    } else {
      PatchHeader(file, c.offset, c.value);
    }
    WriteWholeFile(dir / "c", file);
    // The second OpenFailure call runs only when the search fails, to show the actual message.
    EXPECT_NE(OpenFailure(dir / "c").find(c.message), std::string::npos) << OpenFailure(dir / "c");
  }

  // A changed byte without a new checksum, a short header, no container at
  // all, no file: the fixed messages. The version is never looked at.
  std::string file = good;
  // Offset 100 lies in the checksummed range, so changing it without PatchHeader leaves the stored
  // checksum wrong.
  file[kHeaderAt + 100] = 1;
  WriteWholeFile(dir / "c", file);
  EXPECT_EQ(OpenFailure(dir / "c"), corrupted);
  // A header cut off after 200 of its bytes gives the same corrupted-header message.
  WriteWholeFile(dir / "c", good.substr(0, kPartHeaderSize + 200));
  EXPECT_EQ(OpenFailure(dir / "c"), corrupted);
  // With no part header at all the message differs and names only the file.
  WriteWholeFile(dir / "c", std::string(2000, 'x'));
  EXPECT_EQ(OpenFailure(dir / "c"), "File c has corrupted header.");
  EXPECT_EQ(OpenFailure(dir / "none"), "File '" + (dir / "none") + "' not found");
  file = good;
  // Offset 12, rewritten along with a fresh checksum, does not stop the open.
  PatchHeader(file, 12, 12345);
  WriteWholeFile(dir / "c", file);
  EXPECT_EQ(OpenFailure(dir / "c"), "opened");
}

TEST(PageFileTest, CreateChecksItsParametersAndTheCreation) {
  TempDir dir;
  // Returns the creation's Exception message, or "created".
  const auto create = [&](const std::string& path, int32_t pageSize, int32_t extentPageCount) {
    try {
      TPageFileManager(path,
                       {.mode = kCreate, .pageSize = pageSize, .extentPageCount = extentPageCount});
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("created");
  };
  EXPECT_EQ(create(dir / "a", 599, 8),
            "TPageFileManager.Create - page size should be >= 600bytes .");
  EXPECT_EQ(create(dir / "a", 4096, 0),
            "TPageFileManager.Create - extent page count should be >= 1 Page.");
  // Both parameter errors are raised before any file is made.
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
  // Each of these pairs is accepted. The header cases above show that an extent page count that
  // does not suit the page size, such as 16 with 4096-byte pages, is refused on open.
  for (const auto& [pageSize, extent] : {std::pair{600, 2}, {4096, 8}, {8192, 16}})
    EXPECT_EQ(create(dir / "a", pageSize, extent), "created");
  // A foreign file is never replaced; the huge file's reason is reported.
  WriteWholeFile(dir / "host", "not a container");
  const std::string message = create(dir / "host", 4096, 8);
  EXPECT_NE(message.find("TPageFileManager.Create - cannot create"), std::string::npos);
  EXPECT_NE(message.find("is not a container part file"), std::string::npos) << message;
  EXPECT_EQ(ReadWholeFile(dir / "host"), "not a container");
}

// Fills a page record with a recognisable pattern.
void Fill(TPageRecord& rec, int seed) {
  // Byte i is (i * 13 + seed) mod 256, so pages filled with different seeds differ.
  for (size_t i = 0; i < rec.OwnedData.size(); ++i)
    rec.OwnedData[i] = static_cast<uint8_t>((i * 13 + static_cast<size_t>(seed)) % 256);
}

TEST(PageFileTest, PagesKeepTheirHeaderAndChecksumByType) {
  auto pageFile = CreateInMemory();
  ASSERT_TRUE(pageFile->AddPages(3));
  TPageRecord rec;
  pageFile->InitPageRecord(rec);
  EXPECT_EQ(rec.NextPageNo, -1);
  // 4064 is the 4096-byte page less the 32-byte page header.
  EXPECT_EQ(rec.OwnedData.size(), 4064u);

  // XOR-32 of 01 02 03 04 | 10 00 00 00 and zeros; CRC-16/ARC of "123456789" is BB3D.
  struct Case {
    uint8_t checksumType;
    std::string data;
    uint32_t checksum;
  };
  // Only the first size bytes are checksummed, so for type 1 that is the nine characters. Type 7
  // stores a checksum of 0.
  const Case cases[] = {
      {0, std::string("\x01\x02\x03\x04\x10\0\0\0", 8) + std::string(4056, '\0'), 0x04030211u},
      {1, "123456789", 0xBB3Du},
      {7, "anything", 0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.checksumType));
    pageFile->InitPageRecord(rec);
    std::memcpy(rec.pData, c.data.data(), c.data.size());
    rec.ChecksumType = c.checksumType;
    rec.PageType = 6;
    rec.NextPageNo = 2;
    const auto size = static_cast<int32_t>(c.data.size());
    // The size argument limits the checksum to the first size bytes of the data.
    ASSERT_TRUE(pageFile->WritePage(rec, 1, {}, size));
    EXPECT_EQ(rec.Checksum, c.checksum);

    // The stored page header, byte for byte.
    uint8_t stored[kPageHeaderSize];
    // Page 1 begins one page size, 4096 bytes, into the stream.
    pageFile->File().SetPosition(4096);
    pageFile->File().ReadBuffer(stored, kPageHeaderSize);
    // Stored layout: next page at 0 and checksum at 4, both little-endian, then single bytes for
    // the page type at 8, the encryption type at 9 and the checksum type at 10.
    EXPECT_EQ(LoadLE<int32_t>(stored), 2);
    EXPECT_EQ(LoadLE<uint32_t>(stored + 4), c.checksum);
    EXPECT_EQ(stored[8], 6);
    EXPECT_EQ(stored[9], 0);
    EXPECT_EQ(stored[10], c.checksumType);

    TPageRecord back;
    pageFile->InitPageRecord(back);
    ASSERT_TRUE(pageFile->ReadPage(back, 1, {}, size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.pData), c.data.size()), c.data);
    EXPECT_EQ(back.NextPageNo, 2);

    // A changed data byte fails the check, unless the type checks nothing.
    pageFile->File().SetPosition(4096 + kPageHeaderSize + 2);
    pageFile->File().WriteBuffer("\x55", 1);
    // Types 0 and 1 detect the changed byte and fail with -11; type 7 checks nothing, so the read
    // succeeds with error 0.
    EXPECT_EQ(pageFile->ReadPage(back, 1, {}, size), c.checksumType > 1);
    EXPECT_EQ(pageFile->LastError(), c.checksumType > 1 ? 0 : -11);
  }
}

TEST(PageFileTest, SizeZeroReadsOnlyThePageHeader) {
  auto pageFile = CreateInMemory();
  ASSERT_TRUE(pageFile->AddPages(1));
  TPageRecord rec;
  pageFile->InitPageRecord(rec);
  rec.PageType = 5;
  ASSERT_TRUE(pageFile->WritePage(rec, 1));
  // A default record has no data buffer, and a size of 0 never touches it.
  TPageRecord header;  // no data buffer at all
  ASSERT_TRUE(pageFile->ReadPage(header, 1, {}, 0));
  EXPECT_EQ(header.PageType, 5);
  EXPECT_THROW(
      try { pageFile->ReadPage(header, 1); } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TPageFileManager.ReadPage - pData is nil.");
        throw;
      },
      Exception);
}

TEST(PageFileTest, EncryptedPagesReadBackPlainWhileTheBufferHoldsCiphertext) {
  auto pageFile = CreateInMemory();
  ASSERT_TRUE(pageFile->AddPages(2));
  TPageRecord rec;
  pageFile->InitPageRecord(rec);
  Fill(rec, 1);
  const std::vector<uint8_t> plain = rec.OwnedData;
  rec.EncryptionType = 1;
  rec.ChecksumType = 1;
  ASSERT_TRUE(pageFile->WritePage(rec, 1, "page key"));
  // Encryption happens in the caller's buffer, so after the write OwnedData holds ciphertext.
  EXPECT_NE(rec.OwnedData, plain);

  // The stored data are the caller's ciphertext, and the checksum covers them.
  std::vector<uint8_t> stored(4064);
  pageFile->File().SetPosition(4096 + kPageHeaderSize);
  pageFile->File().ReadBuffer(stored.data(), 4064);
  EXPECT_EQ(stored, rec.OwnedData);
  // The checksum is taken after encryption, over the bytes as stored.
  EXPECT_EQ(rec.Checksum, Crc16Arc(stored.data(), stored.size()));

  TPageRecord back;
  pageFile->InitPageRecord(back);
  ASSERT_TRUE(pageFile->ReadPage(back, 1, "page key"));
  EXPECT_EQ(back.OwnedData, plain);
  // Without a key (this container has none) decryption cannot run.
  EXPECT_FALSE(pageFile->ReadPage(back, 1));
  // The same -12 is given below for an unknown stored encryption type.
  EXPECT_EQ(pageFile->LastError(), -12);
  // Encrypting without a key fails the same way on writing.
  rec.EncryptionType = 1;
  // With no key the write fails with -13 rather than raising.
  EXPECT_FALSE(pageFile->WritePage(rec, 2));
  EXPECT_EQ(pageFile->LastError(), -13);
  // An unknown stored type fails the read; writing one raises.
  rec.EncryptionType = 0;
  rec.ChecksumType = 9;
  // An unknown checksum type is accepted when writing.
  ASSERT_TRUE(pageFile->WritePage(rec, 2));
  // Byte 9 of page 2's stored header is its encryption type; 2 is a type the read does not know.
  pageFile->File().SetPosition(2 * 4096 + 9);
  pageFile->File().WriteBuffer("\x02", 1);
  EXPECT_FALSE(pageFile->ReadPage(back, 2));
  EXPECT_EQ(pageFile->LastError(), -12);
  rec.EncryptionType = 2;
  EXPECT_THROW(pageFile->WritePage(rec, 2), Exception);
}

TEST(PageFileTest, RangeReadsDeliverThePagesDataInListOrder) {
  // 600-byte pages hold 568 data bytes each, so 80 pages make ranges of many pages in a small
  // stream.
  auto pageFile = CreateInMemory(600, 2);
  constexpr int32_t kPages = 80;
  constexpr int64_t kData = 568;
  ASSERT_TRUE(pageFile->AddPages(kPages));
  std::vector<std::string> plain(kPages + 1);
  TPageRecord rec;
  for (int32_t page = 1; page <= kPages; ++page) {
    pageFile->InitPageRecord(rec);
    Fill(rec, page);
    plain[static_cast<size_t>(page)].assign(reinterpret_cast<char*>(rec.pData), kData);
    // Every third page is encrypted, so one range mixes encrypted and plain pages under the one
    // key.
    rec.EncryptionType = page % 3 == 0 ? 1 : 0;
    ASSERT_TRUE(pageFile->WritePage(rec, page, "page key"));
  }
  // A run longer than one read takes, a jump back, and pages on their own.
  std::vector<int32_t> list;
  // 71 pages in a row, then 2, 3, 80 and 1: 75 pages, 42600 bytes in all.
  for (int32_t page = 5; page <= 75; ++page) list.push_back(page);
  for (const int32_t page : {2, 3, 80, 1}) list.push_back(page);
  std::string all;
  for (const int32_t page : list) all += plain[static_cast<size_t>(page)];
  const auto total = static_cast<int64_t>(all.size());

  // The buffer starts as '?' and only the first got bytes are kept, so unfilled bytes never
  // compare; a negative result counts as none.
  const auto read = [&](const std::vector<int32_t>& pages, int64_t offset, int64_t count) {
    std::string out(static_cast<size_t>(count), '?');
    const int64_t got = pageFile->ReadPageRange(
        pages, offset, reinterpret_cast<uint8_t*>(out.data()), count, "page key");
    return out.substr(0, static_cast<size_t>(std::max<int64_t>(got, 0)));
  };
  struct Case {
    int64_t offset;
    int64_t count;
  };
  // The case 567, 2 takes the last byte of page 5 and the first of page 6. The case 300 with 70
  // pages' worth ends inside a later page. total + 1000 asks for more than the list holds and gets
  // just total bytes, with no error.
  for (const Case c : {Case{0, total}, Case{100, total - 100}, Case{567, 2}, Case{5, 10},
                       Case{300, kData * 70}, Case{0, kData}, Case{0, total + 1000}}) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.count));
    EXPECT_EQ(read(list, c.offset, c.count),
              all.substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.count)));
    EXPECT_EQ(pageFile->LastError(), 0);
  }

  // A damaged page ends the range where it begins; so does a page the container lacks.
  pageFile->File().SetPosition(pageFile->PagePosition(7) + kPageHeaderSize + 10);
  pageFile->File().WriteBuffer("\x55", 1);
  // From offset 100 the result is the rest of page 5 plus all of page 6, 1036 bytes; the damaged
  // page 7 adds nothing.
  EXPECT_EQ(read(list, 100, total - 100), all.substr(100, 2 * kData - 100));
  EXPECT_EQ(pageFile->LastError(), -11);
  // Page 81 is past the 80 pages, so the read stops after pages 1 and 2 with -7.
  EXPECT_EQ(read({1, 2, kPages + 1, 3}, 0, 4 * kData), plain[1] + plain[2]);
  EXPECT_EQ(pageFile->LastError(), -7);
  // Page 0 is refused the same way, and nothing is delivered.
  EXPECT_EQ(read({0, 1}, 0, 2 * kData), "");
  EXPECT_EQ(pageFile->LastError(), -7);
  // A stream cut inside a page gives the short-read codes.
  pageFile->File().SetSize(pageFile->PagePosition(kPages) + kPageHeaderSize + 5);
  EXPECT_EQ(read({79, 80}, 0, 2 * kData), plain[79]);
  EXPECT_EQ(pageFile->LastError(), -9);
  // Ending inside page 80's header instead gives -7.
  pageFile->File().SetSize(pageFile->PagePosition(kPages) + 5);
  EXPECT_EQ(read({79, 80}, 0, 2 * kData), plain[79]);
  EXPECT_EQ(pageFile->LastError(), -7);
}

TEST(PageFileTest, RangeWritesMakeDataPagesAndKeepTheRestOfPartPages) {
  auto pageFile = CreateInMemory(600, 2);
  constexpr int32_t kPages = 80;
  constexpr size_t kData = 568;
  ASSERT_TRUE(pageFile->AddPages(kPages));
  // Every page starts as its own pattern, so kept bytes can be told apart.
  std::vector<std::string> expected(kPages + 1);
  TPageRecord rec;
  for (int32_t page = 1; page <= kPages; ++page) {
    pageFile->InitPageRecord(rec);
    Fill(rec, page);
    // Pages 1, 3 and 5 link to page 12, so the test can tell which written pages keep their stored
    // header.
    rec.NextPageNo = page == 1 || page == 3 || page == 5 ? 12 : -1;
    expected[static_cast<size_t>(page)].assign(reinterpret_cast<char*>(rec.pData), kData);
    ASSERT_TRUE(pageFile->WritePage(rec, page, "page key"));
  }
  std::vector<int32_t> list;
  // 68 pages, 3 to 70, then page 1.
  for (int32_t page = 3; page <= 70; ++page) list.push_back(page);
  list.push_back(1);
  // From byte 100 of page 3 to byte 49 of page 1: part, 67 whole pages, part.
  std::string bytes(kData - 100 + 67 * kData + 50, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 253);
  for (const uint8_t encryption : {0, 1}) {
    SCOPED_TRACE(int(encryption));
    // After the count come page type 6 and the encryption type; the result is the number of bytes
    // written.
    ASSERT_EQ(
        pageFile->WritePageRange(list, 100, reinterpret_cast<const uint8_t*>(bytes.data()),
                                 static_cast<int64_t>(bytes.size()), 6, encryption, "page key"),
        static_cast<int64_t>(bytes.size()));
    // Both passes write the same bytes, so reapplying these replacements gives the same
    // expectations on the second pass.
    expected[3].replace(100, kData - 100, bytes, 0, kData - 100);
    for (size_t i = 1; i <= 67; ++i)
      expected[3 + i] = bytes.substr(kData - 100 + (i - 1) * kData, kData);
    expected[1].replace(0, 50, bytes, bytes.size() - 50, 50);
    for (int32_t page = 1; page <= kPages; ++page) {
      SCOPED_TRACE(page);
      TPageRecord back;
      pageFile->InitPageRecord(back);
      ASSERT_TRUE(pageFile->ReadPage(back, page, "page key"));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(back.pData), kData),
                expected[static_cast<size_t>(page)]);
      // Pages 2 and 71 to 80 are outside the list, so only their data is compared.
      const bool written = page == 1 || (page >= 3 && page <= 70);
      if (!written) continue;
      // The stored header: a data page of this encryption, XOR-32 over the stored bytes.
      std::string stored(600, '\0');
      pageFile->File().SetPosition(pageFile->PagePosition(page));
      pageFile->File().ReadBuffer(stored.data(), 600);
      // Pages written in part keep their link; whole ones are written afresh.
      EXPECT_EQ(LoadLE<int32_t>(stored.data()), page == 1 || page == 3 ? 12 : -1);
      // Checksum type 0 is stored, and its XOR-32 covers the stored bytes, which are ciphertext in
      // the encrypted pass.
      EXPECT_EQ(LoadLE<uint32_t>(stored.data() + 4), Xor32Words(stored.data() + 32, kData));
      EXPECT_EQ(stored[8], 6);
      EXPECT_EQ(stored[9], static_cast<char>(encryption));
      EXPECT_EQ(stored[10], 0);
    }
  }
  // A part page that cannot be read stops the write there; the pages before it are written.
  pageFile->File().SetPosition(pageFile->PagePosition(1) + kPageHeaderSize + 3);
  pageFile->File().WriteBuffer("\x55", 1);
  const std::string ones(2 * kData, '\x01');
  // Page 75 is written whole. Page 1 then needs its old data for the 10-byte partial write, and
  // the failed read ends the call after 568 bytes with -11.
  EXPECT_EQ(
      pageFile->WritePageRange(std::vector<int32_t>{75, 1}, 0,
                               reinterpret_cast<const uint8_t*>(ones.data()), kData + 10, 6, 0),
      static_cast<int64_t>(kData));
  EXPECT_EQ(pageFile->LastError(), -11);
  // Page 75 was written with encryption type 0, so it reads back without a key.
  ASSERT_TRUE(pageFile->ReadPage(rec, 75));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.pData), kData), ones.substr(0, kData));
}

TEST(PageFileTest, ShortStreamsGiveTheirErrorCodes) {
  auto pageFile = CreateInMemory();
  ASSERT_TRUE(pageFile->AddPages(2));
  TPageRecord rec;
  pageFile->InitPageRecord(rec);
  ASSERT_TRUE(pageFile->WritePage(rec, 1));
  ASSERT_TRUE(pageFile->WritePage(rec, 2));

  // Page 2 begins at byte 8192; keeping its header and 100 data bytes gives -9.
  pageFile->File().SetSize(2 * 4096 + kPageHeaderSize + 100);
  EXPECT_FALSE(pageFile->ReadPage(rec, 2));
  EXPECT_EQ(pageFile->LastError(), -9);
  // Keeping only 10 bytes of page 2's header gives -7.
  pageFile->File().SetSize(2 * 4096 + 10);
  EXPECT_FALSE(pageFile->ReadPage(rec, 2));
  EXPECT_EQ(pageFile->LastError(), -7);
  // A successful read clears the previous error to 0.
  EXPECT_TRUE(pageFile->ReadPage(rec, 1));
  EXPECT_EQ(pageFile->LastError(), 0);
  // Beyond the end of the stream the stream itself raises.
  EXPECT_THROW(pageFile->ReadPage(rec, 5), Exception);

  // A read-only container cannot be written or grown.
  TempDir dir;
  // A temporary creates the file with pages 1 and 2 and closes it before the read-only open.
  TPageFileManager(dir / "c", {.mode = kCreate}).AddPages(2);
  auto readOnly = Open(dir / "c", kReadOnly);
  EXPECT_FALSE(readOnly->WritePage(rec, 1));
  // -8 marks a write refused by a read-only container.
  EXPECT_EQ(readOnly->LastError(), -8);
  EXPECT_FALSE(readOnly->AddPages(1));
  // Page 0 plus the two added pages; the refused AddPages changed nothing.
  EXPECT_EQ(readOnly->Header().PageCount, 3);
}

TEST(PageFileTest, AddPagesGrowsByWholePagesAndSavesTheHeader) {
  TempDir dir;
  {
    TPageFileManager pageFile(dir / "c", {.mode = kCreate, .pageSize = 600, .extentPageCount = 2});
    // No new page, but page 0 is now whole.
    ASSERT_TRUE(pageFile.AddPages(0));
    EXPECT_EQ(pageFile.Header().PageCount, 1);
    // File().Size() counts only the stream, so page 0 alone is one 600-byte page.
    EXPECT_EQ(pageFile.File().Size(), 600);
    ASSERT_TRUE(pageFile.AddPages(4));
    // Five pages of 600 bytes: page 0 and the four new ones.
    EXPECT_EQ(pageFile.File().Size(), 5 * 600);
    EXPECT_FALSE(pageFile.AddPages(-1));
    // A negative count and INT32_MAX are both refused, and PageCount stays at 5.
    EXPECT_FALSE(pageFile.AddPages(INT32_MAX));
    EXPECT_EQ(pageFile.Header().PageCount, 5);
  }
  // The manager left scope above; the reopened header shows PageCount was saved.
  auto reopened = Open(dir / "c");
  EXPECT_EQ(reopened->Header().PageCount, 5);
  EXPECT_EQ(reopened->Header().PageSize, 600);
  // On disk the part header comes before the five pages.
  EXPECT_EQ(ReadWholeFile(dir / "c").size(), kPartHeaderSize + 5 * 600);
}

}  // namespace
}  // namespace quillo
