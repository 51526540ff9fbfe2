#pragma once
// The process-wide pseudo-random generator behind every random choice
// (transition effects, random music order, temporary names): a 32-bit linear
// congruential generator, state := state * 134775813 + 1 (mod 2^32). Its state
// is 0 when the process starts and is never seeded from the clock, so a run
// that makes the same draws in the same order repeats the same choices.
// Thread-safe: each draw advances the state atomically.

#include <cstdint>

namespace quillo {

// A draw in 0 .. n - 1 (0 when n is 0): the high 32 bits of n times the new state.
uint32_t Random(uint32_t n);

uint32_t RandSeed();
void SetRandSeed(uint32_t state);

}  // namespace quillo
