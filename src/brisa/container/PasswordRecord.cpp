/*
 * Wraps a random 32-byte page key in a password record and recovers it. The key is stored
 * encrypted under the password, next to a CRC-16 of the plain key that tells a right password from
 * a wrong one. When a question and an answer are given, the password itself is also stored,
 * encrypted under the answer. Verification spends a minimum time before its single real
 * decryption.
 */
#include "brisa/container/PasswordRecord.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "base/Exception.h"
#include "codecs/Checksums.h"
#include "codecs/Cipher.h"

namespace quillo {

namespace {

constexpr size_t kKeySize = 32;

// Copies text into a zero-filled area of the given size (text fits).
template <size_t N>
void CopyPadded(std::array<uint8_t, N>& area, const std::string& text) {
  area.fill(0);
  std::memcpy(area.data(), text.data(), text.size());
}

}  // namespace

void EncryptWithKeyString(std::string_view key, uint8_t* data, size_t count) {
  TCipher_Rijndael(key).EncryptBuffer(data, data, count);
}

void DecryptWithKeyString(std::string_view key, uint8_t* data, size_t count) {
  TCipher_Rijndael(key).DecryptBuffer(data, data, count);
}

void MakePasswordRecord(TPasswordRecord& record, const std::string& password,
                        const std::string& question, const std::string& answer) {
  if (password.size() > kMaxPasswordLength)
    throw Exception("Password length should be shorter then " + std::to_string(kMaxPasswordLength));
  if (question.size() > kMaxQuestionLength)
    throw Exception("Question length should be shorter then " + std::to_string(kMaxQuestionLength));
  // The key bytes come from the system's entropy source: the process-wide
  // generator is deterministic and would give every container the same key.
  std::random_device entropy;
  // Key bytes range from 1 to 254, so no key byte is zero.
  std::uniform_int_distribution<int> byte(1, 254);
  std::array<uint8_t, kKeySize> key;
  for (uint8_t& b : key) b = static_cast<uint8_t>(byte(entropy));

  // Resetting the record leaves the question and password fields zero when question and answer are
  // not both given.
  record = TPasswordRecord{};
  record.KeyCheck = Crc16Arc(key.data(), key.size());
  record.EncryptedKey = key;
  EncryptWithKeyString(password, record.EncryptedKey.data(), kKeySize);
  if (!question.empty() && !answer.empty()) {
    CopyPadded(record.EncryptedQuestion, question);
    EncryptWithKeyString(kQuestionKey, record.EncryptedQuestion.data(),
                         record.EncryptedQuestion.size());
    CopyPadded(record.EncryptedPassword, password);
    // The CRC covers the zero-padded plain password and is taken before that area is encrypted
    // with the answer.
    record.PasswordCheck =
        Crc16Arc(record.EncryptedPassword.data(), record.EncryptedPassword.size());
    EncryptWithKeyString(answer, record.EncryptedPassword.data(), kKeySize);
  }
}

bool VerifyPasswordRecord(const TPasswordRecord& record, const std::string& password,
                          std::string& key, std::chrono::milliseconds minimumTime) {
  if (password.empty()) return false;
  std::array<uint8_t, kKeySize> bytes = record.EncryptedKey;
  const auto start = std::chrono::steady_clock::now();
  // Decrypts the working copy again and again only to spend time; with a minimumTime of 0 the loop
  // never runs.
  while (std::chrono::steady_clock::now() - start < minimumTime) {
    DecryptWithKeyString(password, bytes.data(), kKeySize);
    Crc16Arc(bytes.data(), kKeySize);
  }
  // The loop has scrambled the working copy, so the one real decryption starts again from the
  // stored bytes.
  bytes = record.EncryptedKey;
  DecryptWithKeyString(password, bytes.data(), kKeySize);
  key.assign(reinterpret_cast<const char*>(bytes.data()), kKeySize);
  key.push_back('\0');
  return Crc16Arc(bytes.data(), kKeySize) == record.KeyCheck;
}

}  // namespace quillo
