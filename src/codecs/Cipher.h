#pragma once
// TCipher: a block cipher keyed from a password string and run in chaining
// mode 0, and TCipher_Rijndael, AES in that frame.
//
// Keying from a string: key = RIPEMD-256 of the string's bytes (a NUL inside
// the string included); with no initialisation vector the chaining value
// starts as the encryption of sixteen 0xFF bytes under that key.
//
// Mode 0 with feedback F:
//   encrypt a block P: Q = E(P xor F); F := Q xor F
//   decrypt a block Q: P = D(Q) xor F; F := Q xor F
//   a partial last block of r bytes (both directions): X = E(F);
//     output = input xor the first r bytes of X; F := X xor F
// Buffers keep their length, and F carries over to the next call, so a fresh
// cipher per buffer makes every buffer start from the same chaining value.
//
// Not thread-safe: one cipher object serves one thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/Aes.h"
#include "codecs/Hash.h"
#include "codecs/Protection.h"

namespace quillo {

class TCipher : public TProtection {
 public:
  ~TCipher() override;

  virtual const char* ClassName() const = 0;
  int BlockSize() const { return blockSize_; }
  int KeySize() const { return keySize_; }
  THashClass HashClass() const;

  // Keys the cipher from the bytes of a key string.
  void InitKey(std::string_view key, const void* initVector = nullptr);
  // Keys the cipher from raw key bytes; key bytes beyond KeySize are ignored.
  virtual void Init(const void* key, int size, const void* initVector) = 0;

  // Source and Dest are the same buffer or do not overlap; Count need not be a multiple of
  // the block size. Both raise ECipherException code 3 before the cipher is keyed.
  void EncryptBuffer(const void* source, void* dest, size_t count);
  void DecryptBuffer(const void* source, void* dest, size_t count);

  // Returns the chaining value to its initial state.
  void ResetChain();
  // Clears the key and the chaining state; the cipher must be keyed again.
  virtual void Wipe();

  virtual void EncryptBlock(uint8_t* block) = 0;
  virtual void DecryptBlock(uint8_t* block) = 0;

  const uint8_t* InitVector() const { return initVector_.data(); }
  const uint8_t* Feedback() const { return feedback_.data(); }

 protected:
  TCipher(int blockSize, int keySize);

  // The end of Init: sets the initial chaining value and marks the cipher keyed.
  void FinishInit(const void* initVector);

  // Mode 0 over whole blocks, carrying the feedback register in and out.
  // In and out are the same memory or do not overlap.
  virtual void EncryptWholeBlocks(uint8_t* feedback, const uint8_t* in, uint8_t* out,
                                  size_t blocks) = 0;
  virtual void DecryptWholeBlocks(uint8_t* feedback, const uint8_t* in, uint8_t* out,
                                  size_t blocks) = 0;

 private:
  using WholeBlocks = void (TCipher::*)(uint8_t* feedback, const uint8_t* in, uint8_t* out,
                                        size_t blocks);

  void CheckInitialized() const;
  // Whole blocks by the given direction, then a partial last block.
  void RunMode0(WholeBlocks wholeBlocks, const void* source, void* dest, size_t count);
  // Encrypts the chaining value for a partial last block and applies it.
  void ProcessTail(const uint8_t* in, uint8_t* out, size_t count);

  int blockSize_;
  int keySize_;
  bool initialized_ = false;
  std::vector<uint8_t> initVector_;
  std::vector<uint8_t> feedback_;
  std::vector<uint8_t> scratch_;
};

class TCipher_Rijndael : public TCipher {
 public:
  static constexpr int kBlockSize = 16;
  static constexpr int kKeySize = 32;
  static constexpr int kScheduleSize = 480;

  // An empty key leaves the cipher to be keyed with Init or InitKey.
  explicit TCipher_Rijndael(std::string_view key = {}, const AesImplementation& aes = BestAes());
  ~TCipher_Rijndael() override;

  const char* ClassName() const override { return "TCipher_Rijndael"; }
  int Rounds() const { return schedule_.rounds; }

  void Init(const void* key, int size, const void* initVector) override;
  void Wipe() override;
  void EncryptBlock(uint8_t* block) override;
  void DecryptBlock(uint8_t* block) override;

 protected:
  void EncryptWholeBlocks(uint8_t* feedback, const uint8_t* in, uint8_t* out,
                          size_t blocks) override;
  void DecryptWholeBlocks(uint8_t* feedback, const uint8_t* in, uint8_t* out,
                          size_t blocks) override;

 private:
  const AesImplementation& aes_;
  AesKey schedule_;
};

// A cipher class: makes an unkeyed cipher of one kind.
using TCipherClass = std::unique_ptr<TCipher> (*)();

template <class C>
std::unique_ptr<TCipher> NewCipher() {
  return std::make_unique<C>();
}

// The cipher registry: texts "name=description" with their classes, the
// name being the class name without "T" and the part up to "_". Rijndael is
// registered at start-up; registering a class again replaces its entry.
struct TCipherRegistration {
  std::string text;
  TCipherClass cipherClass;
};
void RegisterCipher(const std::string& className, const std::string& description,
                    TCipherClass cipherClass);
const std::vector<TCipherRegistration>& CipherRegistry();

}  // namespace quillo
