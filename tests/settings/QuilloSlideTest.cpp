#include <gtest/gtest.h>

#include "OptionsTexts.h"
#include "base/MemoryStream.h"
#include "settings/FontOptions.h"
#include "settings/MainOptions.h"
#include "settings/QuilloSlide.h"
#include "settings/SoundOptions.h"

namespace quillo {
namespace {

const std::string kFont =
    "    <FontOptions Use=\"True\" FontName=\"DejaVu Sans\" FontColor=\"16777215\" "
    "FontSize=\"28\" Position=\"alBottom\" Alignment=\"taLeftJustify\" />\r\n";
const std::string kMain =
    "    <TMainOptions Use=\"True\" BackgroundColor=\"4194304\" TimerInterval=\"0\" />\r\n";
const std::string kSound =
    "    <TSoundOptions Use=\"True\" Random=\"True\" RepeatMusic=\"True\" >\r\n"
    "      <MusicList>\r\n        <Item>a.mp3</Item>\r\n      </MusicList>\r\n"
    "    </TSoundOptions>\r\n";
// Kraków "&<, a line break, x; Łódź.png
const std::string kQuilloSlide =
    "    <QuilloSlide Caption=\"Krak\xc3\xb3w &quot;&amp;&lt;&#13;&#10;x\" "
    "FileName=\"\xc5\x81\xc3\xb3"
    "d\xc5\xba.png\" />\r\n";

// Every value of the three records after loading text into records that
// held other values, with Load's results: equal strings, equal loads.
std::string LoadedRecords(const std::string& text) {
  TFontOptions font;
  TMainOptions main;
  TSoundOptions sound;
  font.FontSize = 5;
  main.TimerInterval = 6;
  sound.RepeatMusic = true;
  sound.MusicList.Add("old.wav");
  std::string all;
  auto store = StoreOver(text);
  for (TPropertySaver* record : std::initializer_list<TPropertySaver*>{&font, &main, &sound}) {
    all += record->Load(*store) ? "loaded;" : "failed " + record->LastError() + ";";
    for (const PropertyInfo& info : record->Properties())
      if (info.kind != PropertyKind::StringList) all += PropertyText(info, *record) + ";";
  }
  return all + sound.MusicList.Text();
}

TEST(QuilloSlideTest, TheOtherRecordsLoadAsWithoutTheKey) {
  const std::string without = LoadedRecords(OptionsText(kFont + kMain + kSound));
  ASSERT_NE(without, LoadedRecords(OptionsText("")));  // the records were read
  for (const std::string& with :
       {kQuilloSlide + kFont + kMain + kSound, kFont + kQuilloSlide + kMain + kSound,
        kFont + kMain + kSound + kQuilloSlide})
    EXPECT_EQ(LoadedRecords(OptionsText(with)), without) << with;
  // A text holding only the key: each record's key is missing, as in an empty text.
  EXPECT_EQ(LoadedRecords(OptionsText(kQuilloSlide)), LoadedRecords(OptionsText("")));
  EXPECT_EQ(LoadedRecords(OptionsText(kQuilloSlide)), LoadedRecords(""));
}

TEST(QuilloSlideTest, SavesItsValuesAndLoadsThemBack) {
  auto stream = std::make_shared<TMemoryStream>();
  InterfacePtr<IXmlIni> store(new XmlIni(stream));
  TQuilloSlide slide;
  slide.Caption = "Krak\xc3\xb3w \"&<\r\nx";
  slide.FileName =
      "\xc5\x81\xc3\xb3"
      "d\xc5\xba.png";
  slide.Save(*store);
  ASSERT_TRUE(store->UpdateFile());
  EXPECT_EQ(stream->Bytes(), OptionsText(kQuilloSlide));

  TQuilloSlide loaded;
  ASSERT_TRUE(loaded.Load(*StoreOver(stream->Bytes())));
  EXPECT_EQ(loaded.Caption, slide.Caption);
  EXPECT_EQ(loaded.FileName, slide.FileName);
  // Reused for a slide without the key, it holds nothing of the one before.
  ASSERT_TRUE(loaded.Load(*StoreOver(OptionsText(kMain))));
  EXPECT_EQ(loaded.Caption, "");
  EXPECT_EQ(loaded.FileName, "");

  // An empty value is left out, not written "<#0>".
  auto named = std::make_shared<TMemoryStream>();
  InterfacePtr<IXmlIni> namedStore(new XmlIni(named));
  TQuilloSlide onlyName;
  onlyName.FileName = "a.jpg";
  onlyName.Save(*namedStore);
  ASSERT_TRUE(namedStore->UpdateFile());
  EXPECT_EQ(named->Bytes(), OptionsText("    <QuilloSlide FileName=\"a.jpg\" />\r\n"));
}

}  // namespace
}  // namespace quillo
