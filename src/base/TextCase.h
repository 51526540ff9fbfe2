#pragma once
// ASCII letter-case helpers for 8-bit strings: only A-Z and a-z change case,
// every other byte (Windows-1252 letters included) compares as itself.

#include <string>
#include <string_view>

namespace quillo {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string LowerCaseAscii(std::string_view text);
std::string UpperCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace quillo
