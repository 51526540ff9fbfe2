/*
 * Compares Windows-1252 strings under a locale and keeps one process-wide instance for the
 * engine's comparisons. The constructor fills upperCase_ with Turkish or general upper casing. It
 * then takes byte ranks either from a fixed table or by counting, for each byte, how many bytes
 * the given or locale order puts before it. When every rank 0..255 occurs, no two bytes tie and
 * strings are compared rank by rank. Otherwise each comparison converts both strings to UTF-8 and
 * hands them to the LocaleOrder. The free functions go through Collation(), which builds the
 * instance from the environment on first use, under a mutex.
 */
#include "brisa/tables/Collation.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <numeric>

#include "base/Windows1252.h"
#include "base/os/Env.h"
#include "base/os/LocaleOrder.h"
#include "brisa/container/DirNameOrder.h"

namespace quillo {

namespace {

// Ranks of the bytes 0..255 under locale 1055.
constexpr uint8_t kTurkishRanks[256] = {
    0,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,
    20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  1,   33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  72,  82,  84,  88,  94,  100, 102, 106, 112, 120, 122,
    124, 126, 129, 136, 144, 146, 148, 150, 155, 160, 167, 169, 171, 174, 176, 177, 178, 179, 180,
    181, 182, 65,  81,  83,  87,  89,  99,  101, 105, 117, 119, 121, 123, 125, 127, 131, 143, 145,
    147, 149, 154, 156, 166, 168, 170, 172, 175, 183, 184, 185, 186, 187, 248, 249, 188, 189, 190,
    191, 192, 193, 194, 195, 196, 197, 198, 250, 251, 252, 253, 199, 200, 201, 202, 203, 204, 205,
    206, 207, 208, 209, 210, 254, 255, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222,
    223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241,
    242, 243, 74,  76,  75,  77,  80,  73,  78,  86,  98,  95,  96,  97,  116, 113, 114, 115, 104,
    130, 139, 137, 138, 140, 142, 244, 245, 163, 161, 162, 165, 118, 153, 151, 67,  69,  68,  70,
    79,  66,  71,  85,  93,  90,  91,  92,  111, 110, 109, 108, 103, 128, 133, 132, 134, 135, 141,
    246, 247, 158, 159, 157, 164, 107, 152, 173,
};

// Upper case of a byte in the Windows-1252 character set.
uint8_t UpperWindows1252(uint8_t c) {
  // In Windows-1252 these lowercase letters sit exactly 0x20 above their capitals, for example
  // 0xE9 to 0xC9. 0xF7 has no case pair and is left alone. The switch covers the letters whose
  // capitals lie elsewhere.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

// Upper case under Turkish rules: dotted i becomes dotted capital I (0xDD),
// dotless i (0xFD) becomes I.
uint8_t UpperTurkish(uint8_t c) {
  // 'i' must be caught before the general rule, which would map it to plain 'I'.
  if (c == 'i') return 0xDD;
  if (c == 0xFD) return 'I';
  return UpperWindows1252(c);
}

bool IsTurkishLocale(const std::string& name) {
  // Accepts "tr", "TR", "tr_TR", "tr.UTF-8" and "tr-TR". Rejects "t", "tra" and "trk".
  return name.size() >= 2 && (name[0] == 't' || name[0] == 'T') &&
         (name[1] == 'r' || name[1] == 'R') &&
         (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '-');
}

// The string up to its first zero byte.
std::string_view Terminated(std::string_view s) {
  const size_t zero = s.find('\0');
  // Example: "ab\0cd" is treated as "ab"; a view with no zero byte is kept whole.
  return zero == std::string_view::npos ? s : s.substr(0, zero);
}

std::string ToLocaleText(std::string_view s, const std::array<uint8_t, 256>* upper) {
  // The bytes are copied because case folding rewrites them. With upper null the text is converted
  // unchanged.
  std::string bytes(s);
  if (upper != nullptr)
    for (char& c : bytes) c = static_cast<char>((*upper)[static_cast<uint8_t>(c)]);
  return Windows1252ToUtf8(bytes);
}

}  // namespace

TCollation::TCollation(const std::string& localeName) : TCollation(localeName, CharOrder()) {}

TCollation::TCollation(const std::string& localeName, const CharOrder& order)
    : locale_(std::make_unique<LocaleOrder>(localeName)) {
  const bool turkish = IsTurkishLocale(localeName);
  // Only the Turkish locale gets an id; every other locale reports 0.
  localeId_ = turkish ? kTurkishLocaleId : 0;
  for (int c = 0; c < 256; ++c)
    upperCase_[c] =
        turkish ? UpperTurkish(static_cast<uint8_t>(c)) : UpperWindows1252(static_cast<uint8_t>(c));
  if (turkish)
    std::copy(std::begin(kTurkishRanks), std::end(kTurkishRanks), rank_.begin());
  else
    BuildRanks(order ? order : [this](uint8_t a, uint8_t b) { return CompareChars(a, b); });
  std::array<bool, 256> seen{};
  for (uint8_t r : rank_) seen[r] = true;
  // There are 256 bytes and 256 rank values, so every value is seen only when the ranks form a
  // permutation. A tie at rank k makes the next byte k+2 and leaves k+1 unseen, which switches to
  // whole-string locale comparison.
  tableCollation_ = std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
  if (tableCollation_)
    for (int c = 0; c < 256; ++c) upperRank_[rank_[c]] = rank_[upperCase_[c]];
}

TCollation::~TCollation() = default;

void TCollation::BuildRanks(const CharOrder& order) {
  for (int c = 0; c < 256; ++c) {
    // Counting the bytes strictly before c gives c's rank: if 65 bytes sort before 'A', rank_['A']
    // is 65. This costs 65,536 calls to the order per construction.
    int before = 0;
    for (int d = 0; d < 256; ++d)
      if (order(static_cast<uint8_t>(d), static_cast<uint8_t>(c)) < 0) ++before;
    rank_[c] = static_cast<uint8_t>(before > 255 ? 255 : before);
  }
}

int TCollation::CompareChars(uint8_t a, uint8_t b) const {
  const char sa[2] = {static_cast<char>(a), 0};
  const char sb[2] = {static_cast<char>(b), 0};
  // The zero byte is the empty string, which sorts first.
  return CompareLocale(std::string_view(sa, a != 0), std::string_view(sb, b != 0), false);
}

int TCollation::CompareLocale(std::string_view a, std::string_view b, bool ignoreCase) const {
  // Case-insensitive comparison folds both strings through upperCase_ before the locale sees them.
  const auto* upper = ignoreCase ? &upperCase_ : nullptr;
  const std::string ta = ToLocaleText(a, upper);
  const std::string tb = ToLocaleText(b, upper);
  return locale_->Compare(ta, tb);
}

int TCollation::CompareRanks(std::string_view a, std::string_view b, bool ignoreCase) const {
  const size_t n = std::min(a.size(), b.size());
  // Only the common prefix is scanned here. The length decides afterwards if every byte matches.
  for (size_t i = 0; i < n; ++i) {
    const uint8_t ra = rank_[static_cast<uint8_t>(a[i])];
    const uint8_t rb = rank_[static_cast<uint8_t>(b[i])];
    if (ra == rb) continue;
    if (!ignoreCase) return ra < rb ? -1 : 1;
    const uint8_t ua = upperRank_[ra];
    // Bytes that differ only in case share an upper rank, so the loop continues past them.
    // Ignoring case, "ab" against "AC" passes a/A and then decides on the upper ranks of b and C.
    const uint8_t ub = upperRank_[rb];
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  // A proper prefix sorts first: "ab" before "abc".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int TCollation::Compare(std::string_view a, std::string_view b) const {
  a = Terminated(a);
  b = Terminated(b);
  // Both paths see the strings already cut at their first zero byte.
  return tableCollation_ ? CompareRanks(a, b, false) : CompareLocale(a, b, false);
}

int TCollation::CompareText(std::string_view a, std::string_view b) const {
  a = Terminated(a);
  b = Terminated(b);
  return tableCollation_ ? CompareRanks(a, b, true) : CompareLocale(a, b, true);
}

int TCollation::CompareN(std::string_view a, std::string_view b, size_t n) const {
  // Each side is cut to at most n bytes before Compare applies its own cut at a zero byte.
  return Compare(a.substr(0, std::min(n, a.size())), b.substr(0, std::min(n, b.size())));
}

int TCollation::CompareTextN(std::string_view a, std::string_view b, size_t n) const {
  return CompareText(a.substr(0, std::min(n, a.size())), b.substr(0, std::min(n, b.size())));
}

int TCollation::CompareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase) const {
  return locale_->CompareWide(a, b, ignoreCase);
}

namespace {

std::mutex collationMutex;
std::unique_ptr<TCollation> collation;

}  // namespace

std::string EnvironmentCollationLocale() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const std::optional<std::string> value = Env::Default().Variable(name);
    // An empty variable counts as unset, so the next name is tried; "C" is the last resort.
    if (value && !value->empty()) return *value;
  }
  return "C";
}

void InitCollation(const std::string& localeName) {
  // The new collation, with its 65,536 order calls, is built before the lock is taken, so readers
  // wait only for the pointer swap.
  auto fresh = std::make_unique<TCollation>(localeName);
  std::lock_guard<std::mutex> lock(collationMutex);
  collation = std::move(fresh);
  // The free CompareText, which reads the process-wide collation, becomes the directory's name
  // order.
  SetDirectoryNameComparison(&CompareText);
}

const TCollation& Collation() {
  std::lock_guard<std::mutex> lock(collationMutex);
  // The check and the creation happen under the lock, so threads racing on first use build a
  // single instance.
  if (!collation) collation = std::make_unique<TCollation>(EnvironmentCollationLocale());
  return *collation;
}

int Compare(std::string_view a, std::string_view b) {
  return Collation().Compare(a, b);
}
int CompareText(std::string_view a, std::string_view b) {
  return Collation().CompareText(a, b);
}
int CompareN(std::string_view a, std::string_view b, size_t n) {
  return Collation().CompareN(a, b, n);
}
int CompareTextN(std::string_view a, std::string_view b, size_t n) {
  return Collation().CompareTextN(a, b, n);
}

int CompareWide(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  return Collation().CompareWide(a, b, ignoreCase);
}

}  // namespace quillo
