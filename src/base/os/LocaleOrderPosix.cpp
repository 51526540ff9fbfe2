/*
 * Orders text with the C library's collation under a locale opened once with its collation and
 * character classes; UTF-8 goes to strcoll_l, and UTF-16 is first turned into wide characters for
 * wcscoll_l.
 */
#include <locale.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include "base/os/LocaleOrder.h"

namespace quillo {

namespace {

int Sign(int v) {
  return (v > 0) - (v < 0);
}

}  // namespace

LocaleOrder::LocaleOrder(const std::string& localeName) {
  constexpr int kCategories = LC_COLLATE_MASK | LC_CTYPE_MASK;
  locale_t locale = newlocale(kCategories, localeName.c_str(), nullptr);
  // A name the system lacks falls back to C.UTF-8, then to C.
  if (locale == nullptr) locale = newlocale(kCategories, "C.UTF-8", nullptr);
  if (locale == nullptr) locale = newlocale(kCategories, "C", nullptr);
  locale_ = locale;
}

LocaleOrder::~LocaleOrder() {
  if (locale_ != nullptr) freelocale(static_cast<locale_t>(locale_));
}

int LocaleOrder::Compare(const std::string& a, const std::string& b) const {
  // strcoll_l reads up to the first zero byte, so anything after an embedded zero is not compared.
  return Sign(strcoll_l(a.c_str(), b.c_str(), static_cast<locale_t>(locale_)));
}

int LocaleOrder::CompareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase) const {
  const auto locale = static_cast<locale_t>(locale_);
  const auto toWide = [&](std::u16string_view text) {
    std::wstring wide;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] < 0xE000) {
        // A high unit followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600; a lone surrogate stays as it is.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      wint_t w = static_cast<wint_t>(c);
      if (ignoreCase) w = towupper_l(w, locale);
      wide += static_cast<wchar_t>(w);
    }
    return wide;
  };
  return Sign(wcscoll_l(toWide(a).c_str(), toWide(b).c_str(), locale));
}

}  // namespace quillo
