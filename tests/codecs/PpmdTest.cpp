// Compression modes 2 and 3 (PPMd variant G in chunks): known-answer streams
// made by the published variant-G coder, round trips, framing and damage.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/LittleEndian.h"
#include "codecs/Compression.h"
#include "codecs/PpmdHeap.h"
#include "codecs/PpmdModelPool.h"
#include "codecs/PpmdStream.h"

namespace quillo {
namespace {

std::string ReadData(const std::string& name) {
  std::ifstream in(QUILLO_TEST_DATA "/ppmd/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string Compress(const std::string& plain, uint8_t mode) {
  std::string out;
  EXPECT_TRUE(koCompressBuffer(plain.data(), plain.size(), out, mode));
  return out;
}

std::string Decompress(const std::string& packed, uint8_t mode, int64_t& size, bool& ok) {
  std::string out = "stale";
  ok = koDecompressBuffer(packed.data(), packed.size(), out, mode, size);
  return out;
}

// A decoding that must fail: nothing out, and the size set to 0.
void ExpectDecodeFails(const std::string& packed, uint8_t mode, int64_t expectedSize) {
  int64_t size = expectedSize;
  bool ok = true;
  EXPECT_EQ(Decompress(packed, mode, size, ok), "") << expectedSize;
  EXPECT_FALSE(ok) << expectedSize;
  EXPECT_EQ(size, 0) << expectedSize;
}

// One stream with the given order and memory, as the model codes it.
std::string EncodeStream(const std::string& plain, int order, int memoryMiB) {
  ppmd::Model model;
  std::string out(plain.size() * 2 + 64, '\0');
  const size_t length = ppmd::EncodeStream(model, order, memoryMiB, Bytes(plain), plain.size(),
                                           reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(length);
  return out;
}

std::string DecodeStream(const std::string& stream, size_t limit) {
  ppmd::Model model;
  std::string out;
  ppmd::DecodeStream(model, Bytes(stream), stream.size(), out, limit);
  return out;
}

std::string Text(size_t length, unsigned seed) {
  static const char* const kWords[] = {"the ",   "slide ",  "show ",  "picture ", "caption ",
                                       "music ", "window ", "opens ", "plays ",   "and ",
                                       "of ",    "a ",      "with ",  "time, ",   "colour.\r\n"};
  std::mt19937 random(seed);
  std::string s;
  while (s.size() < length) s += kWords[random() % 15];
  s.resize(length);
  return s;
}

std::string RandomBytes(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(length, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

std::string Binary(size_t length) {
  std::string s;
  for (size_t i = 0; s.size() < length; ++i) {
    s += static_cast<char>(i * 7 % 256);
    s += static_cast<char>(i >> 3);
    s.append(i % 5, static_cast<char>(i % 3));
  }
  s.resize(length);
  return s;
}

struct KnownAnswer {
  const char* input;
  const char* packed;
  uint8_t mode;
};

// The streams of the published coder. binary-8k runs zeros past the model
// order into the context a fresh model builds after its chain of zeros; the
// text streams revisit contexts at the model's order whose suffix already
// leads on; chunk-plus-one is two records, the second of one byte. The zero
// streams start in that chain (a first byte 0, a show's Music value) or reach
// it mid-stream (quaternary-30k); zero-runs reaches it through long runs.
TEST(PpmdTest, KnownAnswerStreamsBothWays) {
  const KnownAnswer cases[] = {
      {"one-byte.in", "one-byte.m2", clDefault},
      {"one-byte.in", "one-byte.m3", clMax},
      {"hello.in", "hello.m2", clDefault},
      {"hello.in", "hello.m3", clMax},
      {"binary-8k.in", "binary-8k.m2", clDefault},
      {"binary-8k.in", "binary-8k.m3", clMax},
      {"text-20k.in", "text-20k.m2", clDefault},
      {"text-20k.in", "text-20k.m3", clMax},
      {"chunk-plus-one.in", "chunk-plus-one.m2", clDefault},
      {"zero-byte.in", "zero-byte.m2", clDefault},
      {"zero-byte.in", "zero-byte.m3", clMax},
      {"zero-first.in", "zero-first.m2", clDefault},
      {"zero-first.in", "zero-first.m3", clMax},
      {"music-blob.in", "music-blob.m2", clDefault},
      {"music-blob.in", "music-blob.m3", clMax},
      {"quaternary-30k.in", "quaternary-30k.m2", clDefault},
      {"quaternary-30k.in", "quaternary-30k.m3", clMax},
      {"zero-runs.in", "zero-runs.m2", clDefault},
      {"zero-runs.in", "zero-runs.m3", clMax},
  };
  for (const KnownAnswer& c : cases) {
    SCOPED_TRACE(c.packed);
    const std::string plain = ReadData(c.input), packed = ReadData(c.packed);
    EXPECT_EQ(Compress(plain, c.mode), packed);
    int64_t size = static_cast<int64_t>(plain.size());
    bool ok = false;
    EXPECT_EQ(Decompress(packed, c.mode, size, ok), plain);
    EXPECT_TRUE(ok);
  }
}

TEST(PpmdTest, EmptyInputCodesOnlyTheEndMarker) {
  const std::string expected = ReadData("empty.o5-20mb.ppm");
  EXPECT_EQ(EncodeStream("", 5, 20), expected);
  EXPECT_EQ(DecodeStream(expected, 100), "");
}

// A 1 MiB order-16 model runs out of memory 17 times on 400 KB of text and
// 100 KB of random bytes. The published coder's stream fixes each moment:
// the pending units, the held-back units and the one unit the model lacks
// of its memory all count.
TEST(PpmdTest, RestartsWhenTheModelMemoryRunsOut) {
  const std::string plain = ReadData("restart.in"), expected = ReadData("restart.o16-1mb.ppm");
  ppmd::Model model;
  std::string packed(plain.size() * 2, '\0');
  packed.resize(ppmd::EncodeStream(model, 16, 1, Bytes(plain), plain.size(),
                                   reinterpret_cast<uint8_t*>(packed.data()), packed.size()));
  EXPECT_EQ(model.ExhaustedRestarts(), 17);
  EXPECT_TRUE(packed == expected);
  EXPECT_TRUE(DecodeStream(expected, plain.size()) == plain);

  std::string mixed;
  for (unsigned i = 0; i < 6; ++i) mixed += Text(150000, i) + RandomBytes(40000, i) + Binary(30000);
  EXPECT_TRUE(DecodeStream(EncodeStream(mixed, 8, 1), mixed.size()) == mixed);
}

// A 1 MiB heap has 87,380 units; the first 16,384 are held back until the
// rest is gone, then come as 128 blocks of 128 units.
TEST(PpmdTest, HeapHoldsBackUnitsUntilTheRestRunsOut) {
  ppmd::Heap heap;
  ASSERT_TRUE(heap.Reserve(1u << 20));
  heap.Reset();
  int contexts = 0;
  while (heap.AllocContext()) ++contexts;
  EXPECT_EQ(contexts, 87380);

  heap.Reset();
  int blocks = 0;
  while (heap.AllocUnits(128)) ++blocks;
  EXPECT_EQ(blocks, (87380 - 16384) / 128 + 128);
}

// Calls borrow kept models: a model given back is lent again (its heap kept),
// preferably one of the memory asked for; calls at once get one each; a
// release frees the idle ones, and an outsized heap is never kept. The
// known-answer streams above, coded one after another, show that a kept
// model codes as a fresh one.
TEST(PpmdTest, ModelsAreKeptBetweenCalls) {
  constexpr uint32_t k20 = 20u << 20, k50 = 50u << 20;
  ppmd::ReleaseKeptModels();
  const ppmd::Model* first;
  {
    const ppmd::BorrowedModel b(k50), a(k20);  // given back a first, then b
    ASSERT_TRUE((*a).Start(5, k20));
    ASSERT_TRUE((*b).Start(16, k50));
    EXPECT_NE(&*a, &*b);
    first = &*a;
  }
  {
    const ppmd::BorrowedModel again(k20);
    EXPECT_EQ(&*again, first);
    EXPECT_EQ((*again).MemoryBytes(), k20);
  }
  ppmd::ReleaseKeptModels();
  {
    const ppmd::BorrowedModel fresh(k20);
    EXPECT_EQ((*fresh).MemoryBytes(), 0u);
    ASSERT_TRUE((*fresh).Start(1, 256u << 20));
  }
  const ppmd::BorrowedModel afterOutsized(k20);
  EXPECT_EQ((*afterOutsized).MemoryBytes(), 0u);
}

TEST(PpmdTest, InfoWordsOfTheModes) {
  EXPECT_EQ(ppmd::StreamInfo(5, 20), 0x6134u);
  EXPECT_EQ(ppmd::StreamInfo(16, 50), 0x631Fu);
  for (const auto& [mode, info] : {std::pair{clDefault, 0x6134u}, std::pair{clMax, 0x631Fu}}) {
    const std::string packed = Compress("abc", mode);
    ASSERT_GE(packed.size(), 8u);
    EXPECT_EQ(LoadLE<int32_t>(Bytes(packed)), static_cast<int32_t>(packed.size() - 4));
    EXPECT_EQ(LoadLE<uint32_t>(Bytes(packed) + 4), info);
  }
}

TEST(PpmdTest, RoundTripsInBothModes) {
  const std::string inputs[] = {
      Text(30000, 1),      Binary(20000),        std::string(100000, '\0'), RandomBytes(20000, 2),
      std::string(1, 'x'), std::string(1, '\0'), Text(819200, 3),           Text(819201, 4),
  };
  for (uint8_t mode : {clDefault, clMax}) {
    for (const std::string& plain : inputs) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", " << plain.size() << " bytes");
      const std::string packed = Compress(plain, mode);
      EXPECT_LE(packed.size(), plain.size() + plain.size() / 20 + 50);
      int64_t size = static_cast<int64_t>(plain.size());
      bool ok = false;
      EXPECT_TRUE(Decompress(packed, mode, size, ok) == plain);
      EXPECT_TRUE(ok);
      EXPECT_EQ(size, static_cast<int64_t>(plain.size()));
    }
  }
}

TEST(PpmdTest, ChunksMakeOneRecordEach) {
  // Mode 2 cuts at 819200 bytes, mode 3 at 1638400: count the records.
  auto records = [](const std::string& packed) {
    int count = 0;
    for (size_t at = 0; at + 4 <= packed.size(); ++count)
      at += 4 + static_cast<size_t>(LoadLE<int32_t>(Bytes(packed) + at));
    return count;
  };
  const std::string chunk = Text(819200, 5);
  EXPECT_EQ(records(Compress(chunk, clDefault)), 1);
  EXPECT_EQ(records(Compress(chunk + "z", clDefault)), 2);
  EXPECT_EQ(records(Compress(chunk + "z", clMax)), 1);
}

TEST(PpmdTest, ForeignVariantDecodesToNothingAndFailsTheSizeCheck) {
  std::string packed = Compress(Text(5000, 6), clDefault);
  StoreLE<uint32_t>(reinterpret_cast<uint8_t*>(packed.data()) + 4, 0x5134);  // variant F
  ExpectDecodeFails(packed, clDefault, 5000);
}

// Too small an expected size is never overrun, and the call fails rather
// than pass off truncated bytes; too large a size produces every chunk and
// reports the real length.
TEST(PpmdTest, WrongExpectedSizeIsReported) {
  const std::string plain = Text(5000, 7);
  const std::string packed = Compress(plain, clDefault);
  ExpectDecodeFails(packed, clDefault, 1000);
  int64_t size = 9000;
  bool ok = false;
  EXPECT_EQ(Decompress(packed, clDefault, size, ok), plain);
  EXPECT_TRUE(ok);
  EXPECT_EQ(size, 5000);
}

// The second record must not add a byte once the first has filled the
// expected size, nor run past a size that ends inside it.
TEST(PpmdTest, ExpectedSizeEndingAtOrInsideALaterRecordFails) {
  const std::string plain = Text(819200 + 3000, 11);
  const std::string packed = Compress(plain, clDefault);
  for (int64_t expected : {int64_t{819200}, int64_t{819200 + 2999}})
    ExpectDecodeFails(packed, clDefault, expected);
}

TEST(PpmdTest, DamagedInputFailsOrComesShort) {
  const std::string plain = Text(20000, 8);
  const std::string packed = Compress(plain, clMax);
  int64_t size = 0;
  bool ok = true;
  for (size_t cut : {size_t{2}, size_t{7}, packed.size() - 1}) {  // cut records
    size = static_cast<int64_t>(plain.size());
    const std::string out = Decompress(packed.substr(0, cut), clMax, size, ok);
    EXPECT_TRUE(!ok || out != plain) << cut;
  }
  std::string bad = packed;
  StoreLE<int32_t>(reinterpret_cast<uint8_t*>(bad.data()), 1 << 30);  // length past the input
  size = static_cast<int64_t>(plain.size());
  Decompress(bad, clMax, size, ok);
  EXPECT_FALSE(ok);
  std::mt19937 random(9);
  for (int round = 0; round < 50; ++round) {  // flipped bytes in the coder output
    bad = packed;
    for (int k = 0; k < 3; ++k)
      bad[8 + random() % (bad.size() - 8)] ^= static_cast<char>(1 + random() % 255);
    size = static_cast<int64_t>(plain.size());
    const std::string out = Decompress(bad, clMax, size, ok);
    EXPECT_LE(out.size(), plain.size());
  }
}

TEST(PpmdTest, EncoderFailsRatherThanOverflowing) {
  const std::string plain = RandomBytes(10000, 10);
  for (size_t capacity : {size_t{0}, size_t{3}, size_t{100}, size_t{9999}}) {
    std::string out(capacity + 16, '\x5A');  // a guard after the room given
    ppmd::Model model;
    EXPECT_EQ(ppmd::EncodeStream(model, 5, 20, Bytes(plain), plain.size(),
                                 reinterpret_cast<uint8_t*>(out.data()), capacity),
              0u);
    EXPECT_EQ(out.substr(capacity), std::string(16, '\x5A')) << capacity;
  }
}

}  // namespace
}  // namespace quillo
