/*
 * Tests the two stream classes through their shared TStream calls. The memory-stream cases cover
 * several rules: reads stop at the end, a write past the end fills the gap with zero bytes, seeks
 * clamp instead of overflowing, and ReadBuffer raises EReadError when it gets fewer bytes than
 * asked. CopyFrom takes either the whole source or a count from the source's position. The
 * file-stream cases run in a fresh TempDirectory per test and check create, reopen, read-only and
 * failure paths.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/FileStream.h"
#include "base/MemoryStream.h"
#include "base/os/TempDirectory.h"

namespace quillo {
namespace {

// Sizes the string from Size(), rewinds to 0 and asks ReadBuffer for exactly that many bytes, so a
// short read raises instead of returning partial data; the stream is left at its end.
std::string ReadAll(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

TEST(MemoryStreamTest, ReadsWhatIsThereAndWritesPastTheEndWithZeroFill) {
  TMemoryStream stream("abcdef");
  char buffer[10] = {};
  stream.SetPosition(4);
  EXPECT_EQ(stream.Read(buffer, 10), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(stream.Read(buffer, 10), 0);
  // From the end of the 6-byte stream, offset 3 lands at 9, beyond the data; nothing grows until a
  // write.
  EXPECT_EQ(stream.Seek(3, SeekOrigin::End), 9);
  EXPECT_EQ(stream.Read(buffer, 1), 0);  // past the end reads nothing
  stream.WriteBuffer("X", 1);
  // Writing one byte at 9 fills positions 6 to 8 with zero bytes, so the stream is 10 bytes long.
  EXPECT_EQ(stream.Bytes(), std::string("abcdef\0\0\0X", 10));
  EXPECT_EQ(stream.Seek(-2, SeekOrigin::Current), 8);
  // Seeking before the start clamps to 0: 8 - 100 gives 0, not an error.
  EXPECT_EQ(stream.Seek(-100, SeekOrigin::Current), 0);
  EXPECT_EQ(stream.Seek(INT64_MAX, SeekOrigin::End), INT64_MAX);  // saturates, no overflow
  // At position INT64_MAX a one-byte write stores nothing and reports 0.
  EXPECT_EQ(stream.Write("y", 1), 0);
  // INT64_MIN from the end (size 10) clamps to 0 as well.
  EXPECT_EQ(stream.Seek(INT64_MIN, SeekOrigin::End), 0);
  // A write that starts inside and runs past the end overwrites, then grows.
  stream.SetPosition(8);
  stream.WriteBuffer("WXYZ", 4);
  // The first two bytes of "WXYZ" replace the bytes at 8 and 9, and the last two extend the size
  // from 10 to 12.
  EXPECT_EQ(stream.Bytes(), std::string("abcdef\0\0WXYZ", 12));
  EXPECT_EQ(stream.Position(), 12);
}

TEST(MemoryStreamTest, ShortReadBufferRaisesAndSetSizeClampsPosition) {
  TMemoryStream stream("abc");
  char buffer[4];
  stream.SetPosition(1);
  try {
    // From position 1 only 2 of the 3 bytes remain, so ReadBuffer raises with this fixed message.
    stream.ReadBuffer(buffer, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  stream.SetPosition(3);
  // Shrinking below the position pulls the position back to the new size, 3 to 1.
  stream.SetSize(1);
  EXPECT_EQ(stream.Position(), 1);
  EXPECT_EQ(stream.Bytes(), "a");
  stream.ReadBuffer(buffer, 0);  // nothing asked, nothing raised
}

TEST(MemoryStreamTest, CopyFromWholeSourceOrCount) {
  TMemoryStream source("0123456789");
  source.SetPosition(7);
  TMemoryStream target;
  // With count 0 the source's position 7 is ignored, and all 10 bytes are copied from its start.
  EXPECT_EQ(target.CopyFrom(source, 0), 10);  // 0: the whole source from its start
  EXPECT_EQ(target.Bytes(), "0123456789");
  source.SetPosition(2);
  target.Clear();
  // A positive count copies from the source's current position: 2 gives "234", leaving the source
  // at 5.
  EXPECT_EQ(target.CopyFrom(source, 3), 3);
  EXPECT_EQ(target.Bytes(), "234");
  // Only 5 bytes remain after position 5, so asking for 100 raises EReadError.
  EXPECT_THROW(target.CopyFrom(source, 100), EReadError);
  EXPECT_EQ(target.CopyFrom(source, -1), 0);
}

TEST(MemoryStreamTest, CopyFromCrossesChunkBoundaries) {
  std::string big(200000, '\0');
  // Each byte holds the low 8 bits of i * 7, so a piece copied to the wrong place shows up as a
  // mismatch.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  TMemoryStream source(big), target;
  target.CopyFrom(source, 0);
  EXPECT_EQ(target.Bytes(), big);
}

class FileStreamTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.Path() + "/" + name; }
  TempDirectory dir_;
};

TEST_F(FileStreamTest, CreateWriteReopenRead) {
  {
    TFileStream file(Path("a.bin"), FileMode::Create);
    file.WriteBuffer("hello world", 11);
    file.SetPosition(6);
    file.WriteBuffer("WORLD", 5);
    EXPECT_EQ(file.Size(), 11);
    // Growing to 20 and shrinking back to 11 leaves the reopened file with just the 11 written
    // bytes.
    file.SetSize(20);
    EXPECT_EQ(file.Size(), 20);
    file.SetSize(11);
  }
  TFileStream file(Path("a.bin"), FileMode::OpenRead);
  EXPECT_EQ(ReadAll(file), "hello WORLD");
  EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);  // opened for reading only
  TMemoryStream copy;
  copy.LoadFromFile(Path("a.bin"));
  EXPECT_EQ(copy.Bytes(), "hello WORLD");
}

TEST_F(FileStreamTest, CreateReplacesAnOldFile) {
  // The second save replaces the file outright: the result is "new", not "new" laid over "old
  // content".
  TMemoryStream("old content").SaveToFile(Path("b.bin"));
  TMemoryStream("new").SaveToFile(Path("b.bin"));
  TFileStream file(Path("b.bin"), FileMode::OpenReadWrite);
  EXPECT_EQ(ReadAll(file), "new");
}

TEST_F(FileStreamTest, OpenAndCreateFailuresNameTheFile) {
  try {
    TFileStream file(Path("missing"), FileMode::OpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // rfind(..., 0) == 0 checks that the message starts with the quoted path and ". "; the text
    // after that is not checked.
    EXPECT_EQ(e.Message().rfind("Cannot open file \"" + Path("missing") + "\". ", 0), 0u);
  }
  // A missing parent directory makes Create raise EFCreateError rather than EFOpenError.
  EXPECT_THROW(TFileStream(Path("no/such/dir/x"), FileMode::Create), EFCreateError);
}

}  // namespace
}  // namespace quillo
