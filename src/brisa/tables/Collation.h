#pragma once
// The engine's one way of comparing 8-bit (Windows-1252) strings: index keys,
// key searches and the container directory's case-insensitive name index.
//
// The order follows a locale. Turkish ("tr", locale 1055) uses a fixed rank
// table. Any other locale ranks every byte by where its one-character string
// sorts under that locale; when no two bytes tie, strings are compared by
// those ranks, otherwise by the locale's comparison of whole strings.
//
// Strings end at their length or at a zero byte, whichever comes first.
// The process-wide collation is set up once (from LC_ALL, LC_COLLATE or LANG
// unless InitCollation names a locale first) and is read-only afterwards.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillo {

class LocaleOrder;

inline constexpr int kTurkishLocaleId = 1055;

class TCollation {
 public:
  // Orders two one-character strings: negative, zero or positive.
  using CharOrder = std::function<int(uint8_t, uint8_t)>;

  // localeName is a POSIX locale name ("tr_TR.UTF-8", "en_US", "C"); a
  // locale the system does not have falls back to "C.UTF-8".
  explicit TCollation(const std::string& localeName);
  // Ranks from a given one-character order (the locale still compares
  // whole strings when that order has ties).
  TCollation(const std::string& localeName, const CharOrder& order);
  ~TCollation();
  TCollation(const TCollation&) = delete;
  TCollation& operator=(const TCollation&) = delete;

  int Compare(std::string_view a, std::string_view b) const;
  int CompareText(std::string_view a, std::string_view b) const;
  // The same over at most n characters.
  int CompareN(std::string_view a, std::string_view b, size_t n) const;
  int CompareTextN(std::string_view a, std::string_view b, size_t n) const;
  // UTF-16 strings (ending at their length or a zero unit) by the locale's
  // wide-string order, optionally without case.
  int CompareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase) const;

  int LocaleId() const { return localeId_; }
  bool TableCollation() const { return tableCollation_; }
  const std::array<uint8_t, 256>& Rank() const { return rank_; }
  const std::array<uint8_t, 256>& UpperRank() const { return upperRank_; }

 private:
  void BuildRanks(const CharOrder& order);
  int CompareRanks(std::string_view a, std::string_view b, bool ignoreCase) const;
  int CompareLocale(std::string_view a, std::string_view b, bool ignoreCase) const;
  int CompareChars(uint8_t a, uint8_t b) const;

  int localeId_ = 0;
  std::unique_ptr<LocaleOrder> locale_;  // the comparisons of whole strings
  bool tableCollation_ = false;
  std::array<uint8_t, 256> rank_{};
  std::array<uint8_t, 256> upperRank_{};
  std::array<uint8_t, 256> upperCase_{};
};

// Sets up the process-wide collation for localeName; a later call replaces
// it, and orders container directory names from then on. Call before any
// table or container is opened, or not at all.
void InitCollation(const std::string& localeName);
// The locale named by LC_ALL, LC_COLLATE or LANG (the first that is set), or "C".
std::string EnvironmentCollationLocale();
const TCollation& Collation();

int Compare(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
int CompareN(std::string_view a, std::string_view b, size_t n);
int CompareTextN(std::string_view a, std::string_view b, size_t n);
int CompareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase);

}  // namespace quillo
