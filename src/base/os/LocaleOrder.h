#pragma once
// The order of text under a locale, as the system sorts it: the C library's
// collation on POSIX systems, the national language support on Windows. The
// locale "C" (and any the system lacks) is code-point order.

#include <string>
#include <string_view>

namespace quillo {

class LocaleOrder {
 public:
  // localeName is POSIX style: "tr_TR.UTF-8", "en_US", "C".
  explicit LocaleOrder(const std::string& localeName);
  ~LocaleOrder();
  LocaleOrder(const LocaleOrder&) = delete;
  LocaleOrder& operator=(const LocaleOrder&) = delete;

  // UTF-8 strings: negative, zero or positive.
  int Compare(const std::string& a, const std::string& b) const;
  // UTF-16 strings (ending at their length or a zero unit), optionally without case.
  int CompareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase) const;

 private:
  void* locale_ = nullptr;  // the system's handle or name of the locale; none for code-point order
};

}  // namespace quillo
