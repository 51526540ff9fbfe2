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

// The number of characters (code points) of UTF-8 text; nothing when the text
// is not well-formed UTF-8.
std::optional<size_t> Utf8Length(std::string_view text);

// The Windows-1252 text closest to UTF-8 text, at most one byte per
// character: a character Windows-1252 holds stays itself; a letter with a
// diacritic it lacks becomes its base letter (Ł L, ź z, ő o, ș s); common
// punctuation and spaces become their ASCII look-alikes; combining marks and
// invisible characters go; anything else becomes "?". Nothing when the text
// is not well-formed UTF-8.
std::optional<std::string> ClosestWindows1252(std::string_view text);

}  // namespace quillo
