/*
 * Tests PartChain, which presents one byte stream stored across a chain of part files. Each part
 * starts with a part header giving the part size and the next part's name, and new parts are added
 * as the stream grows past a part. Opening follows the chain, finds a container placed after host
 * bytes and reports that as its base offset, and refuses broken or looping chains unless forced.
 * Creating replaces an old container's parts but leaves a foreign file alone. The in-memory mode
 * keeps writes off the disk, or reads parts through a given environment.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <vector>

#include "TestFiles.h"
#include "base/Exception.h"
#include "base/os/MemEnv.h"
#include "brisa/container/PartChain.h"
#include "brisa/container/PartHeader.h"
#include "brisa/container/VolumeLimits.h"

namespace quillo {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// With 380-byte parts every part carries 100 stream bytes.
constexpr int64_t kSmallPart = 380;

// Byte i is (i * 7 + seed) mod 251, so the pattern repeats only every 251 bytes.
std::string Pattern(size_t length, int seed = 0) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

// The exact bytes TPartHeader writes for this part size and next-part name, kPartHeaderSize long.
std::string HeaderBytes(int64_t partSize, const std::string& next) {
  std::string bytes(kPartHeaderSize, '\0');
  TPartHeader{partSize, next}.Encode(bytes.data());
  return bytes;
}

std::string ReadAll(PartChain& file) {
  // Reads the whole stream from position 0, leaving the position at its end.
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.SetPosition(0);
  file.ReadBuffer(bytes.data(), file.Size());
  return bytes;
}

// Reads at position into pieces of the given sizes; returns the bytes read, in order.
std::string ReadIntoPieces(PartChain& file, int64_t position, std::vector<size_t> sizes) {
  std::vector<std::string> buffers;
  std::vector<IoPiece> pieces;
  for (size_t size : sizes) buffers.emplace_back(size, '?');
  for (std::string& buffer : buffers) pieces.push_back({buffer.data(), buffer.size()});
  // ReadAt fills the pieces in order from one stream position; got may be less than their total at
  // the end of the stream.
  const int64_t got = file.ReadAt(position, pieces);
  std::string joined;
  for (const std::string& buffer : buffers) joined += buffer;
  return joined.substr(0, static_cast<size_t>(got));
}

int64_t Length(const std::string& path) {
  return static_cast<int64_t>(std::filesystem::file_size(path));
}
bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

class PartChainTest : public ::testing::Test {
 protected:
  // A new split container at "c" holding bytes, closed again.
  void CreateSplit(const std::string& bytes) {
    // The chain is destroyed when this function returns, before callers read the part files.
    PartChain file(c, false, false, false, kSmallPart);
    ASSERT_TRUE(file.Open(true, false)) << file.FailureReason();
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }

  testing::TempDir dir;
  const std::string c = dir / "c";
};

TEST_F(PartChainTest, CreatesTheFixturesBytes) {
  const std::string fixture = testing::ContainerFixture("h_empty.bsfs");
  {
    // A new file holds only its part header until stream bytes are written.
    PartChain file(c, false, true, false, kLargePartSize);
    ASSERT_TRUE(file.Open(true, false));
    EXPECT_EQ(Length(c), kPartHeaderSize);
    file.WriteBuffer(fixture.data() + kPartHeaderSize, 256);
  }
  EXPECT_EQ(ReadWholeFile(c), fixture);
}

TEST_F(PartChainTest, OpensTheFixtureAndAppendedCopies) {
  const std::string fixture = testing::ContainerFixture("a_plain.bsfs");
  // The container must be found after each host length, with BaseOffset equal to that length.
  for (int64_t hostLength : {0, 1, 65533, 100000}) {
    const std::string host = Pattern(static_cast<size_t>(hostLength), 3);
    WriteWholeFile(c, host + fixture);
    PartChain file(c, true, false, false, -1);
    ASSERT_TRUE(file.Open(false, false)) << file.FailureReason();
    EXPECT_EQ(file.BaseOffset(), hostLength);
    // Opened with -1, the part size is the one stored in the fixture's header.
    EXPECT_EQ(file.PartSize(), 9223372036854775806);
    EXPECT_EQ(file.Size(), 397312);
    EXPECT_EQ(ReadAll(file), fixture.substr(kPartHeaderSize)) << hostLength;
    // Page 1 starts 4096 bytes into the stream.
    char page[8];
    file.SetPosition(4096);
    file.ReadBuffer(page, 8);
    EXPECT_EQ(std::string(page, 8), fixture.substr(kPartHeaderSize + 4096, 8));
  }
}

TEST_F(PartChainTest, FindsAContainerBeyondTwoGibibytes) {
  // A sparse host: the container starts past every 32-bit signed position.
  const int64_t hostLength = (int64_t{1} << 31) + 5;
  const std::string fixture = testing::ContainerFixture("h_empty.bsfs");
  WriteWholeFile(c, "");
  std::filesystem::resize_file(c, static_cast<uintmax_t>(hostLength));
  {
    std::ofstream out(c, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(hostLength);
    out.write(fixture.data(), static_cast<std::streamsize>(fixture.size()));
  }
  PartChain file(c, true, false, false, -1);
  ASSERT_TRUE(file.Open(false, false)) << file.FailureReason();
  EXPECT_EQ(file.BaseOffset(), hostLength);
  EXPECT_EQ(ReadAll(file), fixture.substr(kPartHeaderSize));
}

TEST_F(PartChainTest, GrowsAcrossPartsWithLinkedHeaders) {
  const std::string data = Pattern(250);
  CreateSplit(data);
  // 250 bytes put 100 each in c and c1 and 50 in c2; each header names the next part, and the last
  // names none.
  EXPECT_EQ(ReadWholeFile(c), HeaderBytes(kSmallPart, "c1") + data.substr(0, 100));
  EXPECT_EQ(ReadWholeFile(c + "1"), HeaderBytes(kSmallPart, "c2") + data.substr(100, 100));
  EXPECT_EQ(ReadWholeFile(c + "2"), HeaderBytes(kSmallPart, "") + data.substr(200));

  PartChain file(c, true, false, false, -1);
  ASSERT_TRUE(file.Open(false, false)) << file.FailureReason();
  // Opened with -1, the part size is read back from the first header.
  EXPECT_EQ(file.PartSize(), kSmallPart);
  EXPECT_EQ(file.Parts().size(), 3u);
  EXPECT_EQ(file.Size(), 250);
  EXPECT_EQ(ReadAll(file), data);
}

TEST_F(PartChainTest, NewPartsTakeTheFirstFreeNumber) {
  // c1 is held by a foreign file and c2 by a directory or dangling link, so new parts must skip
  // both names.
  WriteWholeFile(c + "1", "someone else's file");
#ifdef _WIN32
  std::filesystem::create_directory(c + "2");  // a taken name, though no file
#else
  std::filesystem::create_symlink(dir / "elsewhere", c + "2");  // dangling, but a taken name
#endif
  CreateSplit(Pattern(250));
  EXPECT_EQ(ReadWholeFile(c + "1"), "someone else's file");
  EXPECT_FALSE(Exists(dir / "elsewhere"));
  // Byte 16 of a part header starts the zero-terminated next-part name, here c3.
  EXPECT_EQ(ReadWholeFile(c).substr(16, 3), std::string("c3\0", 3));
  EXPECT_EQ(ReadWholeFile(c + "3").substr(16, 3), std::string("c4\0", 3));
  // The last part holds the remaining 50 bytes.
  EXPECT_EQ(Length(c + "4"), kPartHeaderSize + 50);
}

TEST_F(PartChainTest, SetSizeAddsAndDeletesParts) {
  PartChain file(c, false, false, false, kSmallPart);
  ASSERT_TRUE(file.Open(true, false));
  // Growing creates the parts at full size, filled with zeros, and moves the position to the new
  // end.
  file.SetSize(250);
  EXPECT_EQ(file.Position(), 250);
  EXPECT_EQ(Length(c), kSmallPart);
  EXPECT_EQ(Length(c + "1"), kSmallPart);
  EXPECT_EQ(Length(c + "2"), kPartHeaderSize + 50);

  // Shrinking to 120 deletes c2, cuts c1 to 20 bytes and clears its next-part name, while c still
  // names c1.
  file.SetSize(120);
  EXPECT_FALSE(Exists(c + "2"));
  EXPECT_EQ(ReadWholeFile(c + "1"), HeaderBytes(kSmallPart, "") + std::string(20, '\0'));
  EXPECT_EQ(ReadWholeFile(c).substr(0, kPartHeaderSize), HeaderBytes(kSmallPart, "c1"));

  // At 50 only c is left, with no next part.
  file.SetSize(50);
  EXPECT_FALSE(Exists(c + "1"));
  EXPECT_EQ(ReadWholeFile(c).substr(0, kPartHeaderSize), HeaderBytes(kSmallPart, ""));
  EXPECT_EQ(Length(c), kPartHeaderSize + 50);
  EXPECT_EQ(file.Parts().size(), 1u);
  // Deleting the last part file is refused when only the first part remains.
  EXPECT_THROW(file.DeleteLastPartFile(), Exception);
}

TEST_F(PartChainTest, ABrokenChainOpensOnlyWithForce) {
  CreateSplit(Pattern(250));
  std::filesystem::resize_file(c + "1", 300);  // shorter than a full part, yet it names c2
  {
    PartChain file(c, true, false, false, -1);
    // A part shorter than its part size may only end the chain, so a short c1 that names c2 fails
    // the normal open.
    EXPECT_FALSE(file.Open(false, false));
    EXPECT_NE(file.FailureReason().find("shorter than its part size"), std::string::npos);
    EXPECT_FALSE(file.IsOpen());
    // The forced open keeps c and the 20 bytes of c1, 120 in all, and does not go on to c2.
    ASSERT_TRUE(file.Open(false, true));
    EXPECT_EQ(file.Parts().size(), 2u);
    EXPECT_EQ(file.Size(), 120);
    EXPECT_EQ(ReadAll(file), Pattern(120));
  }
  std::filesystem::remove(c + "1");
  // With c1 gone, the forced open keeps only c's 100 bytes.
  PartChain file(c, true, false, false, -1);
  EXPECT_FALSE(file.Open(false, false));
  ASSERT_TRUE(file.Open(false, true));
  EXPECT_EQ(file.Parts().size(), 1u);
  EXPECT_EQ(file.Size(), 100);
}

TEST_F(PartChainTest, BaseOffsetShortensTheFirstPart) {
  // 30 host bytes, then a part header, then 70 stream bytes: a full first part.
  const std::string host = Pattern(30, 9);
  // Magic plus 62 pattern bytes make 70 stream bytes: 30 host bytes, the header and 70 bytes come
  // to 380, a full first part.
  const std::string start = "KOSFSSGN" + Pattern(62, 1);
  WriteWholeFile(c, host + HeaderBytes(kSmallPart, "") + start);
  const std::string more = Pattern(150, 2);
  {
    PartChain file(c, false, false, false, -1);
    ASSERT_TRUE(file.Open(false, false)) << file.FailureReason();
    // The host bytes count against the first part, leaving it only 70 stream bytes.
    EXPECT_EQ(file.BaseOffset(), 30);
    EXPECT_EQ(file.Size(), 70);
    const auto last = file.LocatePart(69);
    EXPECT_EQ(last.Index, 0u);
    // Stream byte 69 is the last byte of the first file, at file position 379.
    EXPECT_EQ(last.FilePosition, kSmallPart - 1);
    const auto next = file.LocatePart(70);
    EXPECT_EQ(next.Index, 1u);
    EXPECT_EQ(next.Offset, 0);
    // Byte 70 starts part 1 right after its part header.
    EXPECT_EQ(next.FilePosition, kPartHeaderSize);
    file.SetPosition(70);
    // The 150 bytes go into two new parts; c's header is rewritten to name c1, and the host bytes
    // stay as they were.
    file.WriteBuffer(more.data(), 150);
  }
  EXPECT_EQ(ReadWholeFile(c), host + HeaderBytes(kSmallPart, "c1") + start);
  EXPECT_EQ(ReadWholeFile(c + "1"), HeaderBytes(kSmallPart, "c2") + more.substr(0, 100));
  EXPECT_EQ(ReadWholeFile(c + "2"), HeaderBytes(kSmallPart, "") + more.substr(100));
  PartChain file(c, true, false, false, -1);
  ASSERT_TRUE(file.Open(false, false));
  EXPECT_EQ(ReadAll(file), start + more);
  // Bytes 60 to 85 run from the first part into c1.
  EXPECT_EQ(ReadIntoPieces(file, 60, {5, 20}), (start + more).substr(60, 25));
}

TEST_F(PartChainTest, PositionedReadsFillPiecesAcrossParts) {
  const std::string data = Pattern(250);
  CreateSplit(data);
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "on disk");
    PartChain file(c, true, false, inMemory, -1);
    ASSERT_TRUE(file.Open(false, false)) << file.FailureReason();
    file.SetPosition(7);
    // Pieces that end inside a part, on a part boundary, and across two boundaries.
    EXPECT_EQ(ReadIntoPieces(file, 15, {30, 0, 55, 120, 10}), data.substr(15, 215));
    // ReadAt leaves the stream position where SetPosition put it.
    EXPECT_EQ(file.Position(), 7);
    // At the end of the stream the last pieces stay short.
    EXPECT_EQ(ReadIntoPieces(file, 190, {40, 40}), data.substr(190));
    // Exactly at the end a read returns nothing; past the end or before 0 it raises.
    EXPECT_EQ(ReadIntoPieces(file, 250, {1}), "");
    EXPECT_THROW(ReadIntoPieces(file, 251, {1}), Exception);
    EXPECT_THROW(ReadIntoPieces(file, -1, {1}), Exception);
  }
}

TEST_F(PartChainTest, PositionedWritesSpreadOverPartsAndGrowTheStream) {
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "on disk");
    PartChain file(c, false, false, inMemory, kSmallPart);
    ASSERT_TRUE(file.Open(true, false)) << file.FailureReason();
    std::string data = Pattern(250);
    file.WriteBuffer(data.data(), 250);
    file.SetPosition(3);
    std::string a = "0123456789", b(100, 'b'), tail = "tail";
    const IoPiece inside[] = {{a.data(), a.size()}, {b.data(), b.size()}};
    // Bytes 95 to 205 cross the part boundaries at 100 and 200.
    EXPECT_EQ(file.WriteAt(95, inside), 110);
    data.replace(95, 110, a + b);
    // Beyond the end the stream grows (zeros in the gap), with a part file more.
    const IoPiece beyond[] = {{tail.data(), tail.size()}};
    // Writing at 310 fills bytes 250 to 310 with zeros; 314 bytes need a fourth part for the last
    // 14.
    EXPECT_EQ(file.WriteAt(310, beyond), 4);
    data += std::string(60, '\0') + tail;
    EXPECT_EQ(file.Position(), 3);
    EXPECT_EQ(file.Size(), 314);
    EXPECT_EQ(file.Parts().size(), 4u);
    EXPECT_EQ(ReadAll(file), data);
    EXPECT_THROW(file.WriteAt(-1, beyond), Exception);
  }
}

TEST_F(PartChainTest, DamagedChainsFailToOpen) {
  const std::string magic = "KOSFSSGN";
  struct Case {
    const char* what;
    std::string first;
    std::string second;  // written as c1 when not empty
  };
  // Magic plus 92 bytes fills a 380-byte part exactly, so each case fails only on the fault it
  // names. With 100 host bytes, the header and the magic come to 388, more than a part holds.
  const Case cases[] = {
      {"empty file", "", ""},
      {"no part header", Pattern(1000), ""},
      {"shorter than a part header", "KOMVHFSS" + Pattern(100), ""},
      {"part size 0", HeaderBytes(0, "") + magic, ""},
      {"negative part size", HeaderBytes(-5, "") + magic, ""},
      {"part size below the minimum", HeaderBytes(379, "") + magic, ""},
      {"more host bytes than a part holds", Pattern(100) + HeaderBytes(kSmallPart, "") + magic, ""},
      {"longer than its part size", HeaderBytes(kSmallPart, "") + magic + Pattern(100), ""},
      {"next part outside the directory", HeaderBytes(kSmallPart, "../c1") + magic + Pattern(92),
       ""},
      {"first part names itself", HeaderBytes(kSmallPart, "c") + magic + Pattern(92), ""},
      {"chain loops", HeaderBytes(kSmallPart, "c1") + magic + Pattern(92),
       HeaderBytes(kSmallPart, "c") + Pattern(100)},
      {"next part is not a part", HeaderBytes(kSmallPart, "c1") + magic + Pattern(92),
       Pattern(380)},
  };
  for (const Case& k : cases) {
    testing::TempDir scratch;
    const std::string path = scratch / "c";
    WriteWholeFile(path, k.first);
    if (!k.second.empty()) WriteWholeFile(path + "1", k.second);
    // A fresh directory per case keeps one case's files from affecting the next.
    PartChain file(path, true, false, false, kSmallPart);
    EXPECT_FALSE(file.Open(false, false)) << k.what;
    EXPECT_NE(file.FailureReason(), "") << k.what;
    // A failed open keeps no parts.
    EXPECT_TRUE(file.Parts().empty()) << k.what;
  }
  testing::TempDir scratch;
  PartChain missing(scratch / "none", true, false, false, kSmallPart);
  // A missing file fails even when forced.
  EXPECT_FALSE(missing.Open(false, true));
#ifndef _WIN32
  // A next part that is a pipe must neither stall the open nor be read.
  const std::string path = scratch / "c";
  WriteWholeFile(path, HeaderBytes(kSmallPart, "c1") + magic + Pattern(92));
  ASSERT_EQ(::mkfifo((path + "1").c_str(), 0600), 0);
  PartChain piped(path, false, false, false, kSmallPart);
  EXPECT_FALSE(piped.Open(false, false));
  EXPECT_NE(piped.FailureReason().find("not a regular file"), std::string::npos);
#endif
}

TEST_F(PartChainTest, ForcedOpenOfALoopingChainStops) {
  WriteWholeFile(c, HeaderBytes(kSmallPart, "c1") + "KOSFSSGN" + Pattern(92));
  WriteWholeFile(c + "1", HeaderBytes(kSmallPart, "c") + Pattern(100));
  PartChain file(c, true, false, false, -1);
  // The forced open stops when the chain comes back to c, keeping each part once: 100 + 100 bytes.
  ASSERT_TRUE(file.Open(false, true));
  EXPECT_EQ(file.Parts().size(), 2u);
  EXPECT_EQ(file.Size(), 200);
}

TEST_F(PartChainTest, CreatingNeverDestroysAForeignFile) {
  const std::string program = Pattern(5000, 4);
  const std::string appended = program + testing::ContainerFixture("h_empty.bsfs");
  // Plain bytes, bytes with a container appended, and a file shorter than a part header all count
  // as foreign.
  for (const std::string& content : {program, appended, std::string("short")}) {
    WriteWholeFile(c, content);
    PartChain file(c, false, true, false, kSmallPart);
    EXPECT_FALSE(file.Open(true, false));
    EXPECT_NE(file.FailureReason().find("not a container part file"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(c), content);
  }
  // An old container is replaced, but a foreign file its header names is kept.
  WriteWholeFile(c, HeaderBytes(kSmallPart, "notes.txt") + "KOSFSSGN");
  WriteWholeFile(dir / "notes.txt", "my notes");
  PartChain file(c, false, true, false, kSmallPart);
  ASSERT_TRUE(file.Open(true, false)) << file.FailureReason();
  // The new c holds only a header with no next part, and notes.txt, which the old header named, is
  // left alone.
  EXPECT_EQ(ReadWholeFile(c), HeaderBytes(kSmallPart, ""));
  EXPECT_EQ(ReadWholeFile(dir / "notes.txt"), "my notes");
}

TEST_F(PartChainTest, CreatingReplacesAllPartsOfAnOldContainer) {
  CreateSplit(Pattern(250));
  WriteWholeFile(dir / "empty", "");
  // An empty file may also be taken over.
  for (const std::string& path : {c, dir / "empty"}) {
    PartChain file(path, false, true, false, kSmallPart);
    ASSERT_TRUE(file.Open(true, false)) << file.FailureReason();
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(ReadWholeFile(path), HeaderBytes(kSmallPart, ""));
  }
  // The old parts c1 and c2 are deleted when c is created again.
  EXPECT_FALSE(Exists(c + "1"));
  EXPECT_FALSE(Exists(c + "2"));
}

TEST_F(PartChainTest, SeekReadAndWriteAtTheEdges) {
  PartChain file(c, false, false, false, kSmallPart);
  ASSERT_TRUE(file.Open(true, false));
  EXPECT_THROW(file.Seek(SeekOrigin::Beginning, -1), Exception);
  EXPECT_THROW(file.Seek(SeekOrigin::Current, -1), Exception);
  // Seeking far past the end is allowed; only the read there raises.
  EXPECT_EQ(file.Seek(SeekOrigin::Current, INT64_MAX), INT64_MAX);
  char byte = 0;
  EXPECT_THROW(file.Read(&byte, 1), Exception);

  // A write past the end first fills the gap with zeros.
  file.SetPosition(150);
  // Writing at 150 in an empty stream first adds 150 zeros, so the stream spans two parts.
  file.WriteBuffer("xy", 2);
  EXPECT_EQ(file.Size(), 152);
  EXPECT_EQ(ReadAll(file), std::string(150, '\0') + "xy");
  EXPECT_EQ(file.Seek(SeekOrigin::End, -2), 150);
  EXPECT_EQ(file.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  file.SetPosition(152);
  // At the end Read returns 0, while ReadBuffer below raises when it gets fewer bytes than asked
  // for.
  EXPECT_EQ(file.Read(&byte, 1), 0);
  file.SetPosition(151);
  char two[2];
  try {
    file.ReadBuffer(two, 2);
    ADD_FAILURE() << "a short ReadBuffer must raise";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TBSFSHugeFile.ReadBuffer - Stream read error");
  }
  // Opening an open chain raises rather than returning false.
  EXPECT_THROW(file.Open(false, false), Exception);  // already open
}

TEST_F(PartChainTest, PartSizeLimits) {
  try {
    PartChain file(c, false, false, false, 379);
    ADD_FAILURE() << "379 must be refused";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "File part size is too small. Minimal part size is 380");
  }
  EXPECT_NO_THROW(PartChain(c, false, false, false, 380));
  // -1 selects kLargePartSize for a new chain.
  EXPECT_EQ(PartChain(c, false, false, false, -1).PartSize(), kLargePartSize);
}

TEST_F(PartChainTest, InMemoryNeverTouchesTheDisk) {
  const std::string fixture = testing::ContainerFixture("h_empty.bsfs");
  WriteWholeFile(c, fixture);
  PartChain file(c, false, false, true, -1);
  ASSERT_TRUE(file.Open(false, false)) << file.FailureReason();
  file.SetPosition(256);
  file.WriteBuffer("page", 4);
  file.Close();
  // After Close the parts stay in memory, so the reopened stream has the written bytes while the
  // file on disk is unchanged.
  ASSERT_TRUE(file.Open(false, false));  // the parts in memory are reused
  EXPECT_EQ(ReadAll(file), fixture.substr(kPartHeaderSize) + "page");
  EXPECT_EQ(ReadWholeFile(c), fixture);

  PartChain split(dir / "m", false, false, true, kSmallPart);
  ASSERT_TRUE(split.Open(true, false));
  split.WriteBuffer(Pattern(250).data(), 250);
  EXPECT_EQ(split.Parts().size(), 3u);
  EXPECT_EQ(ReadAll(split), Pattern(250));
  // Shrinking in memory drops parts, and no part of this chain was ever written to disk.
  split.SetSize(50);
  EXPECT_EQ(split.Parts().size(), 1u);
  EXPECT_FALSE(Exists(dir / "m"));
  EXPECT_FALSE(Exists(dir / "m1"));

  PartChain missing(dir / "none", true, false, true, -1);
  EXPECT_FALSE(missing.Open(false, true));
  // The failure reason includes the system's message for the missing file.
  EXPECT_NE(missing.FailureReason().find("No such file"), std::string::npos);
}

TEST_F(PartChainTest, InMemoryCopiesItsPartsThroughItsEnv) {
  const std::string fixture = testing::ContainerFixture("h_empty.bsfs");
  MemEnv memory;
  ASSERT_TRUE(memory.Put("/shows/c", fixture).Ok());
  // The extra argument is the environment the parts are read through; the path exists only in the
  // MemEnv.
  PartChain file("/shows/c", true, false, true, -1, memory);
  ASSERT_TRUE(file.Open(false, false)) << file.FailureReason();
  EXPECT_EQ(ReadAll(file), fixture.substr(kPartHeaderSize));
}

}  // namespace
}  // namespace quillo
