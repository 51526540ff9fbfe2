#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "SlideShowFakes.h"
#include "app/SlideShowWindow.h"
#include "base/LittleEndian.h"
#include "base/Random.h"
#include "settings/FakeAudio.h"
#include "show/ShowContent.h"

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

// A window over fakes, started on `records` as start-up does it; its slides
// are read at once when asked for (no worker thread).
struct Show {
  explicit Show(std::vector<std::vector<Value>> records)
      : table({"Data", {"Options", "Music", "Comment", "Image"}, std::move(records)}, log),
        reader(table, FakeDecode,
               [this](int number, const std::string& why) {
                 problems.push_back(std::to_string(number) + ": " + why);
               }),
        slides(reader),
        form({window, view, label, timer, &audio}) {
    log.clear();  // opening the table is start-up's business
    form.OnSlideProblem = [this](const std::string& why) { problems.push_back(why); };
    form.OnNothingShown = [this] { problems.push_back("nothing shown"); };
  }
  void Start(ISlideSource* source = nullptr) {
    form.Slides = source ? source : &slides;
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
  std::vector<std::string> problems;
  LoggingRecordSource table;
  SlideReader reader;
  InlineSlideSource slides;
  FakeWindow window{log};
  FakeImageView view{log};
  FakeLabel label{log};
  FakeTimer timer{log};
  FakeAudio audio;
  SlideShowWindow form;
  size_t taken_ = 0;
};

const CallLog kShowFontApplied = {"label bottom", "label align 2", "label font Show Font",
                                  "label size 20", "label color 255"};

CallLog Concat(std::initializer_list<CallLog> parts) {
  CallLog all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(SlideShowWindowTest, ShowOfTwoRecords) {
  SetRandSeed(7);
  const uint32_t effect = Random(29) + 1;
  SetRandSeed(7);
  Show s({Record(kShowOptions, std::nullopt, std::nullopt, OneTrack()),
          Record(std::nullopt, "Hello", "P1")});
  s.Start();
  // Record 1, then the first slide (the table moves on past each as it is read).
  EXPECT_EQ(s.Take(),
            Concat({{"window full screen", "view focus", "cursor hidden", "First", "Next", "Next"},
                    kShowFontApplied,
                    {"background 1", "interval 3000", "picture P1", "text Hello", "restart"}}));
  EXPECT_EQ(s.audio.playing, "TUNE");  // music from the first slide on
  EXPECT_TRUE(s.table.Eof());

  s.form.OnTimer();  // the tick after the last slide closes
  EXPECT_EQ(s.Take(), (CallLog{"cursor shown", "cursor shown", "window closed"}));
  EXPECT_TRUE(s.form.Closed());
  EXPECT_FALSE(s.form.NothingShown());
  EXPECT_FALSE(s.window.cursorHidden);
  EXPECT_TRUE(s.form.ShowSound->Stopped);
  EXPECT_TRUE(s.audio.playing.empty());
  EXPECT_EQ(Random(29) + 1, effect);  // no effect was drawn on the way

  s.form.OnPictureClick();  // a closed window does nothing more
  EXPECT_TRUE(s.Take().empty());
  EXPECT_TRUE(s.problems.empty());
}

TEST(SlideShowWindowTest, ShowOfOneRecordShowsItAsTheSlide) {
  Show s({Record(kShowOptions, "Only", "P0", OneTrack())});
  s.Start();
  EXPECT_EQ(s.Take(),
            Concat({{"window full screen", "view focus", "cursor hidden", "First", "Next"},
                    kShowFontApplied,  // record 1's options serve as the slide's too
                    kShowFontApplied,
                    {"background 1", "interval 3000", "picture P0", "text Only", "restart"}}));
  s.form.OnNextImage();
  EXPECT_EQ(s.Take().back(), "window closed");
}

TEST(SlideShowWindowTest, ManySlidesWithOptionsOfTheirOwnAndRandomEffects) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "one", "P1"),
          Record(kSlideMain, "two", "P2"), Record(kSlideFont, "three", "P3"),
          Record("", "four", "P4")});
  s.Start();
  EXPECT_EQ(s.Take().back(), "Next");  // the next slide is read ahead
  SetRandSeed(99);
  std::vector<uint32_t> effects;
  for (int i = 0; i < 3; ++i) effects.push_back(Random(29) + 1);
  SetRandSeed(99);

  auto transition = [&](int i) { return "transition " + std::to_string(effects[i]) + " 800"; };
  s.form.OnTimer();  // slide 2: its own main options
  EXPECT_EQ(s.Take(), Concat({{"prepare"},
                              kShowFontApplied,
                              {"background 2", "interval 7000", "picture P2", transition(0),
                               "text two", "restart", "Next"}}));
  s.form.OnPictureClick();  // slide 3: its own font over the show's; main back to the show's
  EXPECT_EQ(s.Take(), Concat({{"prepare"},
                              kShowFontApplied,
                              {"label top", "label align 0", "label font Slide Font",
                               "label size 9", "label color 0", "background 1", "interval 3000",
                               "picture P3", transition(1), "text three", "restart", "Next"}}));
  s.form.OnNextImage();  // slide 4: no options of its own; nothing after it to read
  EXPECT_EQ(s.Take(), Concat({{"prepare"},
                              kShowFontApplied,
                              {"background 1", "interval 3000", "picture P4", transition(2),
                               "text four", "restart"}}));
  s.form.OnTimer();
  EXPECT_EQ(s.Take().back(), "window closed");
}

TEST(SlideShowWindowTest, EffectsCoverOneToTwentyNine) {
  std::vector<Value> slide = Record(std::nullopt, "s", "P");
  std::vector<std::vector<Value>> records(400, slide);
  records[0] = Record(kShowOptions, std::nullopt, std::nullopt);
  Show s(records);
  s.Start();
  std::set<int> seen;
  for (int i = 0; i < 398; ++i) {
    s.Take();
    s.form.OnTimer();
    for (const auto& entry : s.Take())
      if (entry.starts_with("transition ")) seen.insert(std::stoi(entry.substr(11)));
  }
  EXPECT_EQ(seen.size(), 29u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 29);
}

TEST(SlideShowWindowTest, IntervalZeroStopsTheTicks) {
  Show s({Record(OptionsText("    <TMainOptions Use=\"False\" TimerInterval=\"0\" />\r\n"),
                 std::nullopt, std::nullopt),
          Record(std::nullopt, "a", "P1"), Record(kStopTicks, "b", "P2")});
  auto setsIntervalZero = [](const CallLog& log) {
    return std::find(log.begin(), log.end(), "interval 0") != log.end();
  };
  s.Start();
  EXPECT_TRUE(setsIntervalZero(s.Take()));  // the show-wide record applies whatever its Use
  s.form.OnTimer();                         // (a click or Space advances all the same)
  EXPECT_TRUE(setsIntervalZero(s.Take()));  // the slide's own
  EXPECT_FALSE(s.form.Closed());
}

TEST(SlideShowWindowTest, EscapeClosesAndStopsTheMusic) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt, OneTrack()),
          Record(std::nullopt, "a", "P1"), Record(std::nullopt, "b", "P2")});
  s.Start();
  ASSERT_EQ(s.audio.playing, "TUNE");
  s.Take();
  s.form.OnClosePreview();
  EXPECT_EQ(s.Take(), (CallLog{"cursor shown", "window closed"}));
  EXPECT_TRUE(s.audio.playing.empty());
  EXPECT_EQ(s.audio.calls.back(), "free 1");
  EXPECT_FALSE(s.audio.EndTrack());     // nothing comes back
  EXPECT_FALSE(s.form.NothingShown());  // closed by the user
}

// A slide whose picture cannot be decoded, whose picture is missing or whose
// options cannot be read is told once and skipped; the show goes on.
TEST(SlideShowWindowTest, SlidesThatCannotBeShownAreSkipped) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "a", "P1"),
          Record(std::nullopt, "b", "bad"), Record(std::nullopt, "c", std::nullopt),
          Record(std::nullopt, "d", "P4")});
  s.Start();
  s.Take();
  s.form.OnTimer();
  const CallLog log = s.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "picture P4"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "text d"), log.end());
  EXPECT_EQ(s.problems, (std::vector<std::string>{"2: Not a picture", "3: Not a picture"}));
  s.form.OnTimer();
  EXPECT_TRUE(s.form.Closed());
  EXPECT_FALSE(s.form.NothingShown());
}

TEST(SlideShowWindowTest, AShowWithNothingToShowEndsAndSaysSo) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "a", "bad"),
          Record(std::nullopt, "b", std::nullopt)});
  s.Start();
  EXPECT_TRUE(s.form.Closed());
  EXPECT_TRUE(s.form.NothingShown());
  EXPECT_EQ(s.problems,
            (std::vector<std::string>{"1: Not a picture", "2: Not a picture", "nothing shown"}));
  EXPECT_FALSE(s.window.cursorHidden);
}

TEST(SlideShowWindowTest, DamagedMusicAndOptionsDoNoHarm) {
  // A playlist cut short: told, and the show goes on without music.
  std::string music = OneTrack();
  music.resize(music.size() - 2);
  const std::string badMain = OptionsText(
      "    <TMainOptions Use=\"True\" BackgroundColor=\"2\" TimerInterval=\"x\" />\r\n");
  Show s({Record(kShowOptions, std::nullopt, std::nullopt, music),
          Record("<Options><FontOpt", "a", "P1"), Record(badMain, "b", "P2")});
  s.Start();
  ASSERT_EQ(s.problems.size(), 1u);
  EXPECT_EQ(s.problems[0], "the show's options and music: Stream read error");
  EXPECT_EQ(s.form.ShowSound->MusicList.Count(), 0);
  // Options cut short or with a value that does not convert: the show-wide ones govern.
  CallLog log = s.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "picture P1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "interval 3000"), log.end());
  s.form.OnTimer();
  log = s.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "picture P2"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "interval 3000"), log.end());
  s.form.OnTimer();
  EXPECT_TRUE(s.form.Closed());
}

// Slides delivered when the test says, as a worker thread delivers them.
class HeldSlides : public ISlideSource {
 public:
  explicit HeldSlides(SlideReader& reader) : reader_(reader) {}
  void Start(HeadReady head, SlideReady slide) override {
    head(reader_.ReadHead());
    slide_ = std::move(slide);
    ++asked;
  }
  void ReadNext() override { ++asked; }
  void Deliver() {
    --asked;
    slide_(reader_.ReadSlide());
  }
  int asked = 0;

 private:
  SlideReader& reader_;
  SlideReady slide_;
};

// Nothing shows before its slide is ready; an advance asked for before the
// next slide is ready shows it as soon as it is; each slide's countdown
// starts when it is on screen; one slide is read ahead at a time.
TEST(SlideShowWindowTest, SlidesShowWhenTheyAreReady) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "a", "P1"),
          Record(std::nullopt, "b", "P2"), Record(std::nullopt, "c", "P3")});
  HeldSlides held(s.reader);
  s.Start(&held);
  s.form.OnTimer();  // too early: no slide yet
  CallLog log = s.Take();
  EXPECT_EQ(std::find(log.begin(), log.end(), "restart"), log.end());
  held.Deliver();
  EXPECT_EQ(s.Take().back(), "restart");  // slide 1, its time from now
  EXPECT_EQ(held.asked, 1);               // slide 2 is asked for
  s.form.OnTimer();                       // before slide 2 is ready: slide 1 stays
  EXPECT_TRUE(s.Take().empty());
  held.Deliver();  // shown at once, with its own full time
  log = s.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "picture P2"), log.end());
  EXPECT_EQ(log.back(), "restart");
  EXPECT_EQ(held.asked, 1);
  held.Deliver();  // slide 3 is read and waits for its turn
  EXPECT_EQ(s.Take(), CallLog{"Next"});
  s.form.OnPictureClick();
  log = s.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "picture P3"), log.end());
  EXPECT_EQ(log.back(), "restart");
  held.Deliver();  // the end of the show
  s.form.OnTimer();
  EXPECT_TRUE(s.form.Closed());
}

TEST(SlideShowWindowTest, OptionsStoreReadsTheText) {
  InterfacePtr<IXmlIni> store = OpenOptionsStore(kSlideMain);
  EXPECT_TRUE(store->KeyExists("Options\\TMainOptions"));
  EXPECT_FALSE(store->UpdateFile());  // the text it was read from is gone
}

}  // namespace
}  // namespace quillo
