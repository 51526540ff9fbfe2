#pragma once
// THash: the base of message digests and checksums. Use: Init, any number of
// Update, Finish; the digest stays readable until the next Init.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/Protection.h"

namespace quillo {

class THash : public TProtection {
 public:
  virtual void Init() = 0;
  virtual void Update(const void* buffer, size_t count) = 0;
  virtual void Finish() = 0;
  virtual const uint8_t* Digest() const = 0;
  virtual int DigestSize() const = 0;

  std::string_view DigestBytes() const {
    return {reinterpret_cast<const char*>(Digest()), static_cast<size_t>(DigestSize())};
  }
};

// A hash class: makes a fresh hash object of one kind (NewHash<THash_CRC32>).
using THashClass = InterfacePtr<THash> (*)();

template <class H>
InterfacePtr<THash> NewHash() {
  return InterfacePtr<THash>(new H);
}

// Digest of a buffer, or of a text's bytes, converted to text in a string
// format (-1: the default format, base 64).
std::string HashBufferToText(THashClass hashClass, const void* buffer, size_t count,
                             int format = -1);
std::string HashTextToText(THashClass hashClass, std::string_view text, int format = -1);

}  // namespace quillo
