#pragma once
// File names in the order a person expects: runs of digits compare as
// numbers (img2 before img10), letters without regard to ASCII case.

#include <string_view>

namespace quillo {

// True when a comes before b; names equal in that order fall back to byte order.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace quillo
