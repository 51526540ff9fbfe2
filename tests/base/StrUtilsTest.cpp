/*
 * Tests the string helpers: splitting into words over a set of separator characters with positions
 * counted from one, ReplaceAll, case-insensitive comparison for ASCII only, stripping a trailing
 * separator, strict boolean parsing, unquoting and two-decimal formatting that does not depend on
 * the locale.
 */
#include "base/StrUtils.h"

#include <gtest/gtest.h>

#include <clocale>

namespace quillo {
namespace {

// Separator sets for a key path and for a list split by blanks or commas.
const CharSet kBackslash = MakeCharSet("\\");
const CharSet kBlankComma = MakeCharSet(" ,");

TEST(WordsTest, KeyPathSplitsIntoItsNames) {
  // Runs of separators, and those at the ends, make no empty words, so the key path has two names
  // and a third is "".
  EXPECT_EQ(WordCount("\\Options\\\\FontOptions\\", kBackslash), 2);
  EXPECT_EQ(ExtractWord(1, "\\Options\\\\FontOptions\\", kBackslash), "Options");
  EXPECT_EQ(ExtractWord(2, "\\Options\\\\FontOptions\\", kBackslash), "FontOptions");
  EXPECT_EQ(ExtractWord(3, "\\Options\\\\FontOptions\\", kBackslash), "");
}

TEST(WordsTest, PositionsCountFromOne) {
  struct Case {
    int n;
    const char* text;
    int position;
  };
  // The position is the one-based index of the word's first character, or 0 when there is no such
  // word; in "ab ,, cd ", "cd" starts at 7.
  const Case cases[] = {
      {1, "", 0},           {1, ",,,", 0},       {1, "ab", 1},       {2, "ab", 0},
      {1, "  ab", 3},       {2, "ab  cd", 5},    {2, "ab ,, cd ", 7}, {3, "ab cd", 0},
      {2, "a,b,c", 3},      {3, "a,b,c", 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WordPosition(c.n, c.text, kBlankComma), c.position) << c.n << " in '" << c.text << "'";
}

TEST(WordsTest, CountAndExtractAgreeOnEdges) {
  EXPECT_EQ(WordCount("", kBlankComma), 0);
  EXPECT_EQ(WordCount(" , ", kBlankComma), 0);
  EXPECT_EQ(WordCount("one", kBlankComma), 1);
  EXPECT_EQ(WordCount(" one,two  three ", kBlankComma), 3);
  EXPECT_EQ(ExtractWord(3, " one,two  three ", kBlankComma), "three");
  EXPECT_EQ(ExtractWord(1, "\x80\xff,x", kBlankComma), "\x80\xff");  // high bytes are characters
}

TEST(ReplaceAllTest, ScansLeftToRightWithoutOverlapOrRescan) {
  // "aaa" with "aa" gives "a" plus "a": after a match the scan goes on past it, and the
  // replacement is not searched again. An empty pattern changes nothing.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("a&b&c", "&", "&amp;"), "a&amp;b&amp;c");
  EXPECT_EQ(ReplaceAll("Abc abc", "abc", "x"), "Abc x");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "x"), "");
}

TEST(SameTextTest, IgnoresAsciiCaseOnly) {
  EXPECT_TRUE(SameTextLower("Options", "oPTIONS"));
  EXPECT_FALSE(SameTextLower("Options", "Option"));
  EXPECT_FALSE(SameTextLower("\xc9", "\xe9"));  // Windows-1252 letters keep their case
  EXPECT_TRUE(SameTextAny("TRUE", {"yes", "true"}));
  EXPECT_FALSE(SameTextAny("no", {"yes", "true"}));
  EXPECT_FALSE(SameTextAny("no", {}));
}

TEST(StripTrailingSlashTest, KeepsRootsAndShortPaths) {
  // A trailing separator is dropped once, except on the roots "/" and a drive letter with its
  // separator; "1:\\" has no drive letter, so it becomes "1:".
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\", "C:\\"},         {"c:/", "c:/"},   {"C:\\dir\\", "C:\\dir"}, {"/tmp/", "/tmp"},
      {"/", "/"},               {"", ""},         {"ab", "ab"},             {"a//", "a/"},
      {"1:\\", "1:"},  // not a drive letter, so not a root
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(StripTrailingSlash(path), expected) << path;
}

TEST(StrToBoolTextTest, OnlyOneAndTrue) {
  for (const char* yes : {"1", "true", "True", "TRUE"}) EXPECT_TRUE(StrToBoolText(yes)) << yes;
  // Only "1" and "true" in any case are true; spaces, other spellings and other numbers give
  // false.
  for (const char* no : {"", "0", "yes", "T", "true ", "-1", "11"}) EXPECT_FALSE(StrToBoolText(no)) << no;
}

TEST(UnquoteStrTest, Cases) {
  // UnquoteStr acts only when the first character is the quote, and a doubled quote inside stands
  // for one.
  const std::pair<const char*, const char*> cases[] = {
      {"\"a\"\"b\"", "a\"b"},
      {"abc", "abc"},
      {"", ""},
      {"\"\"", ""},
      {"\"ab\"cd", "ab"},             // text after the closing quote is dropped
      {"a\"b\"", "a\"b\""},           // quote not first: unchanged
      {"\"abc", "abc"},               // no closing quote: everything after the opening one
      {"\"", ""},
      {"\"/tmp/my show.exe\"", "/tmp/my show.exe"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(UnquoteStr(text, '"'), expected) << text;
  EXPECT_EQ(UnquoteStr("'it''s'", '\''), "it's");
}

TEST(TwoDecimalsTest, RoundsToTwoDecimalsWithAPeriodInAnyLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // If that locale is missing, setlocale fails and the test runs in the saved locale.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale, where it exists
  EXPECT_EQ(TwoDecimals(4.6), "4.60");
  EXPECT_EQ(TwoDecimals(5.61), "5.61");
  EXPECT_EQ(TwoDecimals(2.0), "2.00");
  EXPECT_EQ(TwoDecimals(1.005), "1.00");  // 1.005 is stored just below
  // The saved locale is restored so later tests are unaffected.
  std::setlocale(LC_NUMERIC, saved.c_str());
  // DoubleQuoted wraps the text in double quotes.
  EXPECT_EQ(DoubleQuoted("Data.dat"), "\"Data.dat\"");
}

}  // namespace
}  // namespace quillo
