#pragma once
// UTF-8 and UTF-16 text: wide-string fields keep UTF-16 and their AsString
// is UTF-8, so that no character is lost; font files name their faces in
// UTF-16. Malformed input becomes U+FFFD.

#include <string>
#include <string_view>

namespace quillo {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace quillo
