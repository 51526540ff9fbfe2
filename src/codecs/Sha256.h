#pragma once
// THash_SHA256: SHA-256 (FIPS 180-4), 32-byte digest. Unlike the MD4 family
// it counts the message length in 64 bits and stores words big-endian.

#include "codecs/Hash.h"
#include "codecs/HashBlocks.h"

namespace quillo {

class THash_SHA256 : public THash {
 public:
  void Init() override;
  void Update(const void* buffer, size_t count) override;
  void Finish() override;
  const uint8_t* Digest() const override { return digest_; }
  int DigestSize() const override { return 32; }

 private:
  static constexpr size_t kBlockSize = kHashBlockSize;

  // Folds one 64-byte block into the chaining words.
  void Transform(const uint8_t* block);

  uint32_t state_[8] = {};
  uint8_t buffer_[kBlockSize] = {};
  uint64_t byteCount_ = 0;
  uint8_t digest_[32] = {};
};

}  // namespace quillo
