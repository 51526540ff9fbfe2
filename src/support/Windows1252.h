#pragma once
// The engine and the settings keep 8-bit Windows-1252 text; text shown to a
// person or printed is converted to UTF-8 at that edge.

#include <string>
#include <string_view>

namespace quillo {

std::string Windows1252ToUtf8(std::string_view text);

}  // namespace quillo
