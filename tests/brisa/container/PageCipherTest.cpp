#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisa/container/PageCipher.h"
#include "codecs/Cipher.h"
#include "codecs/CodecErrors.h"

namespace quillo {
namespace {

std::vector<uint8_t> Bytes(size_t count, int seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i * 29 + static_cast<size_t>(seed));
  return bytes;
}

// What a cipher keyed afresh for this one buffer makes of it.
std::vector<uint8_t> FreshlyEncrypted(const std::string& key, std::vector<uint8_t> bytes) {
  TCipher_Rijndael(key).EncryptBuffer(bytes.data(), bytes.data(), bytes.size());
  return bytes;
}

TEST(PageCipherTest, EveryBufferIsTreatedAsByAFreshlyKeyedCipher) {
  TPageCipher cipher;
  // Same key twice, another key, and back; a partial last block in one of them.
  const struct {
    std::string key;
    size_t size;
    int seed;
  } buffers[] = {
      {"key one", 4064, 1}, {"key one", 4064, 1}, {"key two", 100, 2}, {"key one", 37, 3}};
  for (const auto& b : buffers) {
    SCOPED_TRACE(b.key + " " + std::to_string(b.size));
    std::vector<uint8_t> data = Bytes(b.size, b.seed);
    cipher.Encrypt(b.key, data.data(), data.size());
    EXPECT_EQ(data, FreshlyEncrypted(b.key, Bytes(b.size, b.seed)));
    std::vector<uint8_t> apart(b.size);
    cipher.Decrypt(b.key, data.data(), apart.data(), data.size());
    EXPECT_EQ(apart, Bytes(b.size, b.seed));
    cipher.Decrypt(b.key, data.data(), data.data(), data.size());
    EXPECT_EQ(data, Bytes(b.size, b.seed));
  }
  // No key cannot key the cipher, and a good key works again afterwards.
  std::vector<uint8_t> data = Bytes(32, 4);
  EXPECT_THROW(cipher.Decrypt("", data.data(), data.data(), data.size()), ECipherException);
  cipher.Encrypt("key two", data.data(), data.size());
  EXPECT_EQ(data, FreshlyEncrypted("key two", Bytes(32, 4)));
}

}  // namespace
}  // namespace quillo
