#pragma once
// The 32-bit checksums as hash objects: THash_XOR32 (a rotate-and-xor sum of
// 16-bit words) and THash_CRC32 (the zip CRC). Both digests are the 32-bit
// value, least significant byte first.

#include "codecs/Hash.h"

namespace quillo {

class TChecksum : public THash {
 public:
  int DigestSize() const override { return 4; }
  const uint8_t* Digest() const override { return digest_; }

 protected:
  void SetDigest(uint32_t value);

 private:
  uint8_t digest_[4] = {};
};

class THash_XOR32 : public TChecksum {
 public:
  void Init() override;
  void Update(const void* buffer, size_t count) override;
  void Finish() override;

 protected:
  uint32_t state_ = 0;
};

class THash_CRC32 : public THash_XOR32 {
 public:
  void Init() override;
  void Update(const void* buffer, size_t count) override;
  void Finish() override;
};

}  // namespace quillo
