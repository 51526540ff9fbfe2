#include <gtest/gtest.h>

#include <utility>

#include "brisa/tables/PageMemory.h"

namespace quillo {
namespace {

// Blocks are kept for the whole process: a size far above any other test's
// pages keeps blocks they let go of out of the way.
constexpr size_t kOdd = (size_t{40} << 20) + 12347;

TEST(PageMemoryTest, ReleasedBlocksAreTakenAgainBySizesTheyFit) {
  uint8_t* first = nullptr;
  {
    PageMemory block(kOdd);
    ASSERT_EQ(block.size(), kOdd);
    first = block.data();
    block.data()[kOdd - 1] = 1;
  }
  {
    // More than twice the size asked for: left for a better fit.
    PageMemory small(kOdd / 3);
    EXPECT_NE(small.data(), first);
    EXPECT_EQ(small.size(), kOdd / 3);
  }
  PageMemory again(kOdd - 100);
  EXPECT_EQ(again.data(), first);
  EXPECT_EQ(again.size(), kOdd);

  // A moved block is released once, by its last owner.
  PageMemory moved(std::move(again));
  EXPECT_EQ(again.data(), nullptr);
  EXPECT_EQ(again.size(), 0u);
  EXPECT_EQ(moved.data(), first);
}

}  // namespace
}  // namespace quillo
