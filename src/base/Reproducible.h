#pragma once
// Reproducible output: with SOURCE_DATE_EPOCH set (seconds since 1970 UTC,
// as reproducible builds use it), every time stamp written is that time and
// every name drawn at random is drawn from it, so the same input gives the
// same bytes on every machine and at every time.

#include <cstdint>
#include <optional>

namespace quillo {

// SOURCE_DATE_EPOCH when it is set to a whole number of seconds, else nothing.
std::optional<int64_t> ReproducibleTime();

}  // namespace quillo
