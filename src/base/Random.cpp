/*
 * Each draw swaps the shared state for its successor in a compare-exchange loop, so concurrent
 * draws never share a step.
 */
#include "base/Random.h"

#include <atomic>

namespace quillo {

namespace {

std::atomic<uint32_t> state{0};

uint32_t NextState(uint32_t s) { return s * 134775813u + 1u; }

}  // namespace

uint32_t Random(uint32_t n) {
  uint32_t old = state.load(std::memory_order_relaxed);
  while (!state.compare_exchange_weak(old, NextState(old), std::memory_order_relaxed)) {
  }
  // The high word of n * state is below n: n = 10 with state 2^31 gives 5.
  return static_cast<uint32_t>((static_cast<uint64_t>(n) * NextState(old)) >> 32);
}

uint32_t RandSeed() { return state.load(); }

void SetRandSeed(uint32_t s) { state.store(s); }

}  // namespace quillo
