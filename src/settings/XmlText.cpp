/*
 * Converts between plain text and its escaped form. EncodeText and EncodeAttribute only replace
 * characters. DecodeText first tries a strict left-to-right decoding with DecodeStrict, and when
 * that fails it falls back to plain replacements.
 */
#include "settings/XmlText.h"

#include <optional>

#include "base/StrUtils.h"

namespace quillo {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Left to right, every "&" must begin a known reference; nullopt otherwise.
std::optional<std::string> DecodeStrict(std::string_view text) {
  struct Named {
    std::string_view reference;
    char character;
  };
  static constexpr Named kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      result += text[i++];
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("&#")) {
      size_t end = i + 2;
      unsigned code = 0;
      // Each step keeps 8 bits, so "&#300;" decodes to the byte 44.
      while (end < text.size() && IsDigit(text[end]))
        code = (code * 10 + static_cast<unsigned>(text[end++] - '0')) & 0xFFu;  // low 8 bits
      // No digits, no ";" after them, or the text ending among the digits makes the whole decoding
      // fail.
      if (end == i + 2 || end >= text.size() || text[end] != ';') return std::nullopt;
      result += static_cast<char>(code);
      i = end + 1;
      continue;
    }
    bool matched = false;
    for (const Named& named : kNamed) {
      if (rest.starts_with(named.reference)) {
        result += named.character;
        i += named.reference.size();
        matched = true;
        break;
      }
    }
    if (!matched) return std::nullopt;
  }
  return result;
}

}  // namespace

std::string EncodeText(std::string_view text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '"':
        result += "&quot;";
        break;
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

std::string EncodeAttribute(std::string_view text) {
  // EncodeText runs first so that the "&" of "&#13;" and "&#10;" is not escaped again.
  return ReplaceAll(ReplaceAll(EncodeText(text), "\r", "&#13;"), "\n", "&#10;");
}

std::string DecodeText(std::string_view text) {
  // "&gt;" is replaced before "&gt" so that its ";" is not left behind.
  const std::string greater = ReplaceAll(ReplaceAll(text, "&gt;", ">"), "&gt", ">");
  if (std::optional<std::string> strict = DecodeStrict(greater)) return *strict;
  // The fallback starts from the original text and replaces "&amp;" last, so "&amp;lt;" becomes
  // "&lt;", not "<".
  std::string plain = ReplaceAll(text, "&quot;", "\"");
  plain = ReplaceAll(plain, "&lt;", "<");
  plain = ReplaceAll(plain, "&gt;", ">");
  return ReplaceAll(plain, "&amp;", "&");
}

}  // namespace quillo
