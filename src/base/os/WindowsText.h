#pragma once
// UTF-8 and UTF-16 text, converted at the edge of the Windows API.

#include <string>

namespace quillo {

// Invalid sequences become U+FFFD either way.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace quillo
