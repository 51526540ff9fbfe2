#pragma once
// The millisecond tick counter and the numbers that name generated things
// (autoinc columns, temporary indexes).

#include <cstdint>

namespace quillo {

// Milliseconds of a steady clock, wrapping at 2^32; compare differences.
uint32_t TickCount();

// A number from 0 to 99999: a random draw plus the tick count.
int32_t RandomNameNumber();

}  // namespace quillo
