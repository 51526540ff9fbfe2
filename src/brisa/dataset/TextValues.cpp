/*
 * Converts values to and from text that does not depend on the locale, using std::to_chars and
 * std::from_chars. Each reader skips one leading plus sign, which from_chars does not accept. It
 * raises EConvertError through Invalid unless the whole text was read.
 */
#include "brisa/dataset/TextValues.h"

#include <charconv>

#include "base/TextCase.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo {

namespace {

[[noreturn]] void Invalid(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + what + " value");
}

}  // namespace

std::string FloatToText(double value) {
  char text[32];
  // to_chars without a format or precision writes the shortest text that reads back to the same
  // double; the result is not null-terminated, so the string is built up to result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string BooleanToText(bool value) {
  return value ? "True" : "False";
}

int64_t TextToInteger(std::string_view text) {
  int64_t value = 0;
  const char* begin = text.data();
  if (!text.empty() && text.front() == '+') ++begin;
  const auto result = std::from_chars(begin, text.data() + text.size(), value);
  // An overflowing number fails too, through result_out_of_range: "9223372036854775808" raises
  // rather than wrapping.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
    Invalid(text, "integer");
  return value;
}

double TextToFloat(std::string_view text) {
  double value = 0;
  const char* begin = text.data();
  if (!text.empty() && text.front() == '+') ++begin;
  const auto result = std::from_chars(begin, text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
    Invalid(text, "floating point");
  return value;
}

bool TextToBoolean(std::string_view text) {
  // Letter case is folded first, so "TRUE" and "tRuE" both read as true; "yes" or an empty text
  // raises.
  const std::string lower = LowerCaseAscii(text);
  if (lower == "true" || lower == "1") return true;
  if (lower == "false" || lower == "0") return false;
  Invalid(text, "boolean");
}

}  // namespace quillo
