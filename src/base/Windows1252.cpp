#include "base/Windows1252.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace quillo {

namespace {

// Code points of bytes 0x80..0x9F; the five bytes Windows-1252 leaves
// undefined map to the C1 control of the same value, as Windows does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next code point of well-formed UTF-8 at text[i] (i moves past it), or
// nothing for a malformed, overlong or surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t c;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const int length = extra;
  for (; extra > 0; --extra) {
    if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
  }
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// Characters Windows-1252 lacks, by ranges of code points in ascending
// order: `to` holds the replacement of each code point of the range in turn,
// or one replacement for the whole range; an empty `to` drops them.
struct Fold {
  char32_t first, last;
  std::string_view to;
};
constexpr Fold kFolds[] = {
    {0x0100, 0x017F,  // Latin Extended-A: the base letters (the ligatures IJ and ij have none)
     "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlL"
     "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"},
    {0x01CD, 0x01DC, "AaIiOoUuUuUuUuUu"},  // with caron, as in pinyin
    {0x0218, 0x021B, "SsTt"},              // with comma below, as in Romanian
    {0x0300, 0x036F, ""},                  // combining diacritical marks
    {0x2000, 0x200A, " "},                 // spaces of other widths
    {0x200B, 0x200F, ""},                  // zero-width characters, direction marks
    {0x2010, 0x2012, "-"},                 // hyphens, figure dash
    {0x2015, 0x2015, "-"},                 // horizontal bar
    {0x201B, 0x201B, "'"},                 // reversed single quotation mark
    {0x201F, 0x201F, "\""},                // reversed double quotation mark
    {0x2024, 0x2024, "."},                 // one dot leader
    {0x202F, 0x202F, " "},                 // narrow no-break space
    {0x2032, 0x2033, "'\""},               // prime, double prime
    {0x2043, 0x2044, "-/"},                // hyphen bullet, fraction slash
    {0x205F, 0x205F, " "},                 // medium mathematical space
    {0x2060, 0x2060, ""},                  // word joiner
    {0x2212, 0x2212, "-"},                 // minus sign
    {0x3000, 0x3000, " "},                 // ideographic space
    {0xFE00, 0xFE0F, ""},                  // variation selectors
    {0xFEFF, 0xFEFF, ""},                  // zero-width no-break space (a byte-order mark)
};

constexpr bool FoldsWellFormed() {
  char32_t after = 0;
  for (const Fold& fold : kFolds) {
    const bool sized = fold.to.size() <= 1 || fold.to.size() == fold.last - fold.first + 1;
    if (fold.first < after || fold.last < fold.first || !sized) return false;
    after = fold.last + 1;
  }
  return true;
}
static_assert(FoldsWellFormed());

// The Windows-1252 byte of a character, when the code page holds it.
std::optional<char> ExactByte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  const char16_t* begin = std::begin(kHighControls);
  const char16_t* found = std::find(begin, std::end(kHighControls), c);
  if (found == std::end(kHighControls)) return std::nullopt;
  return static_cast<char>(0x80 + (found - begin));
}

}  // namespace

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const std::optional<char32_t> c = NextCodePoint(text, i);
    if (!c) return std::nullopt;
    const std::optional<char> byte = ExactByte(*c);
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

std::optional<size_t> Utf8Length(std::string_view text) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++length)
    if (!NextCodePoint(text, i)) return std::nullopt;
  return length;
}

std::optional<std::string> ClosestWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const std::optional<char32_t> c = NextCodePoint(text, i);
    if (!c) return std::nullopt;
    if (const std::optional<char> byte = ExactByte(*c)) {
      out += *byte;
      continue;
    }
    const Fold* fold = std::find_if(std::begin(kFolds), std::end(kFolds),
                                    [&](const Fold& f) { return *c >= f.first && *c <= f.last; });
    if (fold == std::end(kFolds))
      out += '?';
    else if (fold->to.size() == 1)
      out += fold->to[0];
    else if (!fold->to.empty())
      out += fold->to[*c - fold->first];
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char byte : text) {
    const auto b = static_cast<uint8_t>(byte);
    AppendUtf8(out, b >= 0x80 && b <= 0x9F ? kHighControls[b - 0x80] : b);
  }
  return out;
}

}  // namespace quillo
