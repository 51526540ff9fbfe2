#include "brisa/tables/SystemStatus.h"

#include "base/Random.h"
#include "base/os/Env.h"

namespace quillo {

uint32_t TickCount() {
  return static_cast<uint32_t>(SystemMonotonicMilliseconds());
}

int32_t RandomNameNumber() {
  const uint64_t sum = uint64_t{Random(2147483647u)} + TickCount();
  return static_cast<int32_t>(sum % 100000);
}

uint64_t AvailablePhysicalMemory() {
  return Env::Default().AvailableMemory();
}

}  // namespace quillo
