/*
 * Tests the caption text helpers and the choice of the display's dots per inch. The caption
 * helpers turn every line break into LF, break text into lines using a fit test the caller
 * supplies, and pick a black or white outline for a text colour. The DPI functions parse a forced
 * value, prefer it to the reported one and fall back to 96. MemEnv supplies the QUILLO_DPI
 * variable in place of the real environment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/os/MemEnv.h"
#include "desktop/CaptionText.h"
#include "desktop/DisplayDpi.h"

namespace quillo {
namespace {

using Lines = std::vector<std::string>;

TEST(CaptionTextTest, LineBreaksBecomeLf) {
  // "\r\r\n" is a lone CR and then a CRLF, and "\n\r" is an LF and then a lone CR, so each gives
  // two breaks.
  const std::pair<std::string, std::string> cases[] = {
      {"one\r\ntwo", "one\ntwo"}, {"one\rtwo", "one\ntwo"}, {"one\ntwo", "one\ntwo"},
      {"a\r\r\nb", "a\n\nb"},     {"a\n\rb", "a\n\nb"},     {"a\r", "a\n"},
      {"\r\n\r\n", "\n\n"},       {"no break", "no break"},
  };
  for (const auto& [text, normal] : cases) EXPECT_EQ(NormalizeLineBreaks(text), normal) << text;
}

TEST(CaptionTextTest, BreakLinesAtWordsThenCharacters) {
  struct Case {
    std::string text;
    size_t width;  // in bytes
    size_t maxLines;
    Lines lines;
  };
  // A word longer than the width gets its own lines, cut between characters. With width 0, one
  // character per line is still placed. UTF-8 "é" takes 2 bytes, so width 3 fits one. maxLines
  // drops every line after the cap.
  const Case cases[] = {
      {"short", 10, 9, {"short"}},
      {"the quick brown fox jumps", 10, 9, {"the quick", "brown fox", "jumps"}},
      {"aaaa    bbbbbbbb", 10, 9, {"aaaa", "bbbbbbbb"}},  // the blanks at a break go
      {"  indented", 20, 9, {"  indented"}},              // other blanks stay
      {"one\n\ntwo", 10, 9, {"one", "", "two"}},
      {"one\n", 10, 9, {"one", ""}},
      {"abcdefghijklmnopqrstuvwxy", 10, 9, {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"go abcdefghijklmno", 10, 9, {"go", "abcdefghij", "klmno"}},
      {"ab", 0, 9, {"a", "b"}},  // a character per line at least
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 3, 9, {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"}},  // whole characters
      {"a b c d", 1, 2, {"a", "b"}},
      {"one\ntwo\nthree", 10, 2, {"one", "two"}},
  };
  for (const Case& c : cases) {
    // BreakLines measures nothing itself; this predicate, here a byte count, decides what fits.
    const auto fits = [&c](std::string_view line) { return line.size() <= c.width; };
    EXPECT_EQ(BreakLines(c.text, fits, c.maxLines), c.lines) << c.text << " / " << c.width;
  }
}

TEST(CaptionTextTest, OutlineContrastsWithTheText) {
  const RgbColor black{0, 0, 0}, white{255, 255, 255};
  // Grey 128 gets black and grey 100 gets white, so the switch between outlines lies between those
  // two levels.
  const std::pair<RgbColor, RgbColor> cases[] = {
      {white, black},           {black, white},           {{255, 255, 0}, black},  // yellow
      {{0, 0, 128}, white},                                                        // navy
      {{0, 0, 255}, white},                                                        // blue
      {{255, 0, 0}, black},  // red: a little more contrast with black
      {{128, 128, 128}, black}, {{100, 100, 100}, white},
  };
  for (const auto& [text, outline] : cases)
    EXPECT_EQ(OutlineColorFor(text), outline)
        << int(text.r) << "," << int(text.g) << "," << int(text.b);
}

// Only a plain decimal from 48 to 960, with blanks around it allowed, is accepted. Exponents, hex,
// signs, units, inner blanks, nan and inf all give no value.
TEST(DisplayDpiTest, ParsesBelievableNumbersOnly) {
  const std::pair<std::string, std::optional<float>> cases[] = {
      {"144", 144.f}, {" 120.5\t", 120.5f}, {"48", 48.f}, {"960", 960.f}, {"47.9", {}}, {"961", {}},
      {"", {}},       {"  ", {}},           {"abc", {}},  {"96dpi", {}},  {"1e2", {}},  {"-96", {}},
      {"nan", {}},    {"inf", {}},          {"0x60", {}}, {"9 6", {}},
  };
  for (const auto& [text, dpi] : cases)
    EXPECT_EQ(ParseDotsPerInch(text), dpi) << '"' << text << '"';
}

// A forced value that parses wins. Otherwise a reported value inside the range is used, and
// anything else gives 96. A forced "30" is out of range, and with no report it falls to 96.
TEST(DisplayDpiTest, ForcedThenReportedThenDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::optional<std::string> forced;
    std::optional<float> reported;
    float dpi;
  };
  const Case cases[] = {
      {"144", 200.f, 144},        {"junk", 200.f, 200},
      {std::nullopt, 200.f, 200}, {"30", std::nullopt, 96},
      {std::nullopt, 0.f, 96},    {std::nullopt, 5000.f, 96},
      {std::nullopt, nan, 96},    {std::nullopt, std::nullopt, 96},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDotsPerInch(c.forced, c.reported), c.dpi)
        << c.forced.value_or("(unset)") << " / " << c.reported.value_or(-1);

  // SaneDotsPerInch clamps 10 up to 48 and 5000 or infinity down to 960, whereas ChooseDotsPerInch
  // above drops an out-of-range report. NaN gives 96.
  const std::pair<float, float> sane[] = {
      {120, 120}, {10, 48}, {5000, 960}, {std::numeric_limits<float>::infinity(), 960}, {nan, 96}};
  for (const auto& [dpi, result] : sane) EXPECT_EQ(SaneDotsPerInch(dpi), result) << dpi;
}

TEST(DisplayDpiTest, TheVariableForcesTheDisplaysValue) {
  MemEnv env;
  // The display's own value differs between machines, so only its range is checked.
  const float reported = DisplayDotsPerInch(0, env);  // whatever the display says, or 96
  EXPECT_GE(reported, kMinDotsPerInch);
  EXPECT_LE(reported, kMaxDotsPerInch);
  env.SetVariable("QUILLO_DPI", "144");
  EXPECT_EQ(DisplayDotsPerInch(0, env), 144);
  // An unbelievable forced value falls back to the display's value, not to 96.
  env.SetVariable("QUILLO_DPI", "5000");  // not believable: ignored
  EXPECT_EQ(DisplayDotsPerInch(0, env), reported);
}

}  // namespace
}  // namespace quillo
