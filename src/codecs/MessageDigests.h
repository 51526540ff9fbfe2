#pragma once
// The MD4 family: THash_MD4 (RFC 1320) and THash_RipeMD256 (the 256-bit
// RIPEMD). Both complete the message the MD4 way: a 0x80 byte, zeros, and the
// length in bits as 64 bits little-endian. The byte count is kept in 32 bits,
// so the length's high half is always 0 and its low half wraps past 512 MiB.

#include "codecs/Hash.h"
#include "codecs/HashBlocks.h"

namespace quillo {

class THash_MD4 : public THash {
 public:
  void Init() override;
  void Update(const void* buffer, size_t count) override;
  void Finish() override;
  const uint8_t* Digest() const override { return digest_; }
  int DigestSize() const override { return 16; }

 protected:
  static constexpr size_t kBlockSize = kHashBlockSize;
  static constexpr int kMaxStateWords = 8;

  // Sets the chaining words that a message starts from.
  virtual void InitState();
  // Folds one 64-byte block into the chaining words.
  virtual void Transform(const uint8_t* block);

  uint32_t state_[kMaxStateWords] = {};

 private:
  uint8_t buffer_[kBlockSize] = {};
  uint32_t byteCount_ = 0;
  uint8_t digest_[4 * kMaxStateWords] = {};
};

class THash_RipeMD256 : public THash_MD4 {
 public:
  int DigestSize() const override { return 32; }

 protected:
  void InitState() override;
  void Transform(const uint8_t* block) override;
};

}  // namespace quillo
