/*
 * Windows1252ToUtf8 is checked on ASCII, Latin-1 letters, the 0x80 to 0x9F block (defined bytes
 * become their own characters, undefined ones pass as C1 controls) and embedded NUL bytes.
 */
#include "support/Windows1252.h"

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

}  // namespace
}  // namespace quillo
