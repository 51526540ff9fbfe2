#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestTable.h"
#include "base/Exception.h"
#include "brisa/tables/RecordCrypt.h"
#include "brisa/tables/ShortString.h"
#include "codecs/Cipher.h"

namespace quillo {
namespace {

using testing::MessageOf;
using testing::TestTable;

constexpr int32_t kCrcOffset = 17;  // 12 data + 4 autoinc + 1 null bitmap

// CRC-32 of the 12 data bytes, digest least significant byte first, base 64:
// zlib.crc32(b"QuilloRecord") = 0x133BC14B -> 4B C1 3B 13 -> "S8E7Ew==".
TEST(RecordCryptTest, CrcIsStoredAsShortStringAfterTheBitmap) {
  TestTable table(0, "secret");
  std::vector<uint8_t> slot(44, 0xAA);
  std::memcpy(slot.data(), "QuilloRecord", 12);
  CountBufferCrc(table.state, slot.data());
  EXPECT_EQ(slot[kCrcOffset], 8);
  EXPECT_EQ(std::string(slot.begin() + kCrcOffset + 1, slot.begin() + kCrcOffset + 9), "S8E7Ew==");
  for (int i = kCrcOffset + 9; i < kCrcOffset + 13; ++i) EXPECT_EQ(slot[i], 0) << i;
  EXPECT_EQ(slot[kCrcOffset - 1], 0xAA);  // the bitmap is not touched
  EXPECT_EQ(slot[kCrcOffset + 13], 0xAA);
  EXPECT_TRUE(CheckBufferCrc(table.state, slot.data()));

  // Only the data bytes count.
  slot[12] ^= 1;
  EXPECT_TRUE(CheckBufferCrc(table.state, slot.data()));
  slot[11] ^= 1;
  EXPECT_FALSE(CheckBufferCrc(table.state, slot.data()));
}

// The stored length decides how much is compared; empty or longer than the
// computed text fails.
TEST(RecordCryptTest, CheckComparesTheStoredPrefix) {
  TestTable table(0, "secret");
  std::vector<uint8_t> slot(44, 0);
  std::memcpy(slot.data(), "QuilloRecord", 12);
  struct Case {
    std::string stored;
    bool sound;
  };
  for (const Case& c : {Case{"S8E7", true}, Case{"S8E7Ew==", true}, Case{"S", true},
                        Case{"", false}, Case{"S8E7Ex", false}, Case{"S8E7Ew==AAAA", false}}) {
    SCOPED_TRACE(c.stored);
    std::memset(slot.data() + kCrcOffset, 0, 13);
    slot[kCrcOffset] = static_cast<uint8_t>(c.stored.size());
    std::memcpy(slot.data() + kCrcOffset + 1, c.stored.data(), c.stored.size());
    EXPECT_EQ(CheckBufferCrc(table.state, slot.data()), c.sound);
  }
}

// Encoding stores the CRC and enciphers only the data bytes, as a fresh
// cipher keyed with the password does; decoding gives the plain slot back.
TEST(RecordCryptTest, EncodeEnciphersTheDataOnly) {
  TestTable table(0, "secret");
  const std::vector<uint8_t> plain = table.PlainRecord(3);
  std::vector<uint8_t> slot = plain;
  ChangeBufferEncryption(table.state, slot.data(), TCryptDirection::Encode);

  std::vector<uint8_t> expected = plain;
  TCipher_Rijndael("secret").EncryptBuffer(expected.data(), expected.data(), 12);
  EXPECT_TRUE(std::equal(slot.begin(), slot.begin() + 12, expected.begin()));
  EXPECT_TRUE(std::equal(slot.begin() + 12, slot.begin() + kCrcOffset, plain.begin() + 12));
  EXPECT_EQ(LoadShortString(slot.data() + kCrcOffset, 13), CrcText(plain.data(), 12));

  ChangeBufferEncryption(table.state, slot.data(), TCryptDirection::Decode);
  std::vector<uint8_t> withCrc = plain;
  CountBufferCrc(table.state, withCrc.data());
  EXPECT_EQ(slot, withCrc);
}

TEST(RecordCryptTest, FailuresCarryTheTableMessages) {
  TestTable table(0, "secret");
  const std::string prefix = "Error in TBrisaDataManager.ChangeBufferEncryption - ";
  EXPECT_EQ(
      MessageOf([&] { ChangeBufferEncryption(table.state, nullptr, TCryptDirection::Encode); }),
      prefix + "buffer 0 pointer.");

  // A wrong password, or a damaged data byte, fails the CRC after deciphering.
  std::vector<uint8_t> slot = table.StoredRecord(1);
  TestTable other(0, "other");
  std::vector<uint8_t> copy = slot;
  EXPECT_EQ(
      MessageOf([&] { ChangeBufferEncryption(other.state, copy.data(), TCryptDirection::Decode); }),
      prefix + "crc calc error, decoding 2");
  slot[5] ^= 0x40;
  EXPECT_EQ(
      MessageOf([&] { ChangeBufferEncryption(table.state, slot.data(), TCryptDirection::Decode); }),
      prefix + "crc calc error, decoding 2");

  // Without a password the cipher has no key.
  table.state.Password.clear();
  std::vector<uint8_t> plain = table.PlainRecord(1);
  EXPECT_EQ(MessageOf([&] {
              ChangeBufferEncryption(table.state, plain.data(), TCryptDirection::Encode);
            }),
            prefix + "encoding error.");
  EXPECT_EQ(MessageOf([&] {
              ChangeBufferEncryption(table.state, plain.data(), TCryptDirection::Decode);
            }),
            prefix + "decoding error.");
}

}  // namespace
}  // namespace quillo
