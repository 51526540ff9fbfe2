/*
 * Tests the codecs that turn bytes into text and back, selected by a format number through
 * BinaryToText and TextToBinary. Each format is checked against hand-worked texts, and each round
 * trip is checked for every byte value. The tests cover UU line lengths, the default and unknown
 * numbers, empty input, explicit lengths, skipped characters in input, error messages, the lookup
 * of formats by number, and the replacement of a registered format.
 */
#include <gtest/gtest.h>

#include "codecs/CodecErrors.h"
#include "codecs/StringFormats.h"

namespace quillo {
namespace {

// One known pair: bytes encodes to text under format, and text decodes back to exactly bytes.
struct FormatCase {
  int format;
  std::string bytes;
  std::string text;
};

// Worked out by hand from the alphabets: "Cat" = 0x43 0x61 0x74 is the 6-bit
// values 16, 54, 5, 52; a UU or XX line starts with the character for its length.
TEST(StringFormatsTest, KnownTexts) {
  // For UU "Cat" the length 3 gives '#' (3 + 32), then 16, 54, 5, 52 plus 32 give "0V%T". XX uses
  // the same values as indexes: 3 gives '1', 16 gives 'E'. In "!0P``" the zero bits that pad the
  // lone byte show as '`'.
  const FormatCase cases[] = {
      {1, std::string("a\0b", 3), std::string("a\0b", 3)},
      {16, "\x01\xAB\xFF", "01ABFF"},
      {1016, "\x01\xAB\xFF", "01abff"},
      {4196, "Man", "TWFu"},
      {4196, "Ma", "TWE="},
      {4196, "M", "TQ=="},
      {4196, "\x26\x39\xF4\xCB", "Jjn0yw=="},
      {21845, "Cat", "#0V%T"},
      {21845, "C", "!0P``"},
      {22616, "Cat", "1Eq3o"},
  };
  // Each case is checked in both directions, so a codec that only decodes loosely still fails on
  // an exact encode.
  for (const FormatCase& c : cases) {
    EXPECT_EQ(BinaryToText(c.bytes, c.format), c.text) << "format " << c.format;
    EXPECT_EQ(TextToBinary(c.text, c.format), c.bytes) << "format " << c.format;
  }
}

TEST(StringFormatsTest, EveryFormatRoundTripsAllByteValues) {
  std::string all;
  // The bytes run downward from 255, so even the shortest prefixes include high bytes.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(255 - i));
  for (int format : {1, 16, 1016, 4196, 21845, 22616}) {
    // 44, 45 and 46 bytes sit around the UU 45-byte line limit, and 90 and 91 sit around two full
    // lines.
    for (size_t length : {1, 2, 3, 44, 45, 46, 90, 91, 256}) {
      const std::string bytes = all.substr(0, length);
      EXPECT_EQ(TextToBinary(BinaryToText(bytes, format), format), bytes)
          << "format " << format << " length " << length;
    }
  }
}

TEST(StringFormatsTest, UULinesHoldAtMost45Bytes) {
  // 46 bytes need two UU lines, and the expected size of 66 leaves no room for any line break
  // between them.
  const std::string text = BinaryToText(std::string(46, 'x'), 21845);
  // A full line: "M" (45) and 60 characters; then "!" (1) and 4 characters.
  ASSERT_EQ(text.size(), 61u + 5u);
  // 'M' is 45 + 32, the length character of a full line.
  EXPECT_EQ(text[0], 'M');
  EXPECT_EQ(text[61], '!');
}

TEST(StringFormatsTest, FormatSelectionAndEmptyInput) {
  // -1 selects the default format, which the registry test shows is 4196.
  EXPECT_EQ(BinaryToText("abcd", -1), BinaryToText("abcd", 4196));
  EXPECT_EQ(BinaryToText("abcd", -1), "YWJjZA==");
  EXPECT_EQ(TextToBinary("YWJjZA==", -1), "abcd");
  // Format 0 gives empty text rather than an error.
  EXPECT_EQ(BinaryToText("abcd", 0), "");
  EXPECT_EQ(BinaryToText("", 16), "");
  // An empty input returns before the format number is checked, so 77 does not throw here, unlike
  // 7 below.
  EXPECT_EQ(TextToBinary("", 77), "");                // empty input wins over an unknown number
  // With -1 the C-string overload measures the literal up to its NUL, so only "ab" is encoded.
  EXPECT_EQ(BinaryToText("ab\0cd", -1, 16), "6162");  // length -1 stops at the NUL
  EXPECT_EQ(BinaryToText("ab\0cd", 4, 16), "61620063");
  // A length of 2 reads only "61", which decodes to a single byte.
  EXPECT_EQ(TextToBinary("6162", 2, 16), "a");
}

// Decoding passes over line breaks and blanks, even inside MIME64 padding.
TEST(StringFormatsTest, ReadingSkipsForeignCharacters) {
  EXPECT_EQ(TextToBinary("YWJj\r\nZA = =", 4196), "abcd");
  EXPECT_EQ(TextToBinary(" 61 62\r\n63 ", 16), "abc");
  EXPECT_EQ(TextToBinary("#0V%T\r\n", 21845), "Cat");
  // A prefix marker starts the output afresh.
  EXPECT_EQ(TextToBinary("FF$1a2B", 16), "\x1A\x2B");
  // In "FF$1a2B" the '$' discards the "FF" read before it, and "0x" does the same for lowercase
  // hex.
  EXPECT_EQ(TextToBinary("0x1a2b", 1016), "\x1A\x2B");
}

// Each message is compared word for word, so any change to the wording breaks these cases. "N0V%T"
// fails because 'N' claims 46 bytes, more than a UU line holds.
TEST(StringFormatsTest, Errors) {
  const struct {
    std::string text;
    int format;
    std::string message;
  } cases[] = {
      {"abc", 7, "String Format \"7\" not exists."},
      {"ABC", 16, "Input is not an valid HEX Format."},
      {"ABCDE", 4196, "Input is not an valid MIME64 Format."},
      {"#0V", 21845, "Input is not an valid UU Format."},
      {"N0V%T", 21845, "Input is not an valid UU Format."},  // 46 bytes on one line
      {"1Eq", 22616, "Input is not an valid XX Format."},
  };
  for (const auto& c : cases) {
    try {
      TextToBinary(c.text, c.format);
      ADD_FAILURE() << "no error for \"" << c.text << "\" in format " << c.format;
    } catch (const EStringFormat& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // An unknown format number also throws when encoding, not only when decoding.
  EXPECT_THROW(BinaryToText("abc", 7), EStringFormat);
}

TEST(StringFormatsTest, Registry) {
  const struct {
    int number;
    const char* name;
    const char* shortName;
  } registered[] = {{1, "copy Input to Output", "StringFormat"},
                    {16, "Hexadecimal", "HEX"},
                    {1016, "Hexadecimal lowercase", "HEXL"},
                    {4196, "MIME Base 64", "MIME64"},
                    {21845, "UU Coding", "UU"},
                    {22616, "XX Coding", "XX"}};
  for (const auto& r : registered) {
    const TStringFormat* format = FormatByNumber(r.number);
    ASSERT_NE(format, nullptr) << r.number;
    EXPECT_EQ(format->FormatNumber(), r.number);
    EXPECT_EQ(format->FormatName(), r.name);
    EXPECT_EQ(format->ShortName(), r.shortName);
  }
  EXPECT_EQ(FormatByNumber(2), nullptr);
  EXPECT_EQ(DefaultFormat(), 4196);
  // The UU alphabet begins with '`' for the value 0 and ends with '_' for 63.
  EXPECT_EQ(FormatByNumber(21845)->FormatAlphabet().front(), '`');
  EXPECT_EQ(FormatByNumber(21845)->FormatAlphabet().back(), '_');
  // IsValidText judges text without decoding it; "1Eq" is cut short of the 5 characters its length
  // of 3 needs.
  EXPECT_TRUE(FormatByNumber(22616)->IsValidText("1Eq3o"));
  EXPECT_FALSE(FormatByNumber(22616)->IsValidText("1Eq"));
}

// A format registered under a taken number replaces the earlier one.
TEST(StringFormatsTest, RegisteringATakenNumberReplacesTheFormat) {
  // Only ToText is overridden, so decoding still behaves like plain hex.
  struct ShoutingHex : TStringFormat_HEX {
    std::string ToText(std::string_view bytes) const override {
      return "!" + TStringFormat_HEX::ToText(bytes);
    }
  };
  // The object is static so that it outlives its time in the registry.
  static const ShoutingHex shouting;
  const TStringFormat* original = FormatByNumber(16);
  RegisterStringFormat(shouting);
  EXPECT_EQ(BinaryToText("\x01", 16), "!01");
  // Putting the original back keeps format 16 plain for the other tests, so this must run before
  // the test ends.
  RegisterStringFormat(*original);
  EXPECT_EQ(BinaryToText("\x01", 16), "01");
}

}  // namespace
}  // namespace quillo
