/*
 * Trims blank and control bytes and parses whole-string signed 32-bit decimals, which the store
 * uses for integer values and rectangle fields.
 */
#include "settings/TextForms.h"

#include <charconv>

namespace quillo {

namespace {
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  // from_chars does not take a leading "+", so it is dropped here; "+-5" is then refused rather
  // than read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quillo
