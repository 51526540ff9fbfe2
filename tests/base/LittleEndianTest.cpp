/*
 * Tests the little-endian load, store and append templates. Each reads or writes the lowest byte
 * at the lowest address, at any byte offset, and floating-point types go through their bit
 * patterns.
 */
#include "base/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillo {
namespace {

// The last byte has its top bit set, so signed loads that reach it come out negative.
const unsigned char kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};

TEST(LittleEndianTest, LoadsLowByteFirst) {
  EXPECT_EQ(LoadLE<uint8_t>(kBytes), 0x01u);
  EXPECT_EQ(LoadLE<uint16_t>(kBytes), 0x0201u);
  EXPECT_EQ(LoadLE<uint32_t>(kBytes), 0x04030201u);
  EXPECT_EQ(LoadLE<uint64_t>(kBytes), 0x8807060504030201ull);
  EXPECT_EQ(LoadLE<int64_t>(kBytes), static_cast<int64_t>(0x8807060504030201ull));
  // Bytes 0x07 and 0x88 give 0x8807, which is negative as an int16_t.
  EXPECT_EQ(LoadLE<int16_t>(kBytes + 6), static_cast<int16_t>(0x8807));
  EXPECT_EQ(LoadLE<int32_t>(kBytes + 1), 0x05040302);  // no alignment needed
}

TEST(LittleEndianTest, FloatingPointBitPatterns) {
  // 2.12 as a single is 0x4007AE14; 1.0 as a double is 0x3FF0000000000000.
  const unsigned char single[] = {0x14, 0xAE, 0x07, 0x40};
  EXPECT_FLOAT_EQ(LoadLE<float>(single), 2.12f);
  unsigned char out[8];
  StoreLE<double>(out, 1.0);
  const unsigned char one[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(0, std::memcmp(out, one, 8));
  StoreLE<float>(out, 2.12f);
  EXPECT_EQ(0, std::memcmp(out, single, 4));
}

TEST(LittleEndianTest, StoreAndAppendWriteLowByteFirst) {
  unsigned char out[4] = {};
  StoreLE<int32_t>(out, -2);
  const unsigned char minusTwo[] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(out, minusTwo, 4));
  std::string text;
  // AppendLE adds bytes to the end of the string. Two bytes, then one, give the first three bytes
  // of `single` above.
  AppendLE<uint16_t>(text, 0xAE14);
  AppendLE<uint8_t>(text, 0x07);
  EXPECT_EQ(text, std::string("\x14\xAE\x07", 3));
}

}  // namespace
}  // namespace quillo
