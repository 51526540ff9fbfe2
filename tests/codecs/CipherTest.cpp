/*
 * Tests the AES block code and the TCipher_Rijndael buffer cipher. Each check runs on every
 * available implementation: the portable one always, plus each hardware one whose getter returns
 * non-null. Block results are checked against standard vectors, whole-buffer results against a
 * vectors file and against a chain built by hand from single blocks. Further tests cover chaining
 * state across calls, key-size and round rules, refusal to work when unkeyed or wiped, the cipher
 * registry, and the refusal of circular protection chains.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "codecs/Cipher.h"
#include "codecs/CodecErrors.h"
#include "codecs/MessageDigests.h"
#include "codecs/StringFormats.h"

namespace quillo {
namespace {

using Bytes = std::string;

// Parses hex text into raw bytes.
Bytes FromHex(std::string_view hex) {
  return TextToBinary(hex, 16);
}
// Gives the hex text the expected values are written in, so failures print readable bytes.
std::string Hex(std::string_view bytes) {
  return BinaryToText(bytes, 1016);
}
uint8_t* Data(Bytes& b) {
  return reinterpret_cast<uint8_t*>(b.data());
}

// The portable implementation is always first, so a processor without AES instructions still runs
// every case once.
std::vector<const AesImplementation*> Implementations() {
  std::vector<const AesImplementation*> all{&PortableAes()};
  for (const AesImplementation* hardware : {HardwareAes(), WideHardwareAes()})
    if (hardware) all.push_back(hardware);
  return all;
}

// Bytes 0, 1, 2 and so on, wrapping after 255 through the char cast.
Bytes Counting(size_t length) {
  Bytes b(length, 0);
  for (size_t i = 0; i < length; ++i) b[i] = static_cast<char>(i);
  return b;
}

// Takes data by value and enciphers that copy in place. A fresh cipher for each call makes every
// call start from the key's chain start.
Bytes Encrypt(std::string_view key, Bytes data, const AesImplementation& aes = BestAes()) {
  TCipher_Rijndael cipher(key, aes);
  cipher.EncryptBuffer(data.data(), data.data(), data.size());
  return data;
}

Bytes Decrypt(std::string_view key, Bytes data, const AesImplementation& aes = BestAes()) {
  TCipher_Rijndael cipher(key, aes);
  cipher.DecryptBuffer(data.data(), data.data(), data.size());
  return data;
}

// FIPS-197 appendix C: the example vectors for the three key sizes.
TEST(AesTest, Fips197Vectors) {
  const struct {
    size_t keySize;
    const char* cipherHex;
  } cases[] = {{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
               {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
               {32, "8ea2b7ca516745bfeafc49904b496089"}};
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  for (const AesImplementation* aes : Implementations()) {
    for (const auto& c : cases) {
      Bytes key = Counting(c.keySize);
      AesKey schedule;
      ExpandAesKey(Data(key), c.keySize, schedule);
      // Rounds follow keySize / 4 + 6: 16 bytes give 10, 24 give 12 and 32 give 14.
      EXPECT_EQ(schedule.rounds, static_cast<int>(c.keySize / 4 + 6));
      Bytes block = plain;
      // Encrypts in place, then decrypts the same buffer back to the plain block.
      aes->encryptBlock(schedule, Data(block), Data(block));
      EXPECT_EQ(Hex(block), c.cipherHex) << aes->name << " key bytes " << c.keySize;
      aes->decryptBlock(schedule, Data(block), Data(block));
      EXPECT_EQ(block, plain) << aes->name << " key bytes " << c.keySize;
    }
  }
}

// Known answers for the whole recipe, made independently of this code.
TEST(CipherTest, RecipeKnownAnswers) {
  // ASSERT stops the test here when the file is absent, instead of passing with nothing checked.
  std::ifstream in(QUILLO_TEST_DATA "/cipher/vectors.json");
  ASSERT_TRUE(in) << "missing vectors.json";
  const nlohmann::json vectors = nlohmann::json::parse(in);
  // Each derived entry ties a key to its RipeMD-256 digest and to the 16-byte chain start the
  // cipher takes from that key.
  for (const auto& d : vectors["derived"]) {
    const Bytes key = FromHex(d["key_hex"].get<std::string>());
    EXPECT_EQ(HashTextToText(NewHash<THash_RipeMD256>, key, 1016), d["ripemd256_hex"]);
    EXPECT_EQ(Hex(Bytes(reinterpret_cast<const char*>(TCipher_Rijndael(key).InitVector()), 16)),
              d["chain_start_hex"]);
  }
  // Requiring cases keeps an emptied vectors file from passing without any check.
  ASSERT_FALSE(vectors["cases"].empty());
  for (const AesImplementation* aes : Implementations()) {
    for (const auto& c : vectors["cases"]) {
      const Bytes key = FromHex(c["key_hex"].get<std::string>());
      const Bytes plain = Counting(c["plain_len"].get<size_t>());
      const Bytes cipher = Encrypt(key, plain, *aes);
      EXPECT_EQ(Hex(cipher), c["cipher_hex"])
          << aes->name << " key " << c["key_hex"] << " length " << plain.size();
      EXPECT_EQ(Decrypt(key, cipher, *aes), plain) << aes->name;
    }
  }
}

// Two whole blocks and a 5-byte tail, chained by hand from the block cipher.
TEST(CipherTest, ModeZeroByHand) {
  // Rebuilds the cipher's output from single block encryptions. With no initialisation vector, the
  // chain start f0 is the encryption of sixteen 0xFF bytes. Each ciphertext block is q = E(p xor
  // f), and the next feedback is q xor f. The 5-byte tail is XORed with the first 5 bytes of
  // E(f2).
  Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  AesKey schedule;
  ExpandAesKey(Data(key), 32, schedule);
  const auto encryptBlock = [&](Bytes block) {
    PortableAes().encryptBlock(schedule, Data(block), Data(block));
    return block;
  };
  const auto xorBytes = [](Bytes a, std::string_view b) {
    for (size_t i = 0; i < b.size(); ++i) a[i] ^= b[i];
    return a;
  };
  const Bytes plain = Counting(37);
  const Bytes p1 = plain.substr(0, 16), p2 = plain.substr(16, 16), tail = plain.substr(32);

  const Bytes f0 = encryptBlock(Bytes(16, '\xFF'));
  const Bytes q1 = encryptBlock(xorBytes(p1, f0));
  const Bytes f1 = xorBytes(q1, f0);
  const Bytes q2 = encryptBlock(xorBytes(p2, f1));
  const Bytes f2 = xorBytes(q2, f1);
  const Bytes x = encryptBlock(f2);
  const Bytes expected = q1 + q2 + xorBytes(tail, x.substr(0, 5));

  for (const AesImplementation* aes : Implementations()) {
    // Built with an empty key and then keyed through Init with no vector, so the chain start must
    // be the f0 derived above.
    TCipher_Rijndael cipher({}, *aes);
    cipher.Init(key.data(), 32, nullptr);
    EXPECT_EQ(Hex(Bytes(reinterpret_cast<const char*>(cipher.InitVector()), 16)), Hex(f0));
    Bytes data = plain;
    cipher.EncryptBuffer(data.data(), data.data(), data.size());
    EXPECT_EQ(Hex(data), Hex(expected)) << aes->name;
    // After the tail, the feedback is E(f2) xor f2, which the decipher needs to continue the
    // chain.
    EXPECT_EQ(Hex(Bytes(reinterpret_cast<const char*>(cipher.Feedback()), 16)),
              Hex(xorBytes(x, f2)));

    TCipher_Rijndael decipher({}, *aes);
    decipher.Init(key.data(), 32, nullptr);
    decipher.DecryptBuffer(data.data(), data.data(), data.size());
    EXPECT_EQ(data, plain) << aes->name;
  }
}

TEST(CipherTest, AllAesPathsAgreeOnEveryLengthUpTo100) {
  const std::vector<const AesImplementation*> all = Implementations();
  // With only the portable code there is nothing to compare against.
  if (all.size() < 2) GTEST_SKIP() << "no AES instructions on this processor";
  // A fixed seed makes any failing length reproduce.
  std::mt19937 random(20261212);
  const auto check = [&](const Bytes& key, const Bytes& plain) {
    const Bytes reference = Encrypt(key, plain, PortableAes());
    for (const AesImplementation* aes : all) {
      EXPECT_EQ(Encrypt(key, plain, *aes), reference) << aes->name << " length " << plain.size();
      EXPECT_EQ(Decrypt(key, reference, *aes), plain) << aes->name << " length " << plain.size();
    }
  };
  // Every length from 0 to 100 covers the empty buffer, each tail length from 1 to 15, and up to
  // six whole blocks.
  for (size_t length = 0; length <= 100; ++length) {
    Bytes plain(length, 0);
    for (char& c : plain) c = static_cast<char>(random());
    check("key " + std::to_string(length), plain);
  }
  // Long enough for every group size of the hardware paths and their remainders.
  Bytes big(16 * 1000 + 7, 0);
  for (char& c : big) c = static_cast<char>(random());
  check("big", big);
}

TEST(CipherTest, KeyStringBytesAllCount) {
  // The key is exactly 32 characters long. Its 33-byte form with a trailing zero must encrypt
  // differently, so neither bytes past 32 nor a trailing zero are dropped.
  const Bytes key32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
  const Bytes plain = Counting(40);
  EXPECT_NE(Encrypt(key32, plain), Encrypt(key32 + '\0', plain));
  EXPECT_NE(Encrypt("a", plain), Encrypt("b", plain));
}

TEST(CipherTest, LengthsAndChaining) {
  const Bytes key = "s3cret";
  // Empty input gives empty output.
  EXPECT_EQ(Encrypt(key, ""), "");
  const Bytes plain = Counting(100);
  const Bytes cipher = Encrypt(key, plain);
  // Output length equals input length: there is no padding, and a 4-byte tail is enciphered as it
  // stands.
  EXPECT_EQ(cipher.size(), 100u);
  EXPECT_EQ(Decrypt(key, cipher), plain);
  // Fresh objects agree; one object used twice goes on from where it stopped.
  EXPECT_EQ(Encrypt(key, plain), cipher);
  // One object used twice: the first call matches a fresh object, and the second continues the
  // chain and so differs.
  TCipher_Rijndael cipherObject(key);
  Bytes first = plain, second = plain;
  cipherObject.EncryptBuffer(first.data(), first.data(), first.size());
  cipherObject.EncryptBuffer(second.data(), second.data(), second.size());
  EXPECT_EQ(first, cipher);
  EXPECT_NE(second, cipher);
  // ResetChain returns the object to its first state.
  cipherObject.ResetChain();
  Bytes third = plain;
  cipherObject.EncryptBuffer(third.data(), third.data(), third.size());
  EXPECT_EQ(third, cipher);
  // Separate source and destination give the same bytes as in place.
  TCipher_Rijndael outOfPlace(key);
  Bytes target(plain.size(), 0);
  outOfPlace.EncryptBuffer(plain.data(), target.data(), plain.size());
  EXPECT_EQ(target, cipher);
}

TEST(CipherTest, OneChangedByteChangesThatBlockAndEveryLaterOne) {
  const Bytes plain = Counting(100);
  Bytes changed = plain;
  changed[20] ^= 1;  // in block 1 of 0..5, with a 4-byte tail after them
  const Bytes a = Encrypt("k", plain), b = Encrypt("k", changed);
  // Chaining runs only forward, so block 0, before the change, stays equal.
  EXPECT_EQ(a.substr(0, 16), b.substr(0, 16));
  for (size_t block = 1; block < 6; ++block)
    EXPECT_NE(a.substr(16 * block, 16), b.substr(16 * block, 16)) << "block " << block;
  // The 4-byte tail after the five whole blocks also changes.
  EXPECT_NE(a.substr(96), b.substr(96));
}

TEST(CipherTest, KeySizesAndRounds) {
  const Bytes long40 = Counting(40);
  TCipher_Rijndael cut, full;
  // A 40-byte key given with size 40 gets 14 rounds and the same chain start as its first 32
  // bytes.
  cut.Init(long40.data(), 40, nullptr);
  full.Init(long40.data(), 32, nullptr);
  EXPECT_EQ(cut.Rounds(), 14);
  EXPECT_EQ(Hex(Bytes(reinterpret_cast<const char*>(cut.InitVector()), 16)),
            Hex(Bytes(reinterpret_cast<const char*>(full.InitVector()), 16)));
  const struct {
    int size;
    int rounds;
  } cases[] = {{-1, 10}, {0, 10}, {16, 10}, {17, 12}, {24, 12}, {25, 14}};
  for (const auto& c : cases) {
    TCipher_Rijndael cipher;
    cipher.Init(long40.data(), c.size, nullptr);
    EXPECT_EQ(cipher.Rounds(), c.rounds) << "size " << c.size;
  }
  // A given initialisation vector is the chaining start as it is.
  const Bytes iv = Counting(16);
  TCipher_Rijndael withVector;
  withVector.Init(long40.data(), 32, iv.data());
  // The given vector becomes the feedback unchanged.
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(withVector.Feedback()), 16), iv);
}

TEST(CipherTest, UnkeyedOrWipedCipherRefusesWork) {
  Bytes data = "sixteen bytes!!!";
  // Encrypting must throw error code 3 with this exact message, and decrypting must throw as well.
  // The check at the end shows the buffer is left unchanged.
  const auto expectRefusal = [&](TCipher& cipher) {
    try {
      cipher.EncryptBuffer(data.data(), data.data(), data.size());
      ADD_FAILURE() << "no error";
    } catch (const ECipherException& e) {
      EXPECT_EQ(e.ErrorCode(), 3);
      EXPECT_EQ(e.Message(),
                "TCipher_Rijndael is not initialized call Init() or InitKey() before.");
    }
    EXPECT_THROW(cipher.DecryptBuffer(data.data(), data.data(), data.size()), ECipherException);
  };
  TCipher_Rijndael unkeyed;
  expectRefusal(unkeyed);
  TCipher_Rijndael wiped("key");
  // Wipe returns a keyed cipher to the same refusing state as one never keyed.
  wiped.Wipe();
  expectRefusal(wiped);
  EXPECT_EQ(data, "sixteen bytes!!!");
}

TEST(CipherTest, Registry) {
  ASSERT_FALSE(CipherRegistry().empty());
  // Rijndael is first in the registry, with its text ending at "=".
  const TCipherRegistration& rijndael = CipherRegistry().front();
  EXPECT_EQ(rijndael.text, "Rijndael=");
  EXPECT_STREQ(rijndael.cipherClass()->ClassName(), "TCipher_Rijndael");
  // Registering the same class name again replaces its text instead of adding an entry, so the
  // size stays 1.
  RegisterCipher("TCipher_Rijndael", "AES", NewCipher<TCipher_Rijndael>);
  EXPECT_EQ(CipherRegistry().size(), 1u);
  EXPECT_EQ(CipherRegistry().front().text, "Rijndael=AES");
  // Restores the empty text so that later tests see the registry as it started.
  RegisterCipher("TCipher_Rijndael", "", NewCipher<TCipher_Rijndael>);
}

TEST(ProtectionTest, CircularChainIsRefused) {
  // Links a to b, then checks that b cannot take a as its inner protection, nor a itself. After
  // the refusal, b's link stays null.
  const InterfacePtr<TProtection> a(new THash_MD4), b(new THash_MD4);
  a->SetInnerProtection(b.get());
  EXPECT_EQ(a->InnerProtection(), b.get());
  try {
    b->SetInnerProtection(a.get());
    ADD_FAILURE() << "no error";
  } catch (const EProtection& e) {
    EXPECT_EQ(e.Message(), "Circular Protection detected, Protection Object is invalid.");
  }
  EXPECT_THROW(a->SetInnerProtection(a.get()), EProtection);
  EXPECT_EQ(b->InnerProtection(), nullptr);
  // Clears a's link, leaving the two objects unchained.
  a->SetInnerProtection(nullptr);
}

}  // namespace
}  // namespace quillo
