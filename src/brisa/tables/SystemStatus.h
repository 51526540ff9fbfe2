#pragma once
// What the records cache and the buffer log ask of the operating system: a
// millisecond tick count and the available physical memory. TSystemStatus
// carries both as functions so tests can replace them.

#include <cstdint>
#include <functional>

namespace quillo {

// Milliseconds of a monotonic clock, wrapping at 2^32; take differences in uint32.
uint32_t TickCount();

// Bytes of physical memory that new allocations can use without swapping
// (on Linux: free memory plus reclaimable page cache).
uint64_t AvailablePhysicalMemory();

// A number from 0 to 99999 (a random draw plus the tick count): the
// number in generated autoinc column and temporary index names.
int32_t RandomNameNumber();

struct TSystemStatus {
  std::function<uint32_t()> tickCount = TickCount;
  std::function<uint64_t()> availableMemory = AvailablePhysicalMemory;
};

}  // namespace quillo
