#pragma once
// Small text conversions shared by the store and the property saver.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// Removes blanks and control characters (every byte up to 32) from both ends.
std::string_view Trim(std::string_view text);

// A signed decimal integer: an optional "+" or "-" and digits, nothing else,
// within the range of 32 bits; nullopt otherwise.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace quillo
