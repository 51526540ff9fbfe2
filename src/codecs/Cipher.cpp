/*
 * Implements the password-keyed block cipher in chaining mode 0, with AES as its one kind, plus a
 * registry of cipher classes. Keying runs Init, which the subclass provides and which must end in
 * FinishInit: the key schedule first, then the chaining value, then the keyed flag. EncryptBuffer
 * and DecryptBuffer share RunMode0. RunMode0 hands whole blocks to the subclass's routine, which
 * updates feedback_ in place, and does any partial last block itself. Wipe resets the shared state
 * that FinishInit builds on.
 */
#include "codecs/Cipher.h"

#include <algorithm>
#include <cstring>

#include "codecs/CodecErrors.h"
#include "codecs/MessageDigests.h"

namespace quillo {
namespace {

constexpr int kNotInitializedError = 3;
// The AES schedule's encrypt and decrypt round keys must together fill kScheduleSize bytes, or the
// build stops here.
static_assert(sizeof(AesKey::encrypt) + sizeof(AesKey::decrypt) == TCipher_Rijndael::kScheduleSize);

}  // namespace

TCipher::TCipher(int blockSize, int keySize)
    : blockSize_(blockSize),
      keySize_(keySize),
      initVector_(blockSize),
      feedback_(blockSize),
      scratch_(blockSize) {
  TCipher::Wipe();
}

TCipher::~TCipher() {
  TCipher::Wipe();
}

THashClass TCipher::HashClass() const {
  return NewHash<THash_RipeMD256>;
}

void TCipher::InitKey(std::string_view key, const void* initVector) {
  // HashClass gives RIPEMD-256, so the 32-byte digest covers the full 32-byte key size and Init
  // picks 14 rounds.
  const InterfacePtr<THash> hash = HashClass()();
  hash->Init();
  hash->Update(key.data(), key.size());
  hash->Finish();
  std::vector<uint8_t> material(hash->Digest(), hash->Digest() + hash->DigestSize());
  // Re-initialising the hash drops its state of the key before the hash object goes away.
  hash->Init();
  Init(material.data(), std::min(hash->DigestSize(), keySize_), initVector);
  // Leave no copy of the key behind, and start the chain afresh after that use.
  EncryptBuffer(material.data(), material.data(), material.size());
  ResetChain();
}

void TCipher::FinishInit(const void* initVector) {
  // Without a vector, the block encrypted is whatever Wipe left, sixteen 0xFF bytes, since Init
  // calls Wipe first. The schedule must already be set up here because EncryptBlock reads it.
  if (initVector)
    std::memcpy(initVector_.data(), initVector, initVector_.size());
  else
    EncryptBlock(initVector_.data());
  feedback_ = initVector_;
  initialized_ = true;
}

void TCipher::CheckInitialized() const {
  if (!initialized_)
    throw ECipherException(
        kNotInitializedError,
        std::string(ClassName()) + " is not initialized call Init() or InitKey() before.");
}

void TCipher::ProcessTail(const uint8_t* in, uint8_t* out, size_t count) {
  // The pad is the encrypted chaining value in both directions, so a partial block needs no
  // decryption. The whole pad is folded into feedback_, though only count bytes of output use it.
  std::vector<uint8_t> pad = feedback_;
  EncryptBlock(pad.data());
  for (size_t i = 0; i < count; ++i) out[i] = in[i] ^ pad[i];
  for (size_t i = 0; i < pad.size(); ++i) feedback_[i] ^= pad[i];
}

void TCipher::EncryptBuffer(const void* source, void* dest, size_t count) {
  RunMode0(&TCipher::EncryptWholeBlocks, source, dest, count);
}

void TCipher::DecryptBuffer(const void* source, void* dest, size_t count) {
  RunMode0(&TCipher::DecryptWholeBlocks, source, dest, count);
}

void TCipher::RunMode0(WholeBlocks wholeBlocks, const void* source, void* dest, size_t count) {
  CheckInitialized();
  const auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(dest);
  const size_t blockSize = static_cast<size_t>(blockSize_);
  // Example: count 37 with 16-byte blocks gives whole 32, so two blocks go to the subclass and a
  // 5-byte tail goes to ProcessTail. Count 0 does no block work.
  const size_t whole = count - count % blockSize;
  (this->*wholeBlocks)(feedback_.data(), in, out, whole / blockSize);
  if (count > whole) ProcessTail(in + whole, out + whole, count - whole);
}

void TCipher::ResetChain() {
  // The replaced chaining value is kept in scratch_. When the chain is already at its start,
  // scratch_ keeps its earlier contents.
  if (feedback_ != initVector_) {
    scratch_ = feedback_;
    feedback_ = initVector_;
  }
}

void TCipher::Wipe() {
  // The 0xFF fill is the input that FinishInit encrypts when no initialisation vector is given.
  initialized_ = false;
  std::fill(initVector_.begin(), initVector_.end(), 0xFF);
  std::fill(feedback_.begin(), feedback_.end(), 0xFF);
  std::fill(scratch_.begin(), scratch_.end(), 0x00);
}

TCipher_Rijndael::TCipher_Rijndael(std::string_view key, const AesImplementation& aes)
    : TCipher(kBlockSize, kKeySize), aes_(aes) {
  if (!key.empty()) InitKey(key);
}

TCipher_Rijndael::~TCipher_Rijndael() {
  // The base destructor's qualified Wipe clears only the base state, so the schedule is cleared
  // here.
  schedule_ = AesKey{};
}

void TCipher_Rijndael::Init(const void* key, int size, const void* initVector) {
  Wipe();
  // A negative size keys with sixteen zero bytes. A size above 32 is cut to 32.
  size = std::clamp(size, 0, kKeySize);
  // The key goes into a zero-filled block; its length picks 10, 12 or 14 rounds.
  uint8_t block[kKeySize] = {};
  if (size > 0) std::memcpy(block, key, static_cast<size_t>(size));
  // Example: size 20 gives 24 key bytes, the last 4 of them zero.
  const size_t keyBytes = size <= 16 ? 16 : size <= 24 ? 24 : 32;
  ExpandAesKey(block, keyBytes, schedule_);
  // The stack copy of the key is zeroed before FinishInit can encrypt with the schedule.
  std::fill(std::begin(block), std::end(block), 0);
  FinishInit(initVector);
}

void TCipher_Rijndael::Wipe() {
  TCipher::Wipe();
  schedule_ = AesKey{};
}

void TCipher_Rijndael::EncryptBlock(uint8_t* block) {
  aes_.encryptBlock(schedule_, block, block);
}

void TCipher_Rijndael::DecryptBlock(uint8_t* block) {
  aes_.decryptBlock(schedule_, block, block);
}

void TCipher_Rijndael::EncryptWholeBlocks(uint8_t* feedback, const uint8_t* in, uint8_t* out,
                                          size_t blocks) {
  aes_.encryptMode0(schedule_, feedback, in, out, blocks);
}

void TCipher_Rijndael::DecryptWholeBlocks(uint8_t* feedback, const uint8_t* in, uint8_t* out,
                                          size_t blocks) {
  aes_.decryptMode0(schedule_, feedback, in, out, blocks);
}

namespace {

std::string RegistryName(const std::string& className) {
  // Example: "TCipher_Rijndael" loses the T to give "Cipher_Rijndael", then everything through the
  // first underscore to give "Rijndael". A name without an underscore is kept whole after the T is
  // stripped.
  std::string name = className.starts_with('T') ? className.substr(1) : className;
  if (const size_t underscore = name.find('_'); underscore != std::string::npos)
    name.erase(0, underscore + 1);
  return name;
}

void Enter(std::vector<TCipherRegistration>& registry, const std::string& className,
           const std::string& description, TCipherClass cipherClass) {
  const TCipherRegistration entry{RegistryName(className) + "=" + description, cipherClass};
  // Entries match by class function, not by name, so registering the same class under a new name
  // replaces its text.
  const auto same = [&](const TCipherRegistration& r) { return r.cipherClass == cipherClass; };
  if (const auto it = std::find_if(registry.begin(), registry.end(), same); it != registry.end())
    *it = entry;
  else
    registry.push_back(entry);
}

std::vector<TCipherRegistration>& Registry() {
  // The function-local static is built on the first call of RegisterCipher or CipherRegistry. Its
  // Rijndael entry has an empty description, giving the text "Rijndael=".
  static std::vector<TCipherRegistration> registry = [] {
    std::vector<TCipherRegistration> ciphers;
    Enter(ciphers, "TCipher_Rijndael", "", NewCipher<TCipher_Rijndael>);
    return ciphers;
  }();
  return registry;
}

}  // namespace

void RegisterCipher(const std::string& className, const std::string& description,
                    TCipherClass cipherClass) {
  Enter(Registry(), className, description, cipherClass);
}

const std::vector<TCipherRegistration>& CipherRegistry() {
  return Registry();
}

}  // namespace quillo
