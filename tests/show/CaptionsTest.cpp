/*
 * Tests how caption text in UTF-8 becomes a Windows-1252 comment plus, when that comment loses
 * characters, a kept Unicode copy. It also covers how caption files and manifest captions are
 * loaded, and how slide records carry both texts and are read back. CaptionFromText is checked
 * against fixed pairs and refusals, and LoadCaption against files in a temporary folder.
 * PlanFromFolder and SlideRecordFor are checked against exact record bytes, and ReadSlideTexts
 * against both well-formed and damaged options text. The limit is 255 characters, counted by
 * character rather than byte, and a leading byte-order mark is dropped before counting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/Exception.h"
#include "brisa/container/TestFiles.h"
#include "show/Captions.h"
#include "show/ShowPlan.h"

namespace quillo {
namespace {

using quillo::testing::TempDir;
using quillo::testing::WriteWholeFile;

// Kraków, Łódź, an emoji and the byte-order mark, in UTF-8.
const std::string kKrakow = "Krak\xc3\xb3w";
const std::string kLodz =
    "\xc5\x81\xc3\xb3"
    "d\xc5\xba";
const std::string kEmoji = "\xf0\x9f\x98\x80";
const std::string kBom = "\xef\xbb\xbf";

// Wraps slide elements in the XML declaration, a comment line and the Options element, all with
// CRLF line ends: the exact text a slide record's options value is expected to hold.
std::string OptionsText(const std::string& elements) {
  return "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n  <Options>\r\n" +
         elements + "  </Options>\r\n";
}

TEST(CaptionsTest, TextBecomesTheCommentAndWhenNeededTheUnicodeCaption) {
  std::string l255, emoji255;
  // Each pass adds one character to both strings, so each holds exactly 255 characters: 510 bytes
  // and 1020 bytes.
  for (int i = 0; i < 255; ++i) l255 += "\xc5\x82", emoji255 += kEmoji;  // ł: two bytes, 😀: four
  // Each case gives the input, the expected comment and the expected Unicode copy. The copy is
  // empty only when the comment holds every character. Characters without a Windows-1252 form
  // become their closest letter, as Ł becomes L, or '?' when there is none.
  const struct {
    std::string text;
    std::string comment;
    std::optional<std::string> unicode;
  } cases[] = {
      {"Caf\xc3\xa9 \xe2\x80\x93 \xe2\x82\xac", "Caf\xe9 \x96 \x80", std::nullopt},
      {kBom + "Caf\xc3\xa9", "Caf\xe9", std::nullopt},  // the byte-order mark goes
      {"a\r\nb\nc", "a\r\nb\nc", std::nullopt},         // line breaks stay
      {kKrakow + ", " + kLodz,
       "Krak\xf3w, L\xf3"
       "dz",
       kKrakow + ", " + kLodz},
      {kBom + kLodz + "\n" + kEmoji,
       "L\xf3"
       "dz\n?",
       kLodz + "\n" + kEmoji},
      {"\xd0\x9f\xd1\x80\xd0\xb8", "???", "\xd0\x9f\xd1\x80\xd0\xb8"},
      {std::string(255, 'x'), std::string(255, 'x'), std::nullopt},
      {kBom + std::string(255, 'x'), std::string(255, 'x'), std::nullopt},
      {l255, std::string(255, 'l'), l255},  // 255 characters, whatever their bytes
      {emoji255, std::string(255, '?'), emoji255},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // The second argument labels the source, and refusals put it in front of their messages.
    const Caption caption = CaptionFromText(c.text, "c");
    EXPECT_EQ(caption.comment, c.comment) << c.text;
    EXPECT_EQ(caption.unicode, c.unicode) << c.text;
  }
  // Refused inputs are one character over the limit, whether that character takes one byte or two,
  // and bytes that are not UTF-8. These include UTF-16 and a sequence cut after its first byte.
  const struct {
    std::string text;
    std::string message;
  } refused[] = {
      {std::string(256, 'x'), "c: the caption is longer than 255 characters"},
      {l255 + "\xc5\x82", "c: the caption is longer than 255 characters"},
      {"Caf\xe9", "c: the caption is not UTF-8 text"},
      {"\xff\xfe"
       "a\0b\0",
       "c: the caption is not UTF-8 text"},  // UTF-16
      {kKrakow + "\xc5", "c: the caption is not UTF-8 text"},
  };
  for (const auto& r : refused) {
    // A call that returns instead of throwing is reported with the message it should have raised;
    // a thrown Exception must carry exactly that message.
    try {
      CaptionFromText(r.text, "c");
      ADD_FAILURE() << r.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
  }
}

TEST(CaptionsTest, CaptionFiles) {
  TempDir dir;
  // Both the leading byte-order mark and the final CRLF are dropped from the loaded comment.
  WriteWholeFile(dir / "a.txt", kBom + "First line\r\n");
  EXPECT_EQ(LoadCaption(dir / "a.txt").comment, "First line");
  WriteWholeFile(dir / "b.txt", "Two\n\n");
  EXPECT_EQ(LoadCaption(dir / "b.txt").comment, "Two\n");  // only the final line break goes
  // Latin-1 bytes in a file are refused, and the message is prefixed by the file's path.
  WriteWholeFile(dir / "c.txt", "Caf\xe9\n");
  // The try block sits inside EXPECT_THROW so the message can be checked before the exception is
  // rethrown for the outer assertion.
  EXPECT_THROW(
      try { LoadCaption(dir / "c.txt"); } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), dir / "c.txt" + ": the caption is not UTF-8 text");
        throw;
      },
      Exception);
}

// A folder's slide records, byte for byte: the Comment holds the closest
// Windows-1252 text, the options text the whole caption and the picture's name.
TEST(CaptionsTest, SlideRecordsOfAPolishCaptionFileWithAByteOrderMark) {
#ifdef _WIN32
  GTEST_SKIP() << "names that are not UTF-8 exist only on POSIX systems";
#endif
  TempDir dir;
  WriteWholeFile(dir / (kLodz + ".png"), "not read by the plan");
  // The caption file shares the picture's stem. Its text starts with a byte-order mark and ends
  // with CRLF, and neither survives, while the CRLF inside the text stays.
  WriteWholeFile(dir / (kLodz + ".txt"), kBom + kKrakow + ",\r\n" + kLodz + " " + kEmoji + "\r\n");
  WriteWholeFile(dir / "m.jpg", "");
  WriteWholeFile(dir / "z\xe9.jpg", "");  // a Latin-1 name: not kept
  // Three slides are expected, one per picture; the caption file is not a slide of its own.
  const ShowPlan plan = PlanFromFolder(dir / "");
  ASSERT_EQ(plan.slides.size(), 3u);
  // By name: the plan's order is not what this test is about.
  std::map<std::string, const SlidePlan*> byName;
  for (const SlidePlan& slide : plan.slides)
    byName[std::filesystem::path(slide.picture).filename().string()] = &slide;
  const SlidePlan& lodz = *byName.at(kLodz + ".png");
  const SlidePlan& plain = *byName.at("m.jpg");
  const SlidePlan& latin1 = *byName.at("z\xe9.jpg");

  using Values = std::vector<MemoryTable::Value>;
  // The caption's line break is written as the references &#13;&#10; inside the attribute. The
  // Comment keeps a raw CRLF, with Ł reduced to L and the emoji to '?'. The second argument of
  // SlideRecordFor lands in the fourth value.
  EXPECT_EQ(
      SlideRecordFor(lodz, std::nullopt),
      (Values{OptionsText("    <QuilloSlide Caption=\"Krak\xc3\xb3w,&#13;&#10;\xc5\x81\xc3\xb3"
                          "d\xc5\xba \xf0\x9f\x98\x80\" FileName=\"\xc5\x81\xc3\xb3"
                          "d\xc5\xba.png\" />\r\n"),
              std::nullopt,
              "Krak\xf3w,\r\nL\xf3"
              "dz ?",
              std::nullopt}));
  // Without a caption, the options text still records the file name and the Comment stays null.
  EXPECT_EQ(SlideRecordFor(plain, "P"),
            (Values{OptionsText("    <QuilloSlide FileName=\"m.jpg\" />\r\n"), std::nullopt,
                    std::nullopt, "P"}));
  // A name that is not UTF-8 gets no options text at all.
  EXPECT_EQ(SlideRecordFor(latin1, "P"), (Values{std::nullopt, std::nullopt, std::nullopt, "P"}));

  // Read back as the player reads it.
  const Values first = SlideRecordFor(lodz, std::nullopt);
  // The full caption, CRLF and emoji included, is rebuilt from the options text rather than from
  // the lossy Comment.
  const SlideTexts texts = ReadSlideTexts(*first[0], *first[2]);
  EXPECT_EQ(texts.caption, kKrakow + ",\r\n" + kLodz + " " + kEmoji);
  EXPECT_EQ(texts.fileName, kLodz + ".png");
}

TEST(CaptionsTest, ManifestCaptionsDropTheByteOrderMarkToo) {
  TempDir dir;
  // The JSON escapes put a byte-order mark before the caption's first letter, so the parsed text
  // starts with a mark that must be dropped.
  WriteWholeFile(dir / "show.json",
                 R"({"slides": [{"picture": "pics/a.jpg", "caption": "\ufeff\u0141\n\u00f3"}]})");
  const ShowPlan plan = PlanFromManifest(dir / "show.json");
  ASSERT_EQ(plan.slides.size(), 1u);
  // The slide's name is the last component of the picture path.
  EXPECT_EQ(plan.slides[0].name, "a.jpg");
  ASSERT_TRUE(plan.slides[0].caption);
  // Ł has no Windows-1252 form, so the Unicode copy is kept, while ó keeps its single-byte form in
  // the comment.
  EXPECT_EQ(plan.slides[0].caption->comment, "L\n\xf3");
  EXPECT_EQ(plan.slides[0].caption->unicode, "\xc5\x81\n\xc3\xb3");
}

TEST(CaptionsTest, TheUnicodeCaptionIsShownWhenItIsWellFormed) {
  // Builds options text holding one QuilloSlide element with the given attributes.
  const auto withKey = [](const std::string& attributes) {
    return OptionsText("    <QuilloSlide " + attributes + " />\r\n");
  };
  // Without options text, or without a Caption attribute, the Comment is converted from
  // Windows-1252 to UTF-8 and shown. A caption or file name holding bytes that are not UTF-8 is
  // ignored; the caption falls back to the Comment and the name to empty.
  const struct {
    std::string options;
    std::string comment;
    std::string caption;
    std::string fileName;
  } cases[] = {
      {"", "Caf\xe9", "Caf\xc3\xa9", ""},  // no options text: the Comment, as UTF-8
      {withKey("Caption=\"" + kLodz + "\" FileName=\"a.png\""), "Lodz", kLodz, "a.png"},
      {withKey("FileName=\"" + kLodz + "\""), "\x80", "\xe2\x82\xac", kLodz},
      // Damage: bytes that are not UTF-8 are not shown, nor taken as a name.
      {withKey("Caption=\"L\xf3"
               "dz\" FileName=\"\xff.jpg\""),
       "Lodz", "Lodz", ""},
      {withKey("Caption=\"&lt;#0&gt;\""), "x", "x", ""},  // the saver's empty string
  };
  for (const auto& c : cases) {
    const SlideTexts texts = ReadSlideTexts(c.options, c.comment);
    EXPECT_EQ(texts.caption, c.caption) << c.options;
    EXPECT_EQ(texts.fileName, c.fileName) << c.options;
  }
}

}  // namespace
}  // namespace quillo
