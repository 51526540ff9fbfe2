#pragma once
// The records of an index that answer a condition, as runs of positions in
// the index's list: conditions on the same index combine by intersecting
// their runs before any record is listed.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillo {

struct TIndexRuns {
  int32_t index = -1;
  std::vector<std::pair<int32_t, int32_t>> runs;  // [from, to), ascending, apart

  // Appends a run after the others; an empty one is left out.
  void Add(int32_t from, int32_t to) {
    if (from < to) runs.emplace_back(from, to);
  }
  int64_t Count() const {
    int64_t count = 0;
    for (const auto& [from, to] : runs) count += to - from;
    return count;
  }
  // Keeps the positions that other (of the same index) holds too.
  void Intersect(const TIndexRuns& other) {
    std::vector<std::pair<int32_t, int32_t>> both;
    auto a = runs.begin();
    auto b = other.runs.begin();
    while (a != runs.end() && b != other.runs.end()) {
      const int32_t from = std::max(a->first, b->first);
      const int32_t to = std::min(a->second, b->second);
      if (from < to) both.emplace_back(from, to);
      if (a->second < b->second)
        ++a;
      else
        ++b;
    }
    runs.swap(both);
  }
};

}  // namespace quillo
