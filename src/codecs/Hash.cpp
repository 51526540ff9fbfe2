/*
 * Hashes a buffer with a fresh hash object (Init, one Update, Finish) and turns the digest bytes
 * into text with BinaryToText.
 */
#include "codecs/Hash.h"

#include "codecs/StringFormats.h"

namespace quillo {

std::string HashBufferToText(THashClass hashClass, const void* buffer, size_t count, int format) {
  const InterfacePtr<THash> hash = hashClass();
  hash->Init();
  hash->Update(buffer, count);
  hash->Finish();
  return BinaryToText(hash->DigestBytes(), format);
}

std::string HashTextToText(THashClass hashClass, std::string_view text, int format) {
  // The text's bytes are hashed as they are, with no terminator or length added.
  return HashBufferToText(hashClass, text.data(), text.size(), format);
}

}  // namespace quillo
