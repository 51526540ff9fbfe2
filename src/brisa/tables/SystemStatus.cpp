#include "brisa/tables/SystemStatus.h"

#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Random.h"

namespace quillo {

// The coarse monotonic clock: a few milliseconds of resolution, like any
// tick counter, for a fraction of the cost of the precise one (the records
// cache reads it on every access).
uint32_t TickCount() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

int32_t RandomNameNumber() {
  const uint64_t sum = uint64_t{Random(2147483647u)} + TickCount();
  return static_cast<int32_t>(sum % 100000);
}

namespace {

// MemAvailable in bytes, or 0 when the kernel does not report it.
uint64_t MemAvailableFromProc() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    uint64_t kib = 0;
    std::string unit;
    if (fields >> kib >> unit && unit == "kB") return kib * 1024;
    return 0;
  }
  return 0;
}

}  // namespace

uint64_t AvailablePhysicalMemory() {
  if (const uint64_t available = MemAvailableFromProc(); available > 0) return available;
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace quillo
