#pragma once
// Sorting index entries by a 64-bit prefix of their keys in linear time: a
// least-significant-byte-first radix sort, stable, that skips the bytes in
// which every entry agrees. Index building sorts a million entries this way
// and then orders only the runs whose prefixes tie.

#include <cstdint>
#include <vector>

namespace quillo {

struct PrefixEntry {
  uint64_t prefix;
  int32_t recNo;
};

// Orders entries by prefix, ascending; entries with equal prefixes keep
// their order.
void SortByPrefix(std::vector<PrefixEntry>& entries);

}  // namespace quillo
