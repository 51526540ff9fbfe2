/*
 * Keeps the active name comparison in an atomic function pointer, which starts as CompareUpper.
 * Installing a null comparison restores that default.
 */
#include "brisa/container/DirNameOrder.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace quillo {

namespace {

uint8_t Upper(uint8_t c) {
  // Only a..z and bytes 0xE0..0xFE other than 0xF7 move down by 0x20; every other byte is returned
  // as it is.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  return c;
}

int CompareUpper(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t ua = Upper(static_cast<uint8_t>(a[i]));
    const uint8_t ub = Upper(static_cast<uint8_t>(b[i]));
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  // If the names are equal up to the shorter length, the shorter one sorts first, so "ab" sorts
  // before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::atomic<TNameComparison> comparison{&CompareUpper};

}  // namespace

void SetDirectoryNameComparison(TNameComparison c) {
  comparison = c ? c : &CompareUpper;
}

int CompareDirectoryNames(std::string_view a, std::string_view b) {
  return comparison.load()(a, b);
}

}  // namespace quillo
