/*
 * Tests ContainerFileSystem, which keeps a tree of files inside one container file that can spill
 * into numbered part files. Files are reached through integer handles from FileOpen, then worked
 * with by FileSeek, FileRead, FileWrite, FileSetSize and FileClose; a failed call leaves its code
 * in LastError. Directory(), Maps() and FreeSpace() expose the directory items, page lists and
 * free-page state, so the tests can check pages directly. The tests cover an injected Env,
 * zero-fill on growth, reopening, delete rules, per-file and container passwords, checksum-damaged
 * pages and read-only containers. Mode kCreate makes a container; mode 0 refuses every change.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestFiles.h"
#include "base/Exception.h"
#include "base/os/MemEnv.h"
#include "brisa/container/ContainerFileSystem.h"
#include "brisa/container/ContainerTableFile.h"
#include "brisa/container/PartHeader.h"

namespace quillo {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;

constexpr uint32_t kCreate = TPageFileManager::kCreateMode;

// An empty password leaves the container unencrypted.
std::unique_ptr<ContainerFileSystem> Open(const std::string& path, uint32_t mode,
                                          const std::string& password = {}) {
  return std::make_unique<ContainerFileSystem>(
      path, ContainerOptions{.mode = mode, .password = password});
}

// FileSeek takes the handle, an origin (0 from the start, 1 from the current position) and an
// offset. At most 64 KiB is read, so the files read this way must stay smaller than that.
std::string ReadAll(ContainerFileSystem& fs, int32_t handle) {
  fs.FileSeek(handle, 0, 0);
  std::string bytes(1 << 16, '\0');
  bytes.resize(static_cast<size_t>(fs.FileRead(handle, bytes.data(), int64_t(bytes.size()))));
  return bytes;
}

int64_t Write(ContainerFileSystem& fs, int32_t handle, const std::string& bytes) {
  return fs.FileWrite(handle, bytes.data(), static_cast<int64_t>(bytes.size()));
}

TEST(ContainerFileSystemTest, LivesInTheEnvItIsGiven) {
  MemEnv memory;
  ASSERT_TRUE(memory.CreateDirectories("/shows").Ok());
  {
    ContainerFileSystem fs("/shows/c.bsfs",
                           {.mode = kCreate, .partSize = 4096 * 8, .env = &memory});
    const int32_t h = fs.FileOpen("\\f.dat", kCreate);
    ASSERT_GT(h, 0);
    EXPECT_EQ(Write(fs, h, std::string(100000, 'x')), 100000);  // over several part files
    fs.FileClose(h);
  }
  EXPECT_EQ(memory.Kind("/shows/c.bsfs"), PathKind::File);
  EXPECT_EQ(memory.Kind("/shows/c.bsfs1"), PathKind::File);
  // Nothing reaches the system's Env; everything goes through the given MemEnv.
  EXPECT_EQ(Env::Default().Kind("/shows/c.bsfs"), PathKind::Missing);
  ContainerFileSystem again("/shows/c.bsfs", {.env = &memory});
  const int32_t h = again.FileOpen("\\f.dat", 0);
  ASSERT_GT(h, 0);
  // A read of zero bytes gives 0, even with a null buffer.
  EXPECT_EQ(again.FileRead(h, nullptr, 0), 0);
  std::string bytes(100001, '\0');
  // Asking for one byte more than the file holds returns only the 100000 bytes it has.
  EXPECT_EQ(again.FileRead(h, bytes.data(), 100001), 100000);
  EXPECT_EQ(bytes.substr(0, 100000), std::string(100000, 'x'));
}

TEST(ContainerFileSystemTest, WritesReadsAndSizes) {
  TempDir dir;
  auto fs = Open(dir / "c.bsfs", kCreate);
  const int32_t h = fs->FileOpen("\\f.dat", kCreate);
  ASSERT_GT(h, 0);
  // Seeking to 5 before the first write leaves a 5-byte gap, which reads back as zeros.
  fs->FileSeek(h, 0, 5);
  EXPECT_EQ(Write(*fs, h, "0123456789"), 10);
  EXPECT_EQ(ReadAll(*fs, h), std::string(5, '\0') + "0123456789");
  // Overwriting inside the page keeps its other bytes.
  fs->FileSeek(h, 0, 7);
  Write(*fs, h, "ab");
  EXPECT_EQ(ReadAll(*fs, h), std::string(5, '\0') + "01ab456789");
  // Reading past the end gives only what is there.
  fs->FileSeek(h, 0, 12);
  char buf[16];
  // From position 12 of a 15-byte file only 3 bytes are left; the next read, at the end, gives 0.
  EXPECT_EQ(fs->FileRead(h, buf, 16), 3);
  EXPECT_EQ(fs->FileRead(h, buf, 16), 0);
  // Shrinking and growing again shows zeros, not the old bytes.
  EXPECT_EQ(fs->FileSetSize(h, 8), 8);
  // Growing from 8 to 12 adds 4 zeros where "5678" was before.
  EXPECT_EQ(fs->FileSetSize(h, 12), 12);
  EXPECT_EQ(ReadAll(*fs, h), std::string(5, '\0') + "01a" + std::string(4, '\0'));
  // Size 0 gives every page back.
  const int32_t firstMap = fs->Directory().ReadItem(0).FirstMapPageNo;
  EXPECT_EQ(fs->FileSetSize(h, 0), 0);
  EXPECT_EQ(fs->FileSeek(h, 1, 0), 0);
  EXPECT_EQ(fs->FileRead(h, buf, 16), 0);
  // -1 as the first map page means the file has no pages.
  EXPECT_EQ(fs->Directory().ReadItem(0).FirstMapPageNo, -1);
  EXPECT_TRUE(fs->FreeSpace().PageIsFree(firstMap));
  // A handle that was never opened gives kHandleNotOpen.
  EXPECT_EQ(fs->FileSetSize(h + 100, 1), kHandleNotOpen);
}

TEST(ContainerFileSystemTest, AGrowingWriteLeavesZerosWhereItWritesNothing) {
  // The pages a growing write fills whole are not zero-filled first; the gap
  // before it and the rest of the page it ends in must still read as zeros.
  TempDir dir;
  // A page is 4096 bytes, of which 32 are header, leaving 4064 for data.
  constexpr int64_t kPage = 4096 - 32;  // the data bytes of a page
  const std::string head(100, 'h'), body(static_cast<size_t>(3 * kPage), 'x');
  // start = 8128 + 50 = 8178, which lies inside the third page, so the 'x' bytes begin partway
  // through a page.
  const int64_t start = 2 * kPage + 50;
  std::string want = head + std::string(static_cast<size_t>(start) - head.size(), '\0') + body;
  {
    auto fs = Open(dir / "c.bsfs", kCreate);
    // Pages full of old bytes, given back: the growing file below takes them again.
    const int32_t old = fs->FileOpen("\\old.dat", kCreate);
    ASSERT_GT(old, 0);
    // The file takes 12 pages of 'o' and then gives all of them back, so the file below reuses
    // pages that still hold old bytes.
    Write(*fs, old, std::string(static_cast<size_t>(12 * kPage), 'o'));
    EXPECT_EQ(fs->FileSetSize(old, 0), 0);
    const int32_t h = fs->FileOpen("\\f.dat", kCreate);
    ASSERT_GT(h, 0);
    Write(*fs, h, head);
    fs->FileSeek(h, 0, start);
    EXPECT_EQ(Write(*fs, h, body), static_cast<int64_t>(body.size()));
    EXPECT_EQ(ReadAll(*fs, h), want);
    // Growing the size shows the zeros after the write in its last page and beyond.
    const int64_t grown = start + static_cast<int64_t>(body.size()) + kPage;
    EXPECT_EQ(fs->FileSetSize(h, grown), grown);
    want.resize(static_cast<size_t>(grown), '\0');
    EXPECT_EQ(ReadAll(*fs, h), want);
    // A page-aligned write of whole pages at the end.
    const std::string aligned(static_cast<size_t>(2 * kPage), 'a');
    // 6 * kPage = 24384 shrinks the file by 50 bytes, so the next write starts exactly on a page
    // boundary.
    fs->FileSetSize(h, 6 * kPage);
    want.resize(static_cast<size_t>(6 * kPage), '\0');
    fs->FileSeek(h, 0, 6 * kPage);
    EXPECT_EQ(Write(*fs, h, aligned), static_cast<int64_t>(aligned.size()));
    want += aligned;
    EXPECT_EQ(ReadAll(*fs, h), want);
  }
  // Every page written holds a valid page: the container reads back whole.
  auto fs = Open(dir / "c.bsfs", 0);
  const int32_t h = fs->FileOpen("\\f.dat", 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(ReadAll(*fs, h), want);
}

TEST(ContainerFileSystemTest, ManyPagesSurviveReopening) {
  TempDir dir;
  std::string bytes(20000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  {
    auto fs = Open(dir / "c.bsfs", kCreate);
    const int32_t h = fs->FileOpen("\\sub\\big.bin", kCreate);
    // The folder does not exist, so the open fails with a negative handle.
    EXPECT_LT(h, 0);  // no folder "sub" yet
    ASSERT_TRUE(fs->Directory().ForceDirectories("\\sub"));
    const int32_t h2 = fs->FileOpen("\\sub\\big.bin", kCreate);
    ASSERT_GT(h2, 0);
    EXPECT_EQ(Write(*fs, h2, bytes.substr(0, 5000)), 5000);
    // The second write goes on from position 5000, where the first one ended.
    EXPECT_EQ(Write(*fs, h2, bytes.substr(5000)), 15000);
    fs->FileClose(h2);
  }
  auto fs = Open(dir / "c.bsfs", 2);
  // Names are found whatever their case, and '/' works as a separator just as '\' does.
  const int32_t h = fs->FileOpen("/SUB/BIG.BIN", 2);
  ASSERT_GT(h, 0);
  EXPECT_EQ(ReadAll(*fs, h), bytes);
}

TEST(ContainerFileSystemTest, DeleteRulesAndSlotReuse) {
  TempDir dir;
  auto fs = Open(dir / "c.bsfs", kCreate);
  const int32_t h = fs->FileOpen("a.dat", kCreate);
  Write(*fs, h, "hello");
  // An open file can neither be deleted nor replaced, until it is closed.
  EXPECT_FALSE(fs->FileDelete("a.dat"));
  EXPECT_EQ(fs->FileCreate("a.dat"), kCannotReplaceFile);
  EXPECT_EQ(fs->FileOpen("a.dat", kCreate), kCannotReplaceFile);
  fs->FileClose(h);
  EXPECT_TRUE(fs->FileDelete("a.dat"));
  EXPECT_FALSE(fs->FileExists("a.dat"));
  EXPECT_FALSE(fs->FileDelete("a.dat"));
  EXPECT_EQ(fs->FileCreate("b.dat"), 0);  // takes the deleted slot
  ASSERT_TRUE(fs->Directory().ForceDirectories("d"));
  ASSERT_GE(fs->FileCreate("d\\x"), 0);
  // A folder that still holds a file cannot be deleted.
  EXPECT_FALSE(fs->FileDelete("d"));  // still holds x
  EXPECT_TRUE(fs->FileDelete("d\\x"));
  EXPECT_TRUE(fs->FileDelete("d"));
  // A rename that changes only the case succeeds.
  EXPECT_TRUE(fs->FileRename("b.dat", "B.DAT"));
}

TEST(ContainerFileSystemTest, FileWithItsOwnPassword) {
  TempDir dir;
  const std::string secret = "the secret contents";
  {
    auto fs = Open(dir / "c.bsfs", kCreate);
    const int32_t h = fs->FileOpen("s.dat", kCreate, "", "", "pw");
    ASSERT_GT(h, 0);
    Write(*fs, h, secret);
    fs->FileClose(h);
  }
  // The plain text of a file with its own password does not appear in the container's bytes.
  EXPECT_EQ(ReadWholeFile(dir / "c.bsfs").find(secret), std::string::npos);
  auto fs = Open(dir / "c.bsfs", 2);
  EXPECT_EQ(fs->FileOpen("s.dat", 2), -1);  // no handler: the attempt ends
  int asked = 0;
  // The handler is asked again after each wrong password: "wrong" first, then "pw", so it is asked
  // twice.
  fs->OnPassword = [&](ContainerFileSystem&, const std::string& path, std::string& password,
                       bool& cancel) {
    EXPECT_EQ(path, "s.dat");
    password = ++asked == 1 ? "wrong" : "pw";
    cancel = false;
  };
  const int32_t h = fs->FileOpen("s.dat", 2);
  ASSERT_GT(h, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadAll(*fs, h), secret);
  fs->OnPassword = [](ContainerFileSystem&, const std::string&, std::string&, bool&) {};
  // With a handler that sets nothing and a wrong password given, the open fails with -1.
  EXPECT_EQ(fs->FileOpen("s.dat", 2, "", "", "bad"), -1);
}

TEST(ContainerFileSystemTest, EncryptedContainer) {
  TempDir dir;
  const std::string plain(5000, 'Q');
  {
    auto fs = Open(dir / "c.bsfs", kCreate, "container pw");
    EXPECT_TRUE(fs->IsEncrypted());
    const int32_t h = fs->FileOpen("f", kCreate);
    Write(*fs, h, plain);
  }
  // With a container password, no run of 64 'Q' bytes appears in the file.
  EXPECT_EQ(ReadWholeFile(dir / "c.bsfs").find(std::string(64, 'Q')), std::string::npos);
  // A wrong container password makes the constructor throw an Exception naming the file.
  try {
    Open(dir / "c.bsfs", 2, "wrong");
    FAIL() << "opened with a wrong password";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "TBSingleFileSystem.Create - invalid password specified, file name = \"" +
                  (dir / "c.bsfs") + "\"");
  }
  auto fs = Open(dir / "c.bsfs", 2, "container pw");
  const int32_t h = fs->FileOpen("f", 2);
  EXPECT_EQ(ReadAll(*fs, h), plain);
}

TEST(ContainerFileSystemTest, ADamagedPageEndsAReadAtItsStartUnlessReadPastChecksums) {
  TempDir dir;
  const std::string path = dir / "c.bsfs";
  std::string bytes(10000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 11 + i / 97);
  int32_t secondPage = 0;
  {
    auto fs = Open(path, kCreate, "container pw");
    const int32_t h = fs->FileOpen("f", kCreate);
    ASSERT_EQ(Write(*fs, h, bytes), 10000);
    const DirectoryItem item = fs->Directory().ReadItem(fs->Directory().FindFile("f"));
    secondPage = fs->Maps().GetMaps(item).DataList[1];
  }
  // One stored data byte of the file's second page changes.
  std::string file = ReadWholeFile(path);
  // The byte's offset is the part header, plus the page index times 4096, plus the page header,
  // plus 50. Flipping bit 0x20 damages the page that holds file bytes 4064 to 8127.
  file[kPartHeaderSize + static_cast<size_t>(secondPage) * 4096 + kPageHeaderSize + 50] ^= 0x20;
  testing::WriteWholeFile(path, file);

  auto fs = Open(path, 0, "container pw");
  const int32_t h = fs->FileOpen("f", 0);
  std::string out(10000, '\0');
  fs->FileSeek(h, 0, 100);
  // The read from 100 stops at the end of the first page, giving 4064 - 100 = 3964 bytes, and
  // LastError becomes -11.
  EXPECT_EQ(fs->FileRead(h, out.data(), 10000), 4064 - 100);
  EXPECT_EQ(fs->LastError(), -11);
  EXPECT_EQ(out.substr(0, 4064 - 100), bytes.substr(100, 4064 - 100));
  // The position is left at 4064, the start of the damaged page.
  EXPECT_EQ(fs->FileSeek(h, 1, 0), 4064);
  // The pages on either side still read, and a clean read clears the error.
  fs->FileSeek(h, 0, 8128);
  EXPECT_EQ(fs->FileRead(h, out.data(), 10000), 10000 - 8128);
  EXPECT_EQ(fs->LastError(), 0);
  EXPECT_EQ(out.substr(0, 10000 - 8128), bytes.substr(8128));

  // Read past page checksums, the damaged page comes too: its own bytes
  // differ, the others are whole.
  fs->FileSeek(h, 0, 100);
  // The fourth argument reads past the page checksums, so the whole 9900 bytes come back and no
  // error is left.
  EXPECT_EQ(fs->FileRead(h, out.data(), 10000, true), 10000 - 100);
  EXPECT_EQ(fs->LastError(), 0);
  EXPECT_EQ(out.substr(0, 4064 - 100), bytes.substr(100, 4064 - 100));
  EXPECT_NE(out.substr(4064 - 100, 4064), bytes.substr(4064, 4064));
  EXPECT_EQ(out.substr(8128 - 100, 10000 - 8128), bytes.substr(8128));
  fs->FileClose(h);

  // A table file in the container names itself and the cause of a failed
  // read, and reads past the checksums when told to.
  ContainerTableFile table("f", *fs);
  table.SetReadOnly(true);
  ASSERT_TRUE(table.Open(false));
  try {
    // Without reading past checksums, ReadBuffer throws, and the message names the file and the
    // cause.
    table.ReadBuffer(out.data(), 10000);
    FAIL() << "read a damaged page";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "TAbstractFile.ReadBuffer - Stream read error (f: a page of the container does not "
              "match its checksum)");
  }
  table.SetReadPastPageChecksums(true);
  // Position 8000 lies inside the damaged page, so only the output from offset 128 on (8128 -
  // 8000) is compared.
  table.SetPosition(8000);
  table.ReadBuffer(out.data(), 2000);
  EXPECT_EQ(out.substr(128, 2000 - 128), bytes.substr(8128, 2000 - 128));
}

TEST(ContainerFileSystemTest, ReadOnlyContainersRefuseChanges) {
  TempDir dir;
  { Open(dir / "c.bsfs", kCreate)->FileCreate("f"); }
  auto fs = Open(dir / "c.bsfs", 0);
  int fired = 0;
  fs->OnNoFreeSpace = [&](ContainerFileSystem&) { ++fired; };
  const int32_t h = fs->FileOpen("f", 0);
  ASSERT_GT(h, 0);
  // Each change refused by a read-only container returns 0 or kContainerReadOnly, and none of them
  // calls OnNoFreeSpace.
  EXPECT_EQ(Write(*fs, h, "x"), 0);
  EXPECT_EQ(fs->LastError(), kContainerReadOnly);
  EXPECT_EQ(fs->FileSetSize(h, 10), kContainerReadOnly);
  EXPECT_EQ(fs->FileCreate("g"), kContainerReadOnly);
  EXPECT_FALSE(fs->FileRename("f", "g"));
  fs->FileClose(h);
  EXPECT_FALSE(fs->FileDelete("f"));
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace quillo
