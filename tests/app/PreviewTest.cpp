#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "PreviewFakes.h"
#include "app/Preview.h"
#include "settings/FakeAudio.h"
#include "support/LittleEndian.h"
#include "support/Random.h"

namespace quillo {
namespace {

std::string OptionsText(const std::string& elements) {
  return "<?xml version=\"1.0\"?>\r\n<!-- created by Corvane XML package -->\r\n  <Options>\r\n" +
         elements + "  </Options>\r\n";
}

const std::string kShowOptions = OptionsText(
    "    <FontOptions Use=\"True\" FontName=\"Show Font\" FontColor=\"255\" FontSize=\"20\" "
    "Position=\"alBottom\" Alignment=\"taCenter\" />\r\n"
    "    <TMainOptions Use=\"False\" BackgroundColor=\"1\" TimerInterval=\"3\" />\r\n");
const std::string kSlideMain =
    OptionsText("    <TMainOptions Use=\"True\" BackgroundColor=\"2\" TimerInterval=\"7\" />\r\n");
const std::string kSlideFont = OptionsText(
    "    <FontOptions Use=\"True\" FontName=\"Slide Font\" FontColor=\"0\" FontSize=\"9\" "
    "Position=\"alTop\" Alignment=\"taLeftJustify\" />\r\n");
const std::string kStopTicks =
    OptionsText("    <TMainOptions Use=\"True\" BackgroundColor=\"0\" TimerInterval=\"0\" />\r\n");

std::string OneTrack() {
  std::string blob(2, '\0');
  AppendLE<int32_t>(blob, 1);
  blob += "t";
  AppendLE<int32_t>(blob, 4);
  return blob + "TUNE";
}

using Value = MemoryTable::Value;
std::vector<Value> Record(Value options, Value comment, Value image, Value music = std::nullopt) {
  return {options, music, comment, image};
}

// A window over fakes, started on `records` as start-up does it.
struct Show {
  explicit Show(std::vector<std::vector<Value>> records)
      : table({"Data", {"Options", "Music", "Comment", "Image"}, std::move(records)}, log),
        form({window, view, label, timer, &audio}) {
    log.clear();  // opening the table is start-up's business
  }
  void Start() {
    form.Table = &table;
    form.SetFullScreen();
    form.ShowFirstRecords();
  }
  // The log entries since the last call.
  CallLog Take() {
    CallLog taken(log.begin() + static_cast<ptrdiff_t>(taken_), log.end());
    taken_ = log.size();
    return taken;
  }

  CallLog log;
  LoggingRecordSource table;
  FakeWindow window{log};
  FakeImageView view{log};
  FakeLabel label{log};
  FakeTimer timer{log};
  FakeAudio audio;
  TPreviewForm form;
  size_t taken_ = 0;
};

const CallLog kShowFontApplied = {"label bottom", "label align 2", "label font Show Font",
                                  "label size 20", "label color 255"};

CallLog Concat(std::initializer_list<CallLog> parts) {
  CallLog all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(PreviewTest, ShowOfTwoRecords) {
  SetRandSeed(7);
  const uint32_t effect = Random(29) + 1;
  SetRandSeed(7);
  Show s({Record(kShowOptions, std::nullopt, std::nullopt, OneTrack()),
          Record(std::nullopt, "Hello", "P1")});
  s.Start();
  EXPECT_EQ(
      s.Take(),
      Concat({{"window full screen", "view focus", "cursor hidden", "First", "Next", "text Hello"},
              kShowFontApplied,
              {"background 1", "interval 3000", "picture P1", "Next"}}));
  EXPECT_EQ(s.audio.playing, "TUNE");  // music from the first slide on
  EXPECT_TRUE(s.table.Eof());

  s.form.TimerTimer();  // the tick after the last slide closes
  EXPECT_EQ(s.Take(), (CallLog{"cursor shown", "cursor shown", "window closed"}));
  EXPECT_TRUE(s.form.Closed());
  EXPECT_FALSE(s.window.cursorHidden);
  EXPECT_TRUE(s.form.ShowSound->Stopped);
  EXPECT_TRUE(s.audio.playing.empty());
  EXPECT_EQ(Random(29) + 1, effect);  // no effect was drawn on the way

  s.form.ImageViewClick();  // a closed window does nothing more
  EXPECT_TRUE(s.Take().empty());
}

TEST(PreviewTest, ShowOfOneRecordShowsItAsTheSlide) {
  Show s({Record(kShowOptions, "Only", "P0", OneTrack())});
  s.Start();
  EXPECT_EQ(
      s.Take(),
      Concat({{"window full screen", "view focus", "cursor hidden", "First", "Next", "text Only"},
              kShowFontApplied,  // record 1's options serve as the slide's too
              kShowFontApplied,
              {"background 1", "interval 3000", "picture P0", "Next"}}));
  s.form.miNextImageClick();
  EXPECT_EQ(s.Take().back(), "window closed");
}

TEST(PreviewTest, ManySlidesWithOptionsOfTheirOwnAndRandomEffects) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "one", "P1"),
          Record(kSlideMain, "two", "P2"), Record(kSlideFont, "three", "P3"),
          Record("", "four", "P4")});
  s.Start();
  EXPECT_EQ(s.Take().back(), "prefetch P2");  // the next picture is read ahead
  SetRandSeed(99);
  std::vector<uint32_t> effects;
  for (int i = 0; i < 3; ++i) effects.push_back(Random(29) + 1);
  SetRandSeed(99);

  auto transition = [&](int i) { return "transition " + std::to_string(effects[i]) + " 800"; };
  s.form.TimerTimer();  // slide 2: its own main options
  EXPECT_EQ(s.Take(), Concat({{"prepare"},
                              kShowFontApplied,
                              {"background 2", "interval 7000", "picture P2", transition(0),
                               "text two", "Next", "prefetch P3"}}));
  s.form.ImageViewClick();  // slide 3: its own font over the show's; main back to the show's
  EXPECT_EQ(s.Take(), Concat({{"prepare"},
                              kShowFontApplied,
                              {"label top", "label align 0", "label font Slide Font",
                               "label size 9", "label color 0", "background 1", "interval 3000",
                               "picture P3", transition(1), "text three", "Next", "prefetch P4"}}));
  s.form.miNextImageClick();  // slide 4: no options of its own
  EXPECT_EQ(s.Take(), Concat({{"prepare"},
                              kShowFontApplied,
                              {"background 1", "interval 3000", "picture P4", transition(2),
                               "text four", "Next"}}));
  s.form.TimerTimer();
  EXPECT_EQ(s.Take().back(), "window closed");
}

TEST(PreviewTest, EffectsCoverOneToTwentyNine) {
  std::vector<Value> slide = Record(std::nullopt, "s", "P");
  std::vector<std::vector<Value>> records(400, slide);
  records[0] = Record(kShowOptions, std::nullopt, std::nullopt);
  Show s(records);
  s.Start();
  std::set<int> seen;
  for (int i = 0; i < 398; ++i) {
    s.Take();
    s.form.TimerTimer();
    for (const auto& entry : s.Take())
      if (entry.starts_with("transition ")) seen.insert(std::stoi(entry.substr(11)));
  }
  EXPECT_EQ(seen.size(), 29u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 29);
}

TEST(PreviewTest, IntervalZeroStopsTheTicks) {
  Show s({Record(OptionsText("    <TMainOptions Use=\"False\" TimerInterval=\"0\" />\r\n"),
                 std::nullopt, std::nullopt),
          Record(std::nullopt, "a", "P1"), Record(kStopTicks, "b", "P2")});
  auto setsIntervalZero = [](const CallLog& log) {
    return std::find(log.begin(), log.end(), "interval 0") != log.end();
  };
  s.Start();
  EXPECT_TRUE(setsIntervalZero(s.Take()));  // the show-wide record applies whatever its Use
  s.form.TimerTimer();                      // (a click or Space advances all the same)
  EXPECT_TRUE(setsIntervalZero(s.Take()));  // the slide's own
  EXPECT_FALSE(s.form.Closed());
}

TEST(PreviewTest, EscapeClosesAndStopsTheMusic) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt, OneTrack()),
          Record(std::nullopt, "a", "P1"), Record(std::nullopt, "b", "P2")});
  s.Start();
  ASSERT_EQ(s.audio.playing, "TUNE");
  s.Take();
  s.form.miClosePreviewClick();
  EXPECT_EQ(s.Take(), (CallLog{"cursor shown", "window closed"}));
  EXPECT_TRUE(s.audio.playing.empty());
  EXPECT_EQ(s.audio.calls.back(), "free 1");
  EXPECT_FALSE(s.audio.EndTrack());  // nothing comes back
}

TEST(PreviewTest, FailedSlideLeavesTheTableWhereItWas) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "a", "P1"),
          Record(std::nullopt, "b", "bad"), Record("<Options><broken", "c", "P3")});
  s.Start();
  s.Take();
  EXPECT_THROW(s.form.TimerTimer(), Exception);  // picture cannot be read
  EXPECT_EQ(s.table.FieldByName("Comment").AsString(), "b");
  CallLog log = s.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Next"), 0);
  EXPECT_TRUE(s.window.cursorHidden);
  EXPECT_THROW(s.form.TimerTimer(), Exception);  // the same slide is tried again
  EXPECT_EQ(s.table.FieldByName("Comment").AsString(), "b");
}

TEST(PreviewTest, DamagedMusicAndOptionsDoNoHarm) {
  // A playlist cut short: the start of the show fails with a read error; the
  // window is still there and the next advance shows a slide.
  std::string music = OneTrack();
  music.resize(music.size() - 2);
  const std::string badMain = OptionsText(
      "    <TMainOptions Use=\"True\" BackgroundColor=\"2\" TimerInterval=\"x\" />\r\n");
  Show s({Record(kShowOptions, std::nullopt, std::nullopt, music),
          Record("<Options><FontOpt", "a", "P1"), Record(badMain, "b", "P2")});
  try {
    s.Start();
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_EQ(s.form.ShowSound->MusicList.Count(), 0);
  s.Take();
  s.form.TimerTimer();  // record 1 is still current: it is shown as a slide
  EXPECT_EQ(s.table.FieldByName("Comment").AsString(), "a");
  // Options cut short or with a value that does not convert: the show-wide ones govern.
  for (const char* picture : {"picture P1", "picture P2"}) {
    s.Take();
    s.form.TimerTimer();
    const CallLog log = s.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), picture), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "interval 3000"), log.end()) << picture;
  }
  s.form.TimerTimer();
  EXPECT_TRUE(s.form.Closed());
}

TEST(PreviewTest, OptionsStoreReadsTheCurrentRecord) {
  CallLog log;
  LoggingRecordSource table({"Data", {"Options"}, {{kSlideMain}}}, log);
  InterfacePtr<IXMLIni> store = TPreviewForm::OpenOptionsStore(table);
  EXPECT_TRUE(store->KeyExists("Options\\TMainOptions"));
  EXPECT_FALSE(store->UpdateFile());  // the text it was read from is gone
}

}  // namespace
}  // namespace quillo
