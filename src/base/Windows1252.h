#pragma once
// The engine and the settings keep 8-bit Windows-1252 text; text shown to a
// person or printed is converted to UTF-8 at that edge.

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

std::string Windows1252ToUtf8(std::string_view text);
// UTF-8 text as Windows-1252; nothing when the text is not well-formed UTF-8
// or holds a character that Windows-1252 has no byte for.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

}  // namespace quillo
