/*
 * Reads a steady millisecond clock and derives short numbers for naming generated things.
 */
#include "engine/storage/SystemClock.h"

#include <chrono>

#include "support/Random.h"

namespace quillo {

uint32_t TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int32_t RandomNameNumber() {
  // Adding in 64 bits keeps the sum from wrapping before the modulo, so the result is always 0 to
  // 99999.
  const uint64_t sum = uint64_t{Random(2147483647u)} + TickCount();
  return static_cast<int32_t>(sum % 100000);
}

}  // namespace quillo
