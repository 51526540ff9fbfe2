#include <gtest/gtest.h>
#include <zlib.h>

#include "base/Exception.h"
#include "codecs/Compression.h"
#include "codecs/ZlibCodec.h"

namespace quillo {
namespace {

std::string Sample(size_t length) {
  std::string s;
  for (size_t i = 0; s.size() < length; ++i) s += "slide " + std::to_string(i % 97) + "; ";
  s.resize(length);
  return s;
}

std::string Compress(const std::string& plain, uint8_t mode = clFastest) {
  std::string out;
  EXPECT_TRUE(koCompressBuffer(plain.data(), plain.size(), out, mode));
  return out;
}

// Decompresses and returns the output; `size` enters as the expected size.
std::string Decompress(const std::string& packed, int64_t& size, bool& ok,
                       uint8_t mode = clFastest) {
  std::string out = "stale";
  ok = koDecompressBuffer(packed.data(), packed.size(), out, mode, size);
  return out;
}

TEST(CompressionTest, ModeOneIsAPlainLevelOneZlibStream) {
  const std::string plain = Sample(10000);
  const std::string packed = Compress(plain);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78);  // deflate, 32 KiB window
  EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0x01);  // fastest level, header check bits
  EXPECT_LT(packed.size(), plain.size() / 4);

  std::string inflated(plain.size(), '\0');
  uLongf inflatedSize = inflated.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  EXPECT_EQ(inflated.substr(0, inflatedSize), plain);
}

TEST(CompressionTest, ModeOneStoresDataThatDeflateCannotShrink) {
  std::string noise(300000, '\0');
  uint32_t state = 12345;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  const std::string packed = Compress(noise);
  ASSERT_GE(packed.size(), 3u);
  EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78);
  EXPECT_EQ(static_cast<uint8_t>(packed[2]) & 0x06, 0);  // first block: stored
  // Five bytes a stored block of up to 64 KiB, two of header, four of Adler-32.
  EXPECT_LE(packed.size(), noise.size() + 5 * (noise.size() / 65535 + 1) + 6);
  std::string inflated(noise.size(), '\0');
  uLongf inflatedSize = inflated.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  EXPECT_EQ(inflated, noise);
  // Text of the same length is still deflated.
  EXPECT_LT(Compress(Sample(noise.size())).size(), noise.size() / 4);
  // What decides is the middle: text headers before noise do not make it
  // deflated, text with noise ahead of it is.
  const std::string headed = Sample(20000) + noise;
  EXPECT_EQ(static_cast<uint8_t>(Compress(headed)[2]) & 0x06, 0);
  EXPECT_LT(Compress(noise.substr(0, 20000) + Sample(300000)).size(), 20000 + 300000 / 4);
}

TEST(CompressionTest, StoredStreamBytes) {
  // Header of level 0, one final stored block of 3 bytes (length, its
  // complement), the bytes, Adler-32 of "abc" high byte first.
  std::string packed;
  StoreInZlibStream(reinterpret_cast<const uint8_t*>("abc"), 3, packed);
  EXPECT_EQ(packed, std::string("\x78\x01\x01\x03\x00\xFC\xFF"
                                "abc\x02\x4D\x01\x27",
                                14));
  StoreInZlibStream(nullptr, 0, packed);
  EXPECT_EQ(packed, std::string("\x78\x01\x01\x00\x00\xFF\xFF\x00\x00\x00\x01", 11));
  // Larger values: blocks of 65,535 bytes, as zlib's own level 0 writes them.
  for (const size_t size : {size_t{65535}, size_t{65536}, size_t{300001}}) {
    const std::string plain = Sample(size);
    StoreInZlibStream(reinterpret_cast<const uint8_t*>(plain.data()), size, packed);
    std::string expected(compressBound(size), '\0');
    uLongf expectedSize = expected.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &expectedSize,
                        reinterpret_cast<const Bytef*>(plain.data()), size, 0),
              Z_OK);
    expected.resize(expectedSize);
    EXPECT_EQ(packed, expected) << size;
  }
}

TEST(CompressionTest, ModeOneRoundTrips) {
  for (const std::string& plain : {std::string(1, '\0'), std::string(1000, '\0'),
                                   std::string(1 << 20, '\0'), Sample(1), Sample(300001)}) {
    int64_t size = static_cast<int64_t>(plain.size());
    bool ok = false;
    EXPECT_EQ(Decompress(Compress(plain), size, ok), plain) << plain.size();
    EXPECT_TRUE(ok);
    EXPECT_EQ(size, static_cast<int64_t>(plain.size()));
  }
}

// The produced length is reported whatever was expected; the caller compares.
TEST(CompressionTest, ModeOneReportsTheProducedLength) {
  const std::string plain = Sample(5000);
  const std::string packed = Compress(plain);
  for (int64_t expected : {int64_t{1}, int64_t{4999}, int64_t{5001}, int64_t{1} << 40}) {
    int64_t size = expected;
    bool ok = false;
    EXPECT_EQ(Decompress(packed, size, ok), plain) << expected;
    EXPECT_TRUE(ok);
    EXPECT_EQ(size, 5000);
  }
}

TEST(CompressionTest, ModeOneReadsStreamsOfOtherCompressors) {
  const std::string plain = Sample(7000);
  std::string packed(compressBound(plain.size()), '\0');
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9),
            Z_OK);
  packed.resize(packedSize);
  int64_t size = 7000;
  bool ok = false;
  EXPECT_EQ(Decompress(packed, size, ok), plain);
  EXPECT_TRUE(ok);
}

TEST(CompressionTest, DamagedModeOneInputFailsCleanly) {
  const std::string packed = Compress(Sample(5000));
  std::string flipped = packed;
  flipped[flipped.size() / 2] ^= 0x10;
  std::string badChecksum = packed;
  badChecksum.back() ^= 1;
  std::string badHeader = packed;
  badHeader[1] ^= 1;
  for (const std::string& damaged :
       {packed.substr(0, packed.size() - 1), packed.substr(0, packed.size() / 2), flipped,
        badChecksum, badHeader, std::string("not a zlib stream"), std::string(1, '\x78')}) {
    int64_t size = 5000;
    bool ok = true;
    EXPECT_EQ(Decompress(damaged, size, ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(size, 0);
  }
}

TEST(CompressionTest, FrontEndRules) {
  const std::string plain = Sample(100);
  std::string out;
  EXPECT_TRUE(koCompressBuffer(plain.data(), plain.size(), out, clNone));
  EXPECT_EQ(out, plain);
  EXPECT_FALSE(koCompressBuffer(plain.data(), 0, out, clNone));    // an empty result
  EXPECT_TRUE(koCompressBuffer(plain.data(), 0, out, clFastest));  // an empty stream is 8 bytes
  EXPECT_EQ(out.size(), 8u);
  for (uint8_t mode : std::initializer_list<uint8_t>{clDefault, clMax}) {  // no chunks: nothing out
    EXPECT_FALSE(koCompressBuffer(plain.data(), 0, out, mode)) << int(mode);
    EXPECT_EQ(out, "");
  }
  for (uint8_t mode : std::initializer_list<uint8_t>{4, 255}) {
    EXPECT_FALSE(koCompressBuffer(plain.data(), plain.size(), out, mode)) << int(mode);
    EXPECT_EQ(out, "");
  }
  try {
    koCompressBuffer(nullptr, 10, out, clFastest);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "koCompressBuffer - inBuf = nil");
  }

  const std::string packed = Compress(plain);
  const struct {
    uint8_t mode;
    int64_t expected;
  } failures[] = {{clNone, 100},    {clFastest, 0}, {clFastest, -1},
                  {clDefault, 100}, {clMax, 100},   {4, 100}};
  for (const auto& f : failures) {
    int64_t size = f.expected;
    bool ok = true;
    EXPECT_EQ(Decompress(packed, size, ok, f.mode), "") << int(f.mode) << " " << f.expected;
    EXPECT_FALSE(ok);
    EXPECT_EQ(size, 0);
  }
  // An empty stream inflates to nothing, which is a failure.
  int64_t size = 1;
  bool ok = true;
  Decompress(Compress(""), size, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(size, 0);
  int64_t missingSize = 10;
  EXPECT_FALSE(koDecompressBuffer(nullptr, 10, out, clFastest, missingSize));
}

// One codec for a run of values gives each the bytes zlib's compress2 at
// level 1 gives (stored blocks for noise), and inflates each into exactly
// its plain size.
TEST(CompressionTest, ValueCodecKeepsItsStreamsBetweenValues) {
  std::string noise(100000, '\0');
  uint32_t state = 99;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  ValueCodec codec;
  for (const std::string& plain : {Sample(30000), noise, Sample(1), Sample(200000), noise.substr(7),
                                   std::string(5000, '\0')}) {
    ASSERT_TRUE(codec.Compress(plain.data(), plain.size(), clFastest));
    const std::string packed(reinterpret_cast<const char*>(codec.Output().data()),
                             codec.Output().size());
    EXPECT_EQ(packed, Compress(plain)) << plain.size();
    std::string out(plain.size(), '\0');
    EXPECT_TRUE(
        codec.DecompressInto(packed.data(), packed.size(), clFastest, out.data(), out.size()));
    EXPECT_EQ(out, plain);
    // Bytes after the stream's end are not looked at.
    const std::string followed = packed + "tail";
    EXPECT_TRUE(
        codec.DecompressInto(followed.data(), followed.size(), clFastest, out.data(), out.size()));
  }
  // Level 1 of compressible data is zlib's own stream.
  const std::string text = Sample(50000);
  std::string zlibs(compressBound(text.size()), '\0');
  uLongf zlibSize = zlibs.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(zlibs.data()), &zlibSize,
                      reinterpret_cast<const Bytef*>(text.data()), text.size(), 1),
            Z_OK);
  zlibs.resize(zlibSize);
  ASSERT_TRUE(codec.Compress(text.data(), text.size(), clFastest));
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(codec.Output().data()), codec.Output().size()),
      zlibs);
}

TEST(CompressionTest, ValueCodecRefusesAnythingButTheExactValue) {
  const std::string plain = Sample(5000);
  const std::string packed = Compress(plain);
  ValueCodec codec;
  std::string out(plain.size() + 1, '\0');
  // One byte short of the value, one byte more.
  EXPECT_FALSE(codec.DecompressInto(packed.data(), packed.size(), clFastest, out.data(), 4999));
  EXPECT_FALSE(codec.DecompressInto(packed.data(), packed.size(), clFastest, out.data(), 5001));
  const auto damaged = [&](size_t at, char flip) {
    std::string bytes = packed;
    bytes[at] ^= flip;
    return bytes;
  };
  for (const std::string& bad :
       {damaged(0, 0x01), damaged(1, 0x20), damaged(packed.size() - 1, 0x01),
        damaged(packed.size() / 2, 0x10), packed.substr(0, packed.size() - 1),
        packed.substr(0, packed.size() - 4), packed.substr(0, 1), std::string()}) {
    EXPECT_FALSE(codec.DecompressInto(bad.data(), bad.size(), clFastest, out.data(), 5000))
        << bad.size();
  }
  // A stream deflated at another level is read too.
  std::string other(compressBound(plain.size()), '\0');
  uLongf otherSize = other.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(other.data()), &otherSize,
                      reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9),
            Z_OK);
  EXPECT_TRUE(codec.DecompressInto(other.data(), otherSize, clFastest, out.data(), 5000));
  EXPECT_EQ(out.substr(0, 5000), plain);
  // A plain size past what the packed bytes can hold is damage.
  EXPECT_EQ(ValueCodec::MaxPlainSize(100, clFastest), 100u * 1032 + 64);
  EXPECT_FALSE(codec.Compress(plain.data(), plain.size(), 9));
}

}  // namespace
}  // namespace quillo
