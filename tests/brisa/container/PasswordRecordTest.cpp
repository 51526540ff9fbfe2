/*
 * Tests password records and encrypted containers. MakePasswordRecord draws a random 33-byte page
 * key, keeps it encrypted under the password with a CRC check, and optionally stores the password
 * under the answer and the question under a fixed key string. VerifyPasswordRecord decrypts the
 * key with a candidate password and checks it against that CRC, waiting a delay that tests pass as
 * zero. The last test runs the same scheme end to end through TPageFileManager.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "TestFiles.h"
#include "base/Exception.h"
#include "brisa/container/PageFile.h"
#include "brisa/container/PartHeader.h"
#include "brisa/container/PasswordRecord.h"
#include "codecs/Checksums.h"

namespace quillo {
namespace {

using std::chrono::milliseconds;
using testing::ReadWholeFile;
using testing::TempDir;

// Passed to VerifyPasswordRecord so these tests skip the waiting a real check does.
constexpr milliseconds kNoDelay{0};

std::string Decrypted(std::string_view key, const uint8_t* data, size_t count) {
  std::string bytes(reinterpret_cast<const char*>(data), count);
  DecryptWithKeyString(key, reinterpret_cast<uint8_t*>(bytes.data()), count);
  return bytes;
}

std::string Padded(const std::string& text, size_t size) {
  // Pads with zeros to size; size must not be smaller than text.
  return text + std::string(size - text.size(), '\0');
}

TEST(PasswordRecordTest, RightWrongAndEmptyPasswords) {
  TPasswordRecord record;
  MakePasswordRecord(record, "secret", "", "");
  std::string key = "untouched";
  // An empty password fails without writing to key.
  EXPECT_FALSE(VerifyPasswordRecord(record, "", key, kNoDelay));
  EXPECT_EQ(key, "untouched");

  ASSERT_TRUE(VerifyPasswordRecord(record, "secret", key, kNoDelay));
  // 32 key bytes plus a trailing zero; each key byte lies in 1..254, so the key has no zero byte
  // before the end.
  ASSERT_EQ(key.size(), 33u);
  EXPECT_EQ(key[32], '\0');
  for (size_t i = 0; i < 32; ++i) {
    const auto b = static_cast<uint8_t>(key[i]);
    EXPECT_TRUE(b >= 1 && b <= 254) << int(b);
  }
  // KeyCheck is the CRC-16/ARC of the 32 key bytes only, not the trailing zero.
  EXPECT_EQ(record.KeyCheck, Crc16Arc(key.data(), 32));
  EXPECT_EQ(Decrypted("secret", record.EncryptedKey.data(), 32), key.substr(0, 32));

  // A wrong password still yields a 33-byte key, just not the right one.
  std::string wrongKey;
  EXPECT_FALSE(VerifyPasswordRecord(record, "Secret", wrongKey, kNoDelay));
  EXPECT_EQ(wrongKey.size(), 33u);
  EXPECT_NE(wrongKey, key);

  // Without question and answer those fields stay zero.
  EXPECT_EQ(record.PasswordCheck, 0u);
  EXPECT_EQ(record.EncryptedPassword, decltype(record.EncryptedPassword){});
  EXPECT_EQ(record.EncryptedQuestion, decltype(record.EncryptedQuestion){});

  // Two records for one password draw different keys.
  TPasswordRecord other;
  MakePasswordRecord(other, "secret", "", "");
  EXPECT_NE(other.EncryptedKey, record.EncryptedKey);
}

TEST(PasswordRecordTest, QuestionAndAnswerGuardThePassword) {
  TPasswordRecord record;
  MakePasswordRecord(record, "secret", "Pet's name?", "Rex");
  // The question is encrypted under this fixed key string and padded with zeros to 100 bytes.
  EXPECT_EQ(Decrypted("Wq7!mR=kT2&zLp9^x", record.EncryptedQuestion.data(), 100),
            Padded("Pet's name?", 100));
  EXPECT_EQ(Decrypted("Rex", record.EncryptedPassword.data(), 32), Padded("secret", 32));
  EXPECT_EQ(record.PasswordCheck, Crc16Arc(Padded("secret", 32).data(), 32));

  // The 172 stored bytes keep every field in its place.
  uint8_t bytes[kPasswordRecordSize];
  record.Encode(bytes);
  TPasswordRecord back;
  back.Decode(bytes);
  EXPECT_EQ(back.EncryptedKey, record.EncryptedKey);
  EXPECT_EQ(std::memcmp(bytes + 32, record.EncryptedPassword.data(), 32), 0);
  EXPECT_EQ(bytes[68] | bytes[69] << 8, static_cast<int>(record.PasswordCheck));
  EXPECT_EQ(std::memcmp(bytes + 72, record.EncryptedQuestion.data(), 100), 0);
  EXPECT_EQ(back.KeyCheck, record.KeyCheck);
}

TEST(PasswordRecordTest, LengthLimits) {
  TPasswordRecord record;
  const auto message = [&](const std::string& password, const std::string& question) {
    try {
      MakePasswordRecord(record, password, question, "answer");
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("made");
  };
  // Exactly 32 password characters and 100 question characters are accepted; 33 or 101 raise.
  EXPECT_EQ(message(std::string(32, 'p'), std::string(100, 'q')), "made");
  std::string key;
  EXPECT_TRUE(VerifyPasswordRecord(record, std::string(32, 'p'), key, kNoDelay));
  EXPECT_EQ(message(std::string(33, 'p'), ""), "Password length should be shorter then 32");
  EXPECT_EQ(message("p", std::string(101, 'q')), "Question length should be shorter then 100");
}

TEST(PasswordRecordTest, ACheckTakesAtLeastTheDelay) {
  TPasswordRecord record;
  MakePasswordRecord(record, "secret", "", "");
  std::string key;
  const auto start = std::chrono::steady_clock::now();
  // Without an explicit delay a check, here a failing one, lasts at least 256 ms.
  EXPECT_FALSE(VerifyPasswordRecord(record, "wrong", key));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(256));
}

TEST(PasswordRecordTest, EncryptedContainerNeedsItsPassword) {
  TempDir dir;
  const std::string path = dir / "c";
  std::string pageKey;
  {
    TPageFileManager pageFile(path, {.mode = TPageFileManager::kCreateMode, .password = "secret"});
    EXPECT_TRUE(pageFile.PasswordAccepted());
    pageKey = pageFile.PageKey();
    ASSERT_EQ(pageKey.size(), 33u);
    ASSERT_TRUE(pageFile.AddPages(1));
    TPageRecord rec;
    pageFile.InitPageRecord(rec);
    std::memcpy(rec.pData, "plain words", 11);
    rec.EncryptionType = 1;
    ASSERT_TRUE(pageFile.WritePage(rec, 1));
  }
  const std::string file = ReadWholeFile(path);
  // This byte after the part header reads 1 once the encrypted page is written.
  EXPECT_EQ(file[kPartHeaderSize + 224], 1);
  // The page text is never stored in plain form.
  EXPECT_EQ(file.find("plain words"), std::string::npos);

  EXPECT_TRUE(IsContainerEncrypted(path));
  EXPECT_TRUE(CheckContainerPassword(path, "secret"));
  EXPECT_FALSE(CheckContainerPassword(path, "wrong"));
  // Reopening with the right password recovers the same page key, so page 1 decrypts back.
  TPageFileManager reopened(path, {.password = "secret"});
  EXPECT_EQ(reopened.PageKey(), pageKey);
  TPageRecord rec;
  reopened.InitPageRecord(rec);
  ASSERT_TRUE(reopened.ReadPage(rec, 1));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.pData), 11), "plain words");

  // A temporary that creates an unencrypted container and closes it at once.
  TPageFileManager(dir / "p", {.mode = TPageFileManager::kCreateMode});
  EXPECT_FALSE(IsContainerEncrypted(dir / "p"));
  // A container without a password accepts any password.
  EXPECT_TRUE(CheckContainerPassword(dir / "p", "anything"));
}

}  // namespace
}  // namespace quillo
