/*
 * Converts between UTF-8 and UTF-16 through code points. DecodeUtf8 reads one code point, or
 * U+FFFD when the sequence is bad, and Utf8ToUtf16 splits code points above U+FFFF into surrogate
 * pairs. Utf16ToUtf8 joins pairs back, and AppendUtf8 writes the bytes. Neither direction fails:
 * bad input becomes U+FFFD.
 */
#include "base/Utf16.h"

namespace quillo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[pos] and advances pos; U+FFFD for a bad
// sequence (overlong forms, surrogates and values past U+10FFFF included).
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
  // pos moves past the lead byte even when it is rejected, so the caller's loop always moves
  // forward.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    // A stray continuation byte (0x80..0xBF) or a lead of 0xF8 and above lands here.
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    // A bad continuation byte is not consumed, so it is read again as a lead. A cut-short sequence
    // costs one U+FFFD, and the character after it survives.
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
      return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms decode below their length's minimum: C0 80 gives 0, which is under 0x80, so it
  // becomes U+FFFD.
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = DecodeUtf8(text, pos);
    if (cp >= 0x10000) {
      // For U+1F600, cp - 0x10000 is 0xF600, which gives 0xD83D and then 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // ++i consumes the low surrogate, so the loop resumes after the pair.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // a surrogate without its partner
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace quillo
