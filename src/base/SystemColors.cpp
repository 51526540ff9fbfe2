/*
 * Turns a stored TColor into red, green and blue bytes. A value whose high byte is 0xFF is looked
 * up in the system colour table, and any other value is read as $00BBGGRR.
 */
#include "base/SystemColors.h"

#include <array>

namespace quillo {

namespace {

// The standard scheme's system colours 0 .. 30, as 0xRRGGBB.
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

}  // namespace

RgbColor ResolveColor(TColor color) {
  const auto value = static_cast<uint32_t>(color);
  // System colours are marked by an all-ones high byte, and the low 24 bits are the table index.
  if ((value & 0xFF000000u) == 0xFF000000u) {
    const uint32_t index = value & 0x00FFFFFFu;
    // An index past the table gives black, as 0xFF000040 does.
    const uint32_t rgb = index < kSystemColors.size() ? kSystemColors[index] : 0;
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
  }
  // A plain colour keeps red in its low byte: 0x00FF8000 gives r 0x00, g 0x80, b 0xFF.
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)};
}

}  // namespace quillo
