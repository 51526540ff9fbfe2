#pragma once
// String routines over 8-bit strings. Positions count from 1; a delimiter set
// is a set of byte values.

#include <bitset>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillo {

using CharSet = std::bitset<256>;

CharSet MakeCharSet(std::string_view chars);

// Words are maximal runs of characters outside the delimiter set.
// The position where word n starts, or 0 when there are fewer than n words.
int WordPosition(int n, std::string_view text, const CharSet& delimiters);
int WordCount(std::string_view text, const CharSet& delimiters);
// Word n without delimiters; empty when there are fewer than n words.
std::string ExtractWord(int n, std::string_view text, const CharSet& delimiters);

// Replaces every occurrence of find, scanned left to right without overlap;
// letter case matters and an inserted replacement is not scanned again.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);

bool SameTextLower(std::string_view a, std::string_view b);
bool SameTextAny(std::string_view text, std::initializer_list<std::string_view> list);

// Removes one trailing "\" or "/", keeping paths shorter than 2 characters
// and drive roots such as "C:\".
std::string StripTrailingSlash(std::string_view path);

// The text between double-quote characters, as messages name files and fields.
std::string DoubleQuoted(std::string_view text);

// A number with two decimals and a period whatever the locale ("4.60").
std::string TwoDecimals(double value);

// True for "1" and for "true" in any letter case.
bool StrToBoolText(std::string_view text);

// When text starts with quote: the quoted part with doubled quotes reduced to
// one. A text without its closing quote gives everything after the opening
// quote. Any other text is returned unchanged.
std::string UnquoteStr(std::string_view text, char quote);

}  // namespace quillo
