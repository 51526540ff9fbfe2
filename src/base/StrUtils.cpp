/*
 * The word routines test each byte against a 256-bit set indexed by its unsigned value, and
 * ExtractWord builds on WordPosition's 1-based start. The remaining routines are independent
 * string helpers, with case-insensitive comparison handed to SameTextAscii.
 */
#include "base/StrUtils.h"

#include <charconv>

#include "base/TextCase.h"

namespace quillo {

namespace {

bool IsDelimiter(const CharSet& delimiters, char c) {
  return delimiters.test(static_cast<unsigned char>(c));
}

}  // namespace

CharSet MakeCharSet(std::string_view chars) {
  CharSet set;
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

int WordPosition(int n, std::string_view text, const CharSet& delimiters) {
  size_t i = 0;
  while (i < text.size() && IsDelimiter(delimiters, text[i])) ++i;
  // Each delimiter run ends one word: for n = 2 in "  ab, cd" with space and comma as delimiters,
  // i stops at index 6 and the result is 7.
  for (int word = 1; word < n && i < text.size();) {
    if (IsDelimiter(delimiters, text[i])) {
      ++word;
      while (i < text.size() && IsDelimiter(delimiters, text[i])) ++i;
    } else {
      ++i;
    }
  }
  // Reaching the end, for example through trailing delimiters, means word n does not exist, which
  // gives 0.
  return i < text.size() ? static_cast<int>(i) + 1 : 0;
}

int WordCount(std::string_view text, const CharSet& delimiters) {
  int count = 0;
  bool inWord = false;
  for (char c : text) {
    const bool delimiter = IsDelimiter(delimiters, c);
    if (!delimiter && !inWord) ++count;
    inWord = !delimiter;
  }
  return count;
}

std::string ExtractWord(int n, std::string_view text, const CharSet& delimiters) {
  const int start = WordPosition(n, text, delimiters);
  if (start == 0) return {};
  size_t end = static_cast<size_t>(start) - 1;
  while (end < text.size() && !IsDelimiter(delimiters, text[end])) ++end;
  // start is 1-based, so start - 1 is the index; end stops at the next delimiter or at the end of
  // the text.
  return std::string(text.substr(static_cast<size_t>(start) - 1, end - (start - 1)));
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(text);
  std::string result;
  size_t from = 0;
  // from jumps past each match, so with "aa" in "aaa" only the first two characters are replaced.
  for (size_t at; (at = text.find(find, from)) != std::string_view::npos; from = at + find.size()) {
    result.append(text, from, at - from);
    result.append(replacement);
  }
  result.append(text, from);
  return result;
}

bool SameTextLower(std::string_view a, std::string_view b) {
  return SameTextAscii(a, b);
}

bool SameTextAny(std::string_view text, std::initializer_list<std::string_view> list) {
  for (std::string_view entry : list)
    if (SameTextLower(text, entry)) return true;
  return false;
}

std::string StripTrailingSlash(std::string_view path) {
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const bool driveRoot =
      path.size() == 3 && isLetter(path[0]) && path[1] == ':' && isSeparator(path[2]);
  // Paths shorter than two characters, such as "/", and drive roots such as "C:/" come back
  // unchanged; otherwise only one trailing separator is removed.
  if (path.size() < 2 || driveRoot || !isSeparator(path.back())) return std::string(path);
  return std::string(path.substr(0, path.size() - 1));
}

bool StrToBoolText(std::string_view text) {
  return text == "1" || SameTextLower(text, "true");
}

std::string UnquoteStr(std::string_view text, char quote) {
  // Each doubled quote becomes one, and the first lone quote ends the result: "'it''s' x" with '
  // gives it's.
  if (text.empty() || text.front() != quote) return std::string(text);
  std::string result;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      result += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == quote) {
      result += quote;
      ++i;
    } else {
      break;
    }
  }
  return result;
}

std::string DoubleQuoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string TwoDecimals(double value) {
  char text[64];
  // to_chars ignores the locale, so the decimal separator is a period.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

}  // namespace quillo
