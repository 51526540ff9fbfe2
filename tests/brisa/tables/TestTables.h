#pragma once
// A small table's data file written byte by byte in layout A (names of 24
// and 21 bytes, version at 40): field 0 "N" ftInteger, field 1 "Name"
// ftString of 9 bytes (required). Records are 45 bytes: N at 0, Name at 4,
// autoinc at 13, null bitmap at 17, CRC at 18.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillo::testing {

struct SmallRecord {
  uint32_t autoInc;
  std::optional<int32_t> n;
  std::optional<std::string> name;
};

inline constexpr int32_t kSmallRecordSize = 45;
inline constexpr int32_t kSmallDataOffset = 120;

std::string SmallTable(double version, const std::vector<SmallRecord>& records,
                       int32_t changeCount = 9);

}  // namespace quillo::testing
