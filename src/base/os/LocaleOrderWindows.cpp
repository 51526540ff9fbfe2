/*
 * Orders text with CompareStringEx under a Windows locale name made from the POSIX one, and with
 * plain code-point order when the name gives none. UTF-8 input is turned into wide strings first,
 * UTF-16 input is cut at its first zero unit, and both lengths are passed to the system
 * explicitly.
 */
#include <windows.h>

#include <algorithm>

#include "base/os/LocaleOrder.h"
#include "base/os/WindowsText.h"

namespace quillo {

namespace {

// "tr_TR.UTF-8" is "tr-TR" to Windows; "C", "POSIX" and names Windows does
// not know give none.
std::wstring WindowsLocaleName(const std::string& localeName) {
  // Everything from the first "." or "@" goes: "sr_RS@latin" keeps "sr_RS", which becomes "sr-RS".
  const std::string language = localeName.substr(0, localeName.find_first_of(".@"));
  if (language.empty() || language == "C" || language == "POSIX") return {};
  std::wstring name = WideFromUtf8(language);
  std::replace(name.begin(), name.end(), L'_', L'-');
  return IsValidLocaleName(name.c_str()) ? name : std::wstring();
}

std::wstring UpToZero(std::u16string_view text) {
  const size_t zero = text.find(u'\0');
  const std::u16string_view kept = text.substr(0, zero);
  return std::wstring(kept.begin(), kept.end());
}

int Order(int result) {
  // Any other result, 0 included, counts as equal.
  return result == CSTR_LESS_THAN ? -1 : result == CSTR_GREATER_THAN ? 1 : 0;
}

// Code-point order of UTF-16 text: units below the surrogates first as they
// are, surrogate pairs after every other unit.
int CodePointOrder(const std::wstring& a, const std::wstring& b) {
  const auto key = [](wchar_t c) {
    const auto unit = static_cast<uint32_t>(c);
    // Surrogates move up by 0x2000 to 0xF800–0xFFFF and units from 0xE000 down by 0x800 to
    // 0xD800–0xF7FF, so 0xD800 (key 0xF800) sorts after 0xFFFF (key 0xF7FF), as the code point it
    // starts lies above U+FFFF.
    return unit >= 0xD800 && unit < 0xE000 ? unit + 0x2000 : unit >= 0xE000 ? unit - 0x800 : unit;
  };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return key(a[i]) < key(b[i]) ? -1 : 1;
  // With equal units up to the shorter length, the shorter string comes first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

LocaleOrder::LocaleOrder(const std::string& localeName) {
  const std::wstring name = WindowsLocaleName(localeName);
  // locale_ stays null for C, POSIX and unknown names, which selects code-point order in both
  // comparisons.
  if (!name.empty()) locale_ = new std::wstring(name);
}

LocaleOrder::~LocaleOrder() {
  delete static_cast<std::wstring*>(locale_);
}

int LocaleOrder::Compare(const std::string& a, const std::string& b) const {
  if (locale_ == nullptr) {
    // UTF-8 in byte order is code-point order, as the C locale sorts it.
    const int order = a.compare(b);
    return (order > 0) - (order < 0);
  }
  const std::wstring wa = WideFromUtf8(a);
  const std::wstring wb = WideFromUtf8(b);
  return Order(CompareStringEx(static_cast<std::wstring*>(locale_)->c_str(), 0, wa.c_str(),
                               static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                               nullptr, nullptr, 0));
}

int LocaleOrder::CompareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase) const {
  std::wstring wa = UpToZero(a);
  std::wstring wb = UpToZero(b);
  if (locale_ == nullptr) {
    if (ignoreCase) {
      // Without a locale, case is dropped by upper-casing both copies in place before the
      // code-point comparison.
      CharUpperBuffW(wa.data(), static_cast<DWORD>(wa.size()));
      CharUpperBuffW(wb.data(), static_cast<DWORD>(wb.size()));
    }
    return CodePointOrder(wa, wb);
  }
  return Order(CompareStringEx(
      static_cast<std::wstring*>(locale_)->c_str(), ignoreCase ? NORM_IGNORECASE : 0, wa.c_str(),
      static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()), nullptr, nullptr, 0));
}

}  // namespace quillo
