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

}  // namespace
}  // namespace quillo
