#pragma once
// TPageCipher: encrypts and decrypts page data with a key string.
//
// Every buffer is processed as by a freshly keyed TCipher_Rijndael: it starts
// from the cipher's initial chaining value, so no state carries from one page
// to the next. Deriving the key (a hash and two key expansions) costs more
// than a page of AES, so the keyed cipher is kept and reused while the key
// string stays the same. An empty key cannot key the cipher and raises
// ECipherException, as it does for a fresh cipher. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "codecs/Cipher.h"

namespace quillo {

class TPageCipher {
 public:
  void Encrypt(std::string_view key, uint8_t* data, size_t count);
  // Source and target are the same memory or do not overlap.
  void Decrypt(std::string_view key, const uint8_t* source, uint8_t* target, size_t count);

 private:
  // The cipher keyed from key, its chain at the start.
  TCipher& CipherFor(std::string_view key);

  std::string key_;
  std::unique_ptr<TCipher_Rijndael> cipher_;
};

}  // namespace quillo
