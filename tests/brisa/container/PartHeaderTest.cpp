/*
 * Tests how a container part header is encoded to and decoded from its fixed-size byte block.
 * Encoded fills the buffer with 0xAA before Encode, so any byte Encode does not write stays 0xAA
 * and fails comparisons against zero-filled or stored bytes. Decode returns an empty string on
 * success and a non-empty message on rejection.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "brisa/container/PartHeader.h"

namespace quillo {
namespace {

std::string Encoded(const TPartHeader& header) {
  std::string bytes(kPartHeaderSize, '\xAA');
  header.Encode(bytes.data());
  return bytes;
}

TEST(PartHeaderTest, MatchesTheFixturesPartHeader) {
  // Only the first kPartHeaderSize bytes of the fixture are the part header; a decode and
  // re-encode must reproduce them exactly.
  const std::string stored = testing::ContainerFixture("h_empty.bsfs").substr(0, kPartHeaderSize);
  TPartHeader header;
  EXPECT_EQ(header.Decode(stored.data()), "");
  EXPECT_EQ(header.PartSize, 9223372036854775806);
  EXPECT_EQ(header.NextPartName, "");
  EXPECT_EQ(Encoded(header), stored);
}

TEST(PartHeaderTest, EncodesFieldsAtTheirOffsets) {
  std::string expected(kPartHeaderSize, '\0');
  expected.replace(0, 8, "KOMVHFSS");
  // 380 little-endian: 0x7C + 0x01 * 256 = 124 + 256 = 380.
  expected.replace(8, 8, std::string("\x7C\x01\0\0\0\0\0\0", 8));  // 380
  expected.replace(16, 7, "show.db");
  const std::string bytes = Encoded({380, "show.db"});
  EXPECT_EQ(bytes, expected);
  TPartHeader back;
  EXPECT_EQ(back.Decode(bytes.data()), "");
  EXPECT_EQ(back.NextPartName, "show.db");
}

TEST(PartHeaderTest, ReservedBytesAreIgnored) {
  std::string bytes = Encoded({380, "x1"});
  // These bytes lie past the name field (16..276), so changing them must not make Decode fail.
  bytes[277] = bytes[278] = bytes[279] = '\x55';
  TPartHeader header;
  EXPECT_EQ(header.Decode(bytes.data()), "");
}

TEST(PartHeaderTest, RejectsDamagedHeaders) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string wrongMagic = Encoded({380, ""});
  wrongMagic[7] = 'X';
  std::string unterminated = Encoded({380, ""});
  // Fills the whole 261-byte name field with no terminating zero.
  unterminated.replace(16, 261, std::string(261, 'n'));
  const Case cases[] = {
      {"wrong magic", wrongMagic},
      {"part size 0", Encoded({0, ""})},
      {"negative part size", Encoded({-1, ""})},
      {"part size 379", Encoded({379, ""})},
      {"unterminated name", unterminated},
      {"parent directory", Encoded({380, ".."})},
      {"same directory", Encoded({380, "."})},
      {"path with slash", Encoded({380, "../x"})},
      {"path with backslash", Encoded({380, "a\\b"})},
  };
  for (const Case& c : cases) {
    TPartHeader header;
    EXPECT_NE(header.Decode(c.bytes.data()), "") << c.what;
  }
}

}  // namespace
}  // namespace quillo
