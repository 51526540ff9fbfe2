/*
 * Gives every codec benchmark the same 1 MiB of pseudo-random bytes (seed 1, so identical on each
 * run) and reports bytes processed as iterations times that size.
 */
#pragma once
// The buffers the codec benchmarks work on.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>

namespace quillo {

inline constexpr size_t kBufferSize = 1 << 20;

inline std::string RandomBytes() {
  std::mt19937 random(1);
  std::string bytes(kBufferSize, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

inline void Finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}

}  // namespace quillo
