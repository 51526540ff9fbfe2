#pragma once
// Pieces of font files for the tests of the font name reader and the font
// catalog: big-endian numbers, ASCII text as UTF-16BE, and small fonts whose
// only table is a 'name' table.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quillo {

inline std::string Be16(uint16_t value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}
inline std::string Be32(uint32_t value) {
  return Be16(static_cast<uint16_t>(value >> 16)) + Be16(static_cast<uint16_t>(value));
}
inline std::string Utf16Be(std::string_view ascii) {
  std::string bytes;
  for (char c : ascii) bytes += {'\0', c};
  return bytes;
}

// A name record: the text's length and its offset from the table's strings.
inline std::string NameRecord(uint16_t platform, uint16_t encoding, uint16_t language,
                              uint16_t nameId, uint16_t length, uint16_t offset) {
  return Be16(platform) + Be16(encoding) + Be16(language) + Be16(nameId) + Be16(length) +
         Be16(offset);
}

// A TrueType font whose one table, at 28, is a 'name' table of these
// Windows American English names, by name id.
inline std::string MakeFont(std::initializer_list<std::pair<uint16_t, std::string_view>> names) {
  const auto count = static_cast<uint16_t>(names.size());
  const auto stringsOffset = static_cast<uint16_t>(6 + 12 * count);
  std::string records, strings;
  for (const auto& [id, text] : names) {
    records += NameRecord(3, 1, 0x409, id, static_cast<uint16_t>(2 * text.size()),
                          static_cast<uint16_t>(strings.size()));
    strings += Utf16Be(text);
  }
  const auto tableLength = static_cast<uint32_t>(stringsOffset + strings.size());
  return Be32(0x00010000) + Be16(1) + Be16(16) + Be16(0) + Be16(0) +  // font header
         "name" + Be32(0) + Be32(28) + Be32(tableLength) +            // its table record
         Be16(0) + Be16(count) + Be16(stringsOffset) + records + strings;
}

// A collection of two faces: 0 is "Ink" "Bold" (CFF outlines), 1 is "Ink"
// "Regular" (TrueType outlines). Each offset is counted by hand; 170 bytes.
inline std::string InkCollection() {
  return std::string("ttcf") + Be16(1) + Be16(0) + Be32(2) + Be32(20) + Be32(48) +
         // face 0 at 20: one table, its 'name' table at 76, 44 bytes
         "OTTO" + Be16(1) + Be16(16) + Be16(0) + Be16(0) + "name" + Be32(0) + Be32(76) + Be32(44) +
         // face 1 at 48: its 'name' table at 120, 50 bytes
         Be32(0x00010000) + Be16(1) + Be16(16) + Be16(0) + Be16(0) + "name" + Be32(0) + Be32(120) +
         Be32(50) +
         // at 76: 2 records, strings at 6 + 2 * 12 = 30: "Ink" (6 bytes), "Bold" (8)
         Be16(0) + Be16(2) + Be16(30) + NameRecord(3, 1, 0x409, 1, 6, 0) +
         NameRecord(3, 1, 0x409, 2, 8, 6) + Utf16Be("Ink") + Utf16Be("Bold") +
         // at 120: "Ink" (6 bytes), "Regular" (14)
         Be16(0) + Be16(2) + Be16(30) + NameRecord(3, 1, 0x409, 1, 6, 0) +
         NameRecord(3, 1, 0x409, 2, 14, 6) + Utf16Be("Ink") + Utf16Be("Regular");
}

}  // namespace quillo
