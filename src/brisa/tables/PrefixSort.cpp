/*
 * Sorts entries by prefix with a stable radix sort, one byte per pass from the lowest. One
 * counting pass fills all eight histograms, and each pass scatters into a scratch vector that is
 * then swapped in.
 */
#include "brisa/tables/PrefixSort.h"

#include <array>
#include <cstddef>
#include <utility>

namespace quillo {

void SortByPrefix(std::vector<PrefixEntry>& entries) {
  if (entries.size() < 2) return;
  // One counting pass for all eight bytes.
  std::array<std::array<size_t, 256>, 8> counts{};
  for (const PrefixEntry& entry : entries)
    for (size_t byte = 0; byte < 8; ++byte) ++counts[byte][(entry.prefix >> (8 * byte)) & 0xff];
  std::vector<PrefixEntry> other(entries.size());
  for (size_t byte = 0; byte < 8; ++byte) {
    std::array<size_t, 256>& count = counts[byte];
    const uint8_t first = (entries.front().prefix >> (8 * byte)) & 0xff;
    // Passes only reorder entries, so the histograms counted up front stay right for every later
    // byte.
    if (count[first] == entries.size()) continue;  // every entry agrees here
    size_t start = 0;
    // Counts become starting places: counts 2, 0, 3 become 0, 2, 2.
    for (size_t& c : count) start += std::exchange(c, start);
    for (const PrefixEntry& entry : entries)
      other[count[(entry.prefix >> (8 * byte)) & 0xff]++] = entry;
    entries.swap(other);
  }
}

}  // namespace quillo
