/*
 * Copies the text and maps each byte through LowerAscii or UpperAscii, or compares two texts byte
 * by byte under LowerAscii.
 */
#include "base/TextCase.h"

#include <algorithm>

namespace quillo {

std::string LowerCaseAscii(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), LowerAscii);
  return result;
}

std::string UpperCaseAscii(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), UpperAscii);
  return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  // The size test comes first, so std::equal never reads past the end of b. The case mapping keeps
  // one byte per byte, so texts of different lengths never match.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace quillo
