#include "base/Windows1252.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(Windows1252Test, ConvertsEveryRange) {
  EXPECT_EQ(Windows1252ToUtf8("plain"), "plain");
  EXPECT_EQ(Windows1252ToUtf8("Caf\xe9"), "Caf\xc3\xa9");
  EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xe2\x82\xac");      // euro sign
  EXPECT_EQ(Windows1252ToUtf8("\x9f"), "\xc5\xb8");          // Y with diaeresis
  EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xc2\x81");          // undefined: C1 control
  EXPECT_EQ(Windows1252ToUtf8("\xa0\xff"), "\xc2\xa0\xc3\xbf");
  EXPECT_EQ(Windows1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Windows1252Test, FromUtf8EveryByteBackAndRefusals) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(byte)), byte) << b;
  }
  EXPECT_EQ(Utf8ToWindows1252("Zweite Folie \xe2\x80\x93 \xc3\xa4"), "Zweite Folie \x96 \xe4");
  EXPECT_EQ(Utf8ToWindows1252("\xe2\x82\xac"), "\x80");
  EXPECT_EQ(Utf8ToWindows1252("\xe2\x86\x92"), std::nullopt);      // arrow: no byte for it
  EXPECT_EQ(Utf8ToWindows1252("\xf0\x9f\x98\x80"), std::nullopt);  // emoji
  EXPECT_EQ(Utf8ToWindows1252("Caf\xe9"), std::nullopt);              // Latin-1, not UTF-8
  EXPECT_EQ(Utf8ToWindows1252("\xc3"), std::nullopt);                 // cut short
  EXPECT_EQ(Utf8ToWindows1252("\xc0\xa0"), std::nullopt);            // overlong
  EXPECT_EQ(Utf8ToWindows1252("\xed\xa0\x80"), std::nullopt);       // surrogate
}

TEST(Windows1252Test, ClosestTextAndLength) {
  const struct {
    std::string utf8;
    std::optional<std::string> closest;
    std::optional<size_t> length;
  } cases[] = {
      // Kraków, Łódź: ó is Windows-1252's own, Ł and ź become their base letters.
      {"Krak\xc3\xb3w, \xc5\x81\xc3\xb3"
       "d\xc5\xba",
       "Krak\xf3w, L\xf3"
       "dz",
       12},
      {"\xc5\x91 \xc8\x99 \xc8\x98 \xc8\x9b \xc7\x90", "o s S t i", 9},  // ő ș Ș ț ǐ
      // Held as they are: ü, en dash, curly quotes, euro sign, line breaks.
      {"Z\xc3\xbc \xe2\x80\x93 \xe2\x80\x9cq\xe2\x80\x9d \xe2\x82\xac\r\n.",
       "Z\xfc \x96 \x93q\x94 \x80\r\n.", 13},
      // Hyphen, minus sign, narrow no-break space, prime: ASCII look-alikes.
      {"\xe2\x80\x90\xe2\x88\x92\xe2\x80\xaf\xe2\x80\xb2", "-- '", 4},
      {"Krako\xcc\x81w", "Krakow", 7},          // a combining accent goes
      {"x\xef\xbb\xbf\xe2\x80\x8by", "xy", 4},  // so do invisible characters
      {"\xd0\x9f\xd1\x80\xd0\xb8", "???", 3},   // Cyrillic
      {"\xe6\x97\xa5\xe6\x9c\xac", "??", 2},    // CJK
      {"\xf0\x9f\x98\x80!", "?!", 2},           // a 4-byte emoji
      {"\xe2\x9d\xa4\xef\xb8\x8f", "?", 2},     // emoji and its variation selector
      {"", "", 0},
      // Not UTF-8: Latin-1, cut short, overlong, a surrogate, past U+10FFFF.
      {"Caf\xe9", std::nullopt, std::nullopt},
      {"\xf0\x9f\x98", std::nullopt, std::nullopt},
      {"\xc0\xaf", std::nullopt, std::nullopt},
      {"\xed\xa0\x80", std::nullopt, std::nullopt},
      {"\xf4\x90\x80\x80", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClosestWindows1252(c.utf8), c.closest) << c.utf8;
    EXPECT_EQ(Utf8Length(c.utf8), c.length) << c.utf8;
  }
  // Every character Windows-1252 holds is its own closest text.
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(ClosestWindows1252(Windows1252ToUtf8(byte)), byte) << b;
  }
}

}  // namespace
}  // namespace quillo
