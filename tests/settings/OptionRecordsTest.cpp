/*
 * Tests the font, main and sound option records against the XML options store. Saving the defaults
 * must match a reference file, and loading a full text fills every field. A missing key clears
 * only Use (and the sound Index). A malformed boolean fails the load and removes the record's key.
 * The "<#0>" marker loads as an empty string, and the font record drives a caption label only
 * while Use is set.
 */
#include <gtest/gtest.h>

#include "OptionsTexts.h"
#include "TestData.h"
#include "base/MemoryStream.h"
#include "settings/FontOptions.h"
#include "settings/MainOptions.h"
#include "settings/SoundOptions.h"

namespace quillo {
namespace {

TEST(OptionRecordsTest, DefaultsSaveAsTheNineLineText) {
  auto stream = std::make_shared<TMemoryStream>();
  InterfacePtr<IXmlIni> store(new XmlIni(stream));
  TFontOptions font;
  TMainOptions main;
  TSoundOptions sound;
  font.Save(*store);
  main.Save(*store);
  sound.Save(*store);
  // The bytes are compared only after UpdateFile pushes the store out to the stream.
  ASSERT_TRUE(store->UpdateFile());
  EXPECT_EQ(stream->Bytes(), ReadTestData("default-options.xml"));
  // FontOptions keys on its own name while the other two use their class names, and all three sit
  // under Options.
  EXPECT_EQ(font.KeyName(), "Options\\FontOptions");
  EXPECT_EQ(main.KeyName(), "Options\\TMainOptions");
  EXPECT_EQ(sound.KeyName(), "Options\\TSoundOptions");
}

TEST(OptionRecordsTest, LoadTheShowText) {
  auto store = StoreOver(OptionsText(
      "    <FontOptions Use=\"True\" FontName=\"DejaVu Sans\" FontColor=\"16777215\" "
      "FontSize=\"28\" Position=\"alBottom\" Alignment=\"taLeftJustify\" />\r\n"
      "    <TMainOptions Use=\"True\" BackgroundColor=\"4194304\" TimerInterval=\"0\" />\r\n"
      "    <TSoundOptions Use=\"True\" Random=\"False\" RepeatMusic=\"True\" >\r\n"
      "      <MusicList>\r\n        <Item>a.mp3</Item>\r\n        <Item>b.wav</Item>\r\n"
      "      </MusicList>\r\n"
      "    </TSoundOptions>\r\n"));
  TFontOptions font;
  TMainOptions main;
  TSoundOptions sound;
  ASSERT_TRUE(font.Load(*store));
  ASSERT_TRUE(main.Load(*store));
  ASSERT_TRUE(sound.Load(*store));
  EXPECT_TRUE(font.Use);
  EXPECT_EQ(font.FontName, "DejaVu Sans");
  // Colours are stored as decimal integers, so 16777215 in the text is 0x00FFFFFF and 4194304 is
  // 0x400000.
  EXPECT_EQ(font.FontColor, 0x00FFFFFF);
  EXPECT_EQ(font.FontSize, 28);
  EXPECT_EQ(font.Position, TCommentPosition::alBottom);
  EXPECT_EQ(font.Alignment, TAlignment::taLeftJustify);
  EXPECT_TRUE(main.Use);
  EXPECT_EQ(main.BackgroundColor, 0x400000);
  EXPECT_EQ(main.TimerInterval, 0);
  EXPECT_TRUE(sound.Use);
  EXPECT_FALSE(sound.Random);
  EXPECT_TRUE(sound.RepeatMusic);
  // Each Item element becomes one line of MusicList, and Text() ends every line with CRLF.
  EXPECT_EQ(sound.MusicList.Text(), "a.mp3\r\nb.wav\r\n");
}

TEST(OptionRecordsTest, MissingKeyResetsOnlyTheUseFlag) {
  TMainOptions main;
  main.Use = true;
  main.TimerInterval = 9;
  main.BackgroundColor = 5;
  TSoundOptions sound;
  sound.Use = true;
  sound.Random = true;
  sound.Index = 3;
  // The text holds only FontOptions, so neither record's key exists. Load still succeeds and
  // leaves every field except Use and Index as it was.
  auto store = StoreOver(OptionsText("    <FontOptions Use=\"True\" />\r\n"));
  EXPECT_TRUE(main.Load(*store));
  EXPECT_TRUE(sound.Load(*store));
  EXPECT_FALSE(main.Use);
  EXPECT_EQ(main.TimerInterval, 9);
  EXPECT_EQ(main.BackgroundColor, 5);
  EXPECT_FALSE(sound.Use);
  EXPECT_TRUE(sound.Random);
  EXPECT_EQ(sound.Index, 0);
}

TEST(OptionRecordsTest, BooleanWrittenOneFailsTheLoad) {
  TSoundOptions sound;
  sound.Index = 4;
  auto store = StoreOver(
      OptionsText("    <TSoundOptions Use=\"True\" Random=\"True\" RepeatMusic=\"1\" />\r\n"
                  "    <TMainOptions Use=\"True\" />\r\n"));
  // Only True/False words convert to booleans, so RepeatMusic="1" fails after Random has already
  // been read.
  EXPECT_FALSE(sound.Load(*store));
  EXPECT_EQ(sound.LastError(), "Invalid property element: 1");
  EXPECT_TRUE(sound.Random);  // read before the failure: kept
  EXPECT_FALSE(sound.RepeatMusic);
  EXPECT_FALSE(sound.Use);  // ResetDefaults
  EXPECT_EQ(sound.Index, 0);
  // On failure the record's own key is removed, while other records' keys stay.
  EXPECT_FALSE(store->KeyExists("Options\\TSoundOptions"));
  EXPECT_TRUE(store->KeyExists("Options\\TMainOptions"));
}

TEST(OptionRecordsTest, EmptyFontNameRoundTrips) {
  TFontOptions font;
  font.FontName = "Arial";
  // The escaped "<#0>" marker loads as an empty string and overwrites the earlier "Arial".
  auto store = StoreOver(OptionsText("    <FontOptions FontName=\"&lt;#0&gt;\" />\r\n"));
  ASSERT_TRUE(font.Load(*store));
  EXPECT_EQ(font.FontName, "");
}

// Records what the font options do to the label.
class FakeLabel : public ICaptionLabel {
 public:
  // Each setter appends one token, so the log shows both which setters ran and in what order.
  std::string log;
  void SetPosition(TCommentPosition p) override {
    log += p == TCommentPosition::alTop ? "top;" : "bottom;";
  }
  void SetAlignment(TAlignment a) override {
    log += "align " + std::to_string(static_cast<int>(a)) + ";";
  }
  void SetFontName(const std::string& name) override { log += "font " + name + ";"; }
  void SetFontSize(int32_t size) override { log += "size " + std::to_string(size) + ";"; }
  void SetFontColor(TColor color) override { log += "colour " + std::to_string(color) + ";"; }
};

TEST(OptionRecordsTest, ApplyToTheLabel) {
  FakeLabel label;
  TFontOptions font;
  font.Position = TCommentPosition::alBottom;
  font.ApplyTo(label);
  EXPECT_EQ(label.log, "");  // Use false: the label is left alone

  font.Use = true;
  font.FontName = "Serif";
  font.ApplyTo(label);
  // With Use set, all five setters run in a fixed order: position, alignment, name, size, colour.
  // Size and colour come from fields this test never sets.
  EXPECT_EQ(label.log, "bottom;align 2;font Serif;size 12;colour -16777207;");
  label.log.clear();
  // Only the position and alignment tokens differ in the second log.
  font.Position = TCommentPosition::alTop;
  font.Alignment = TAlignment::taRightJustify;
  font.ApplyTo(label);
  EXPECT_EQ(label.log, "top;align 1;font Serif;size 12;colour -16777207;");
}

}  // namespace
}  // namespace quillo
