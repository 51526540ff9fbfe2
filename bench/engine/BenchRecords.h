#pragma once
// How many records the engine benchmarks work on: QUILLO_BENCH_RECORDS when
// it is set (so one build measures 10,000, 100,000 and 1,000,000 records
// beside SQLite), each benchmark's own default otherwise. Every row reports
// the size it ran at as the counter "records".

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillo::bench {

inline int32_t BenchRecords(int32_t fallback) {
  static const int32_t fromEnvironment = [] {
    const char* text = std::getenv("QUILLO_BENCH_RECORDS");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 100000000) {
      std::fprintf(stderr, "QUILLO_BENCH_RECORDS must be a number from 1 to 100000000, not %s\n",
                   text);
      std::exit(2);
    }
    return static_cast<int32_t>(value);
  }();
  return fromEnvironment > 0 ? fromEnvironment : fallback;
}

// The "records" counter of a row.
inline void NoteRecords(benchmark::State& state, int64_t records) {
  state.counters["records"] = static_cast<double>(records);
}

// Items per second over the records of each pass, and the counter.
inline void ReportRecords(benchmark::State& state, int64_t records) {
  state.SetItemsProcessed(state.iterations() * records);
  NoteRecords(state, records);
}

}  // namespace quillo::bench
