/*
 * Tests the shared generator. Each Random(n) first advances the state to state * 134775813 + 1,
 * then returns the top 32 bits of n * state, so every result lies below n. SetRandSeed and
 * RandSeed set and read the state.
 */
#include "base/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillo {
namespace {

TEST(RandomTest, FirstDrawsFromStateZero) {
  SetRandSeed(0);
  // States: 1, 0x08088406, 0xDC6DAC1F, 0x33DC589C, 0x45DE2B0D;
  // each draw is (n * state) >> 32.
  EXPECT_EQ(Random(100), 0u);
  EXPECT_EQ(RandSeed(), 1u);
  EXPECT_EQ(Random(100), 3u);
  EXPECT_EQ(RandSeed(), 0x08088406u);
  EXPECT_EQ(Random(100), 86u);
  EXPECT_EQ(Random(29), 5u);
  EXPECT_EQ(Random(0xFFFFFFFFu), 1172187916u);
  EXPECT_EQ(RandSeed(), 0x45DE2B0Du);
}

TEST(RandomTest, DrawBelowZeroIsZeroButAdvances) {
  SetRandSeed(0x12345678);
  EXPECT_EQ(Random(0), 0u);
  // With n = 0 the product is 0, yet the state still moves one step.
  EXPECT_EQ(RandSeed(), 0x12345678u * 134775813u + 1u);
}

TEST(RandomTest, ConcurrentDrawsLoseNoStep) {
  SetRandSeed(0);
  constexpr int kThreads = 4, kDraws = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kDraws; ++i) Random(10);
    });
  for (auto& t : threads) t.join();
  uint32_t expected = 0;
  // Draws from four threads must leave the same state as 40000 steps in a row, so each advance
  // must be atomic.
  for (int i = 0; i < kThreads * kDraws; ++i) expected = expected * 134775813u + 1u;
  EXPECT_EQ(RandSeed(), expected);
}

}  // namespace
}  // namespace quillo
