#include "desktop/CaptionText.h"

#include <cmath>

namespace quillo {

namespace {

bool StartsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The length of the longest prefix of text, whole characters, that fits;
// at least the first character.
size_t FittingPrefix(std::string_view text, const std::function<bool(std::string_view)>& fits) {
  std::vector<size_t> ends;  // the byte length of each prefix of whole characters
  for (size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || StartsCharacter(text[i])) ends.push_back(i);
  // Wider prefixes never fit where a narrower one does not: search.
  size_t low = 0, high = ends.size() - 1;  // ends[low] is taken; the answer is in [low, high]
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (fits(text.substr(0, ends[middle])))
      low = middle;
    else
      high = middle - 1;
  }
  return ends[low];
}

void BreakParagraph(std::string_view rest, const std::function<bool(std::string_view)>& fits,
                    size_t maxLines, std::vector<std::string>& lines) {
  if (rest.empty()) {
    lines.emplace_back();
    return;
  }
  while (!rest.empty() && lines.size() < maxLines) {
    if (fits(rest)) {
      lines.emplace_back(rest);
      return;
    }
    // The longest run of whole words that fits.
    size_t cut = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] != ' ' || rest[i - 1] == ' ') continue;  // not the end of a word
      if (!fits(rest.substr(0, i))) break;
      cut = i;
    }
    if (cut == 0) {
      // The first word alone is too wide: it is broken where the line ends.
      cut = FittingPrefix(rest, fits);
      lines.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
      continue;
    }
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    const size_t next = rest.find_first_not_of(' ');
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
  }
}

double Linear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::string NormalizeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      result += text[i];
      continue;
    }
    result += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return result;
}

std::vector<std::string> BreakLines(std::string_view text,
                                    const std::function<bool(std::string_view)>& fits,
                                    size_t maxLines) {
  std::vector<std::string> lines;
  while (lines.size() < maxLines) {
    const size_t end = text.find('\n');
    BreakParagraph(text.substr(0, end), fits, maxLines, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

RgbColor OutlineColorFor(RgbColor text) {
  const double luminance =
      0.2126 * Linear(text.r) + 0.7152 * Linear(text.g) + 0.0722 * Linear(text.b);
  // The contrast ratios with black, (L + 0.05) / 0.05, and with white,
  // 1.05 / (L + 0.05), are equal where (L + 0.05)^2 = 0.05 * 1.05.
  const bool black = (luminance + 0.05) * (luminance + 0.05) >= 0.05 * 1.05;
  return black ? RgbColor{0, 0, 0} : RgbColor{255, 255, 255};
}

}  // namespace quillo
