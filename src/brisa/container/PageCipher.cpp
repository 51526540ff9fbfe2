/*
 * Caches one Rijndael cipher keyed from the last key string and rebuilds it only when the key
 * changes. Its chain is reset before each buffer, so every page is processed independently.
 */
#include "brisa/container/PageCipher.h"

namespace quillo {

TCipher& TPageCipher::CipherFor(std::string_view key) {
  if (!cipher_ || key != key_) {
    // The old cipher goes first. If keying raises, for example on an empty key, cipher_ stays null
    // and the next call rebuilds it instead of using a cipher that does not match key_.
    cipher_.reset();
    key_.assign(key);
    cipher_ = std::make_unique<TCipher_Rijndael>(key);
  }
  cipher_->ResetChain();
  return *cipher_;
}

void TPageCipher::Encrypt(std::string_view key, uint8_t* data, size_t count) {
  CipherFor(key).EncryptBuffer(data, data, count);
}

void TPageCipher::Decrypt(std::string_view key, const uint8_t* source, uint8_t* target,
                          size_t count) {
  CipherFor(key).DecryptBuffer(source, target, count);
}

}  // namespace quillo
