#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/ChecksumHashes.h"
#include "codecs/Checksums.h"
#include "codecs/MessageDigests.h"
#include "codecs/Sha256.h"
#include "codecs/StringFormats.h"

namespace quillo {
namespace {

std::string Hex(std::string_view bytes) {
  return BinaryToText(bytes, 1016);
}

std::string DigestHex(THashClass hashClass, std::string_view input) {
  return HashTextToText(hashClass, input, 1016);
}

struct DigestCase {
  THashClass hashClass;
  std::string input;
  std::string expectedHex;
};

const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

TEST(HashTest, PublishedVectors) {
  const DigestCase cases[] = {
      // RFC 1320 test suite.
      {NewHash<THash_MD4>, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {NewHash<THash_MD4>, "a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {NewHash<THash_MD4>, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {NewHash<THash_MD4>, "message digest", "d9130a8164549fe818874806e1c7014b"},
      {NewHash<THash_MD4>, "abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {NewHash<THash_MD4>, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "043f8582f241db351ce627e153e7f0e4"},
      {NewHash<THash_MD4>, kDigits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},
      // The designers' RIPEMD-256 vectors.
      {NewHash<THash_RipeMD256>, "",
       "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
      {NewHash<THash_RipeMD256>, "abc",
       "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
      {NewHash<THash_RipeMD256>, kDigits80,
       "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"},
      // FIPS 180-4 examples (one block, two blocks) and the empty message.
      {NewHash<THash_SHA256>, "abc",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {NewHash<THash_SHA256>, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {NewHash<THash_SHA256>,
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrs"
       "mnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {NewHash<THash_SHA256>, "",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {NewHash<THash_CRC32>, "123456789", "2639f4cb"},  // 0xCBF43926, low byte first
      {NewHash<THash_CRC32>, "", "00000000"},
      // XOR-32 by hand: "ab" as a word is 0x6261; "abc" folds 0x6261, then
      // rotl(0x6261, 5) ^ 0x6362 = 0xC2F42; a single byte is folded in alone.
      {NewHash<THash_XOR32>, "ab", "61620000"},
      {NewHash<THash_XOR32>, "abc", "422f0c00"},
      {NewHash<THash_XOR32>, "a", "61000000"},
  };
  for (const DigestCase& c : cases)
    EXPECT_EQ(DigestHex(c.hashClass, c.input), c.expectedHex) << "input \"" << c.input << '"';
}

// The buffered block logic must give the same digest however the input is cut.
TEST(HashTest, PiecewiseUpdatesMatchOneUpdate) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input.push_back(static_cast<char>(i * 7));
  for (THashClass hashClass : {NewHash<THash_MD4>, NewHash<THash_RipeMD256>, NewHash<THash_SHA256>,
                               NewHash<THash_CRC32>}) {
    const std::string whole = DigestHex(hashClass, input);
    for (size_t piece : {1, 3, 55, 56, 63, 64, 65, 200}) {
      const InterfacePtr<THash> hash = hashClass();
      hash->Init();
      for (size_t i = 0; i < input.size(); i += piece)
        hash->Update(input.data() + i, std::min(piece, input.size() - i));
      hash->Finish();
      EXPECT_EQ(Hex(hash->DigestBytes()), whole) << "pieces of " << piece;
    }
  }
}

// One million 'a' (the FIPS 180-4 long example), fed in pieces that never
// line up with the 64-byte blocks.
TEST(HashTest, Sha256OfAMillionAInOddPieces) {
  const std::string input(1000000, 'a');
  const char* const kExpected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
  EXPECT_EQ(DigestHex(NewHash<THash_SHA256>, input), kExpected);
  const size_t pieces[] = {1, 7, 63, 65, 127, 4099};
  THash_SHA256 hash;
  hash.Init();
  for (size_t i = 0, k = 0; i < input.size(); ++k) {
    const size_t take = std::min(pieces[k % std::size(pieces)], input.size() - i);
    hash.Update(input.data() + i, take);
    i += take;
  }
  hash.Finish();
  EXPECT_EQ(Hex(hash.DigestBytes()), kExpected);
}

TEST(HashTest, InitStartsAFreshDigest) {
  THash_RipeMD256 hash;
  hash.Init();
  hash.Update("xyz", 3);
  hash.Finish();
  hash.Init();
  hash.Update("abc", 3);
  hash.Finish();
  EXPECT_EQ(Hex(hash.DigestBytes()),
            "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65");
}

TEST(HashTest, CrcDigestInDefaultFormatIsBase64WithTwoFillCharacters) {
  const std::string text = HashBufferToText(NewHash<THash_CRC32>, "123456789", 9);
  EXPECT_EQ(text, "Jjn0yw==");
  EXPECT_EQ(HashBufferToText(NewHash<THash_CRC32>, "123456789", 9, 4196), text);
}

TEST(ChecksumsTest, PublishedAndHandWorkedValues) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc16Arc("123456789", 9), 0xBB3D);
  EXPECT_EQ(Crc16Arc("", 0), 0);
  EXPECT_EQ(Adler32Update(1, "Wikipedia", 9), 0x11E60398u);
  EXPECT_EQ(Adler32Update(1, "", 0), 1u);
  // 0x04030201 ^ 0x08070605; the ninth byte is not covered.
  const unsigned char words[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(Xor32Words(words, 9), 0x0C040404u);
  EXPECT_EQ(Xor32Words(words, 3), 0u);
}

TEST(ChecksumsTest, XorOfWordsMatchesWordByWordDefinitionAtAnyLengthAndAlignment) {
  std::vector<unsigned char> bytes(140);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 89 + 17);
  for (size_t start = 0; start < 4; ++start) {
    for (size_t length = 0; length + start <= bytes.size(); ++length) {
      const unsigned char* p = bytes.data() + start;
      uint32_t expected = 0;
      for (size_t i = 0; i + 4 <= length; i += 4)
        expected ^= p[i] | p[i + 1] << 8 | p[i + 2] << 16 | static_cast<uint32_t>(p[i + 3]) << 24;
      ASSERT_EQ(Xor32Words(p, length), expected) << "start " << start << " length " << length;
    }
  }
}

// Whole buffers take the sliced and the folding paths; single bytes the
// table. Every length up to 400 at every alignment of a 16-byte lane, and
// one large buffer, must agree.
TEST(ChecksumsTest, FastCrcPathsMatchBytewiseCrc) {
  std::string input;
  for (int i = 0; i < 1 << 20; ++i) input.push_back(static_cast<char>((i * 2654435761u) >> 13));
  const auto bytewise = [&](size_t start, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = Crc32Update(crc, &input[start + i], 1);
    return ~crc;
  };
  for (size_t start = 0; start < 16; ++start)
    for (size_t length = 0; length <= 400; ++length)
      ASSERT_EQ(Crc32(input.data() + start, length), bytewise(start, length))
          << "start " << start << " length " << length;
  EXPECT_EQ(Crc32(input.data() + 3, input.size() - 3), bytewise(3, input.size() - 3));
  // A register carried across calls of odd sizes.
  uint32_t pieces = 0xFFFFFFFFu;
  for (size_t at = 0, step = 1; at < input.size(); at += step, step = step * 3 % 1000 + 1)
    pieces = Crc32Update(pieces, input.data() + at, std::min(step, input.size() - at));
  EXPECT_EQ(~pieces, Crc32(input.data(), input.size()));
}

// The wide path sums 32-byte chunks in runs; zlib's own Adler-32 is the
// reference at every length up to 400 and alignment, over all-0xFF bytes
// (the largest sums a run can reach) and over pieces of odd sizes.
TEST(ChecksumsTest, AdlerMatchesZlibAtAnyLengthAlignmentAndSplit) {
  std::string input;
  for (int i = 0; i < 1 << 20; ++i) input.push_back(static_cast<char>((i * 2654435761u) >> 13));
  const auto reference = [](const void* data, size_t length) {
    return static_cast<uint32_t>(
        adler32(1, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
  };
  for (size_t start = 0; start < 32; ++start)
    for (size_t length = 0; length <= 400; ++length)
      ASSERT_EQ(Adler32Update(1, input.data() + start, length),
                reference(input.data() + start, length))
          << "start " << start << " length " << length;
  EXPECT_EQ(Adler32Update(1, input.data() + 3, input.size() - 3),
            reference(input.data() + 3, input.size() - 3));
  const std::string ones(100000, '\xFF');
  EXPECT_EQ(Adler32Update(1, ones.data(), ones.size()), reference(ones.data(), ones.size()));
  uint32_t pieces = 1;
  for (size_t at = 0, step = 1; at < input.size(); at += step, step = step * 7 % 9000 + 1)
    pieces = Adler32Update(pieces, input.data() + at, std::min(step, input.size() - at));
  EXPECT_EQ(pieces, reference(input.data(), input.size()));
}

}  // namespace
}  // namespace quillo
