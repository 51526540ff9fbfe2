#include "brisa/tables/SystemStatus.h"

#include <atomic>

#include "base/Random.h"
#include "base/Reproducible.h"
#include "base/os/Env.h"

namespace quillo {

uint32_t TickCount() {
  return static_cast<uint32_t>(SystemMonotonicMilliseconds());
}

int32_t RandomNameNumber() {
  // Reproducible output draws the same numbers in the same order every time.
  static std::atomic<int64_t> drawn{0};
  if (const std::optional<int64_t> time = ReproducibleTime())
    return static_cast<int32_t>((*time + drawn++) % 100000);
  const uint64_t sum = uint64_t{Random(2147483647u)} + TickCount();
  return static_cast<int32_t>(sum % 100000);
}

uint64_t AvailablePhysicalMemory() {
  return Env::Default().AvailableMemory();
}

}  // namespace quillo
