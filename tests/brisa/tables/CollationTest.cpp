#include <gtest/gtest.h>

#include "brisa/tables/Collation.h"

namespace quillo {
namespace {

TEST(CollationTest, TurkishUsesTheFixedRankTable) {
  TCollation c("tr_TR.UTF-8");
  EXPECT_EQ(c.LocaleId(), kTurkishLocaleId);
  EXPECT_TRUE(c.TableCollation());
  // Hand-picked entries of the table: space, 'A', 'a', 0xC0, 0xFF.
  EXPECT_EQ(c.Rank()[0x20], 1);
  EXPECT_EQ(c.Rank()['A'], 72);
  EXPECT_EQ(c.Rank()['a'], 65);
  EXPECT_EQ(c.Rank()[0xC0], 74);
  EXPECT_EQ(c.Rank()[0xFF], 173);
  // Lower case sorts before upper case; dotless i (0xFD) before I.
  EXPECT_LT(c.Compare("a", "A"), 0);
  EXPECT_LT(c.Compare("\xFD", "I"), 0);
  EXPECT_LT(c.Compare("g", "\xF0"), 0);  // g before g-breve
  EXPECT_LT(c.Compare("\xF0", "h"), 0);
}

TEST(CollationTest, CompareTextEquatesLettersWithTheirCapitals) {
  for (const char* locale : {"tr", "C", "en_US.UTF-8"}) {
    SCOPED_TRACE(locale);
    TCollation c(locale);
    EXPECT_EQ(c.CompareText("Data.DAT", "data.dat"), 0);
    EXPECT_EQ(c.CompareText("\xC4rger", "\xE4RGER"), 0);
    EXPECT_NE(c.Compare("Data", "data"), 0);
    EXPECT_LT(c.CompareText("abc", "ABD"), 0);
    EXPECT_GT(c.CompareText("abd", "ABC"), 0);
  }
  TCollation turkish("tr");
  EXPECT_EQ(turkish.CompareText("i", "\xDD"), 0);  // i and dotted capital I
  EXPECT_EQ(turkish.CompareText("\xFD", "I"), 0);  // dotless i and I
}

TEST(CollationTest, StringsEndAtTheirLengthOrAZeroByte) {
  TCollation c("C");
  EXPECT_EQ(c.Compare(std::string_view("ab\0zz", 5), "ab"), 0);
  EXPECT_LT(c.Compare("ab", "abc"), 0);
  EXPECT_GT(c.Compare("b", "abc"), 0);
  EXPECT_EQ(c.Compare("", std::string_view("\0x", 2)), 0);
}

TEST(CollationTest, PrefixFormsCompareAtMostNCharacters) {
  TCollation c("tr");
  EXPECT_EQ(c.CompareN("abcX", "abcY", 3), 0);
  EXPECT_LT(c.CompareN("abcX", "abcY", 4), 0);
  EXPECT_EQ(c.CompareTextN("ABCx", "abcy", 3), 0);
  EXPECT_LT(c.CompareN("ab", "abc", 3), 0);
  EXPECT_EQ(c.CompareN("abc", "xyz", 0), 0);
}

TEST(CollationTest, RanksComeFromTheOneCharacterOrder) {
  // Reversed byte order: no ties, so the ranks are used.
  TCollation reversed("C", [](uint8_t a, uint8_t b) { return int(b) - int(a); });
  EXPECT_TRUE(reversed.TableCollation());
  EXPECT_EQ(reversed.Rank()[255], 0);
  EXPECT_EQ(reversed.Rank()[0], 255);
  EXPECT_GT(reversed.Compare("a", "b"), 0);
}

TEST(CollationTest, TiesFallBackToTheLocaleComparison) {
  // 'a' and 'b' tie in this order, so whole strings go to the locale ("C": byte order).
  TCollation tied("C", [](uint8_t a, uint8_t b) {
    auto key = [](uint8_t c) { return c == 'b' ? int('a') : int(c); };
    return key(a) - key(b);
  });
  EXPECT_FALSE(tied.TableCollation());
  EXPECT_LT(tied.Compare("a", "b"), 0);
  EXPECT_EQ(tied.CompareText("AB", "ab"), 0);
}

TEST(CollationTest, ProcessWideCollationFollowsInit) {
  InitCollation("tr_TR");
  EXPECT_EQ(Collation().LocaleId(), kTurkishLocaleId);
  EXPECT_EQ(CompareText("i", "\xDD"), 0);
  InitCollation("C");
  EXPECT_EQ(Collation().LocaleId(), 0);
  EXPECT_LT(Compare("A", "a"), 0);
}

}  // namespace
}  // namespace quillo
