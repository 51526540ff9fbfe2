/*
 * Computes the record check text and enciphers or deciphers a record's data in place. Encoding
 * stores the CRC of the plain data before enciphering. Decoding deciphers and then requires the
 * stored CRC to match, and every failure leaves the call as an Exception with the table's message.
 */
#include "brisa/tables/RecordCrypt.h"

#include "base/Exception.h"
#include "brisa/tables/ShortString.h"
#include "codecs/ChecksumHashes.h"
#include "codecs/Cipher.h"

namespace quillo {

namespace {

// One of the 13 slot bytes holds the ShortString length, which leaves 12 characters of text.
constexpr size_t kCrcTextLength = kRecordCrcSize - 1;
constexpr const char* kEncryptionError = "Error in TBrisaDataManager.ChangeBufferEncryption - ";

// The password as the engine keeps it: a ShortString of at most 255 characters.
std::string_view CipherKey(const TTableState& table) {
  // Only the first 255 characters of the password key the cipher.
  return std::string_view(table.Password).substr(0, 255);
}

}  // namespace

std::string CrcText(const void* buffer, size_t count) {
  std::string text = HashBufferToText(NewHash<THash_CRC32>, buffer, count, -1);
  if (text.size() > kCrcTextLength) text.resize(kCrcTextLength);
  return text;
}

void CountBufferCrc(const TTableState& table, uint8_t* record) {
  try {
    const std::string text = CrcText(record, table.DataSize());
    StoreShortString(record + table.geometry.CrcOffset(), kRecordCrcSize, text);
  } catch (const std::exception&) {
    throw Exception("Error in TBrisaDataManager.CountBufferCrc - crc calc error, encoding");
  }
}

bool CheckBufferCrc(const TTableState& table, const uint8_t* record) {
  const std::string stored = LoadShortString(record + table.geometry.CrcOffset(), kRecordCrcSize);
  // A record whose CRC slot holds no text always fails the check.
  if (stored.empty()) return false;
  const std::string computed = CrcText(record, table.DataSize());
  // A stored text longer than the computed one cannot match it.
  return stored.size() <= computed.size() && computed.compare(0, stored.size(), stored) == 0;
}

void ChangeBufferEncryption(const TTableState& table, uint8_t* record, TCryptDirection direction) {
  if (record == nullptr) throw Exception(std::string(kEncryptionError) + "buffer 0 pointer.");
  const size_t dataSize = table.DataSize();
  if (direction == TCryptDirection::Encode) {
    // The CRC is taken over the plain data and lies outside the enciphered bytes, so it must be
    // stored first.
    CountBufferCrc(table, record);
    try {
      TCipher_Rijndael(CipherKey(table)).EncryptBuffer(record, record, dataSize);
    } catch (const std::exception&) {
      throw Exception(std::string(kEncryptionError) + "encoding error.");
    }
    return;
  }
  try {
    TCipher_Rijndael(CipherKey(table)).DecryptBuffer(record, record, dataSize);
  } catch (const std::exception&) {
    throw Exception(std::string(kEncryptionError) + "decoding error.");
  }
  bool sound = false;
  // A failure inside the check counts as a mismatch, so callers see one message for both.
  try {
    sound = CheckBufferCrc(table, record);
  } catch (const std::exception&) {
  }
  if (!sound) throw Exception(std::string(kEncryptionError) + "crc calc error, decoding 2");
}

}  // namespace quillo
