#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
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

// The label gets UTF-8: the slide's Unicode caption when its options carry
// one (its own options read beside it), else its Comment converted.
TEST(SlideShowWindowTest, CaptionsReachTheLabelAsUtf8) {
  const std::string lodz =
      "\xc5\x81\xc3\xb3"
      "d\xc5\xba\n\xd0\x9f \xf0\x9f\x98\x80";
  const std::string withCaption = OptionsText(
      "    <TMainOptions Use=\"True\" BackgroundColor=\"2\" TimerInterval=\"7\" />\r\n"
      "    <QuilloSlide Caption=\"\xc5\x81\xc3\xb3"
      "d\xc5\xba&#10;\xd0\x9f \xf0\x9f\x98\x80\" "
      "FileName=\"a.jpg\" />\r\n");
  Show s({Record(kShowOptions, std::nullopt, std::nullopt),
          Record(withCaption,
                 "L\xf3"
                 "dz\n? ?",
                 "P1"),
          Record(std::nullopt, "Caf\xe9", "P2"),
          Record(OptionsText("    <QuilloSlide FileName=\"c.jpg\" />\r\n"), "\x80", "P3")});
  s.Start();
  s.form.OnTimer();
  s.form.OnTimer();
  CallLog texts, intervals;
  for (const std::string& entry : s.Take()) {
    if (entry.starts_with("text ")) texts.push_back(entry);
    if (entry.starts_with("interval ")) intervals.push_back(entry);
  }
  EXPECT_EQ(texts, (CallLog{"text " + lodz, "text Caf\xc3\xa9", "text \xe2\x82\xac"}));
  EXPECT_EQ(intervals, (CallLog{"interval 7000", "interval 3000", "interval 3000"}));
  EXPECT_TRUE(s.problems.empty());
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
  void Start(Handlers handlers, bool) override {
    handlers_ = std::move(handlers);
    handlers_.head(reader_.ReadHead());
    asked.push_back(1);
  }
  void Read(int number) override { asked.push_back(number); }
  void Count() override { ++counts; }
  void DeliverCount() {
    --counts;
    handlers_.count(reader_.CountSlides());
  }
  void Deliver() {
    const int number = asked.front();
    asked.pop_front();
    handlers_.slide(reader_.ReadSlide(number));
  }
  std::deque<int> asked;
  int counts = 0;

 private:
  SlideReader& reader_;
  Handlers handlers_;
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
  EXPECT_EQ(held.asked, std::deque<int>{2});  // slide 2 is asked for
  s.form.OnTimer();                       // before slide 2 is ready: slide 1 stays
  EXPECT_TRUE(s.Take().empty());
  held.Deliver();  // shown at once, with its own full time
  log = s.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "picture P2"), log.end());
  EXPECT_EQ(log.back(), "restart");
  EXPECT_EQ(held.asked, std::deque<int>{3});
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

// The picture on screen: the last one the log shows.
std::string OnScreen(const CallLog& log) {
  for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
    if (entry->starts_with("picture ")) return entry->substr(8);
  return "";
}

bool Logged(const CallLog& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

enum class Move { Next, Previous, First, Last };

void Apply(SlideShowWindow& form, Move move) {
  switch (move) {
    case Move::Next:
      form.NextSlide();
      break;
    case Move::Previous:
      form.PreviousSlide();
      break;
    case Move::First:
      form.FirstSlide();
      break;
    case Move::Last:
      form.LastSlide();
      break;
  }
}

std::vector<std::vector<Value>> FourSlides() {
  return {Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "one", "P1"),
          Record(kSlideMain, "two", "P2"), Record(std::nullopt, "three", "P3"),
          Record(std::nullopt, "four", "P4")};
}

// The picture on screen after each move; "closed" once the show has ended.
TEST(SlideShowWindowTest, MovingBackAndForth) {
  using M = Move;
  const struct {
    const char* what;
    bool loop;
    std::vector<std::pair<Move, std::string>> steps;
  } cases[] = {
      {"back on the first stays",
       false,
       {{M::Previous, "P1"},
        {M::Next, "P2"},
        {M::Next, "P3"},
        {M::Previous, "P2"},
        {M::Previous, "P1"},
        {M::Previous, "P1"}}},
      {"first and last",
       false,
       {{M::Last, "P4"},
        {M::Previous, "P3"},
        {M::First, "P1"},
        {M::Last, "P4"},
        {M::Next, "closed"}}},
      {"looping",
       true,
       {{M::Previous, "P4"}, {M::Next, "P1"}, {M::Last, "P4"}, {M::Next, "P1"}, {M::Next, "P2"}}},
  };
  for (const auto& c : cases) {
    Show s(FourSlides());
    s.form.Play.loop = c.loop;
    s.Start();
    ASSERT_EQ(OnScreen(s.Take()), "P1") << c.what;
    std::string onScreen = "P1";
    for (const auto& [move, expected] : c.steps) {
      Apply(s.form, move);
      const CallLog log = s.Take();
      if (!OnScreen(log).empty()) onScreen = OnScreen(log);
      EXPECT_EQ(s.form.Closed() ? "closed" : onScreen, expected) << c.what;
    }
    EXPECT_TRUE(s.problems.empty()) << c.what;
  }
}

TEST(SlideShowWindowTest, ASlideReturnedToHasItsOwnOptionsAndCaptionAgain) {
  Show s(FourSlides());
  s.Start();
  s.form.NextSlide();
  s.form.NextSlide();
  s.Take();
  s.form.PreviousSlide();  // slide 2 again, from memory: no walk of the table
  CallLog log = s.Take();
  EXPECT_EQ(OnScreen(log), "P2");
  EXPECT_TRUE(Logged(log, "interval 7000"));
  EXPECT_TRUE(Logged(log, "text two"));
  EXPECT_FALSE(Logged(log, "First"));
  s.form.PreviousSlide();  // slide 1 was let go of: read again from the first record
  log = s.Take();
  EXPECT_EQ(OnScreen(log), "P1");
  EXPECT_TRUE(Logged(log, "First"));
  EXPECT_TRUE(Logged(log, "interval 3000"));
  EXPECT_TRUE(Logged(log, "text one"));
}

// A slide that cannot be shown is passed over either way, and told once.
TEST(SlideShowWindowTest, UnreadableSlidesArePassedOverBothWays) {
  Show s({Record(kShowOptions, std::nullopt, std::nullopt), Record(std::nullopt, "a", "P1"),
          Record(std::nullopt, "b", "bad"), Record(std::nullopt, "c", "P3")});
  s.form.Play.loop = true;
  s.Start();
  for (const auto& [move, expected] :
       std::vector<std::pair<Move, std::string>>{{Move::Next, "P3"},
                                                 {Move::Previous, "P1"},
                                                 {Move::Previous, "P3"},
                                                 {Move::Next, "P1"},
                                                 {Move::Next, "P3"}}) {
    Apply(s.form, move);
    EXPECT_EQ(OnScreen(s.Take()), expected);
  }
  EXPECT_EQ(s.problems, std::vector<std::string>{"2: Not a picture"});
}

TEST(SlideShowWindowTest, PauseHoldsTheSlideAndTheMenuStopsTheCountdown) {
  Show s(FourSlides());
  s.Start();
  s.Take();
  s.form.TogglePause();
  EXPECT_TRUE(s.form.Paused());
  EXPECT_EQ(s.Take(), CallLog{"interval 0"});
  s.form.OnPictureClick();  // moves on, and stays paused
  CallLog log = s.Take();
  EXPECT_EQ(OnScreen(log), "P2");
  EXPECT_TRUE(Logged(log, "interval 0"));
  EXPECT_FALSE(Logged(log, "interval 7000"));
  s.form.TogglePause();  // the slide's own time, from now
  EXPECT_EQ(s.Take(), CallLog{"interval 7000"});
  s.form.SetMenuOpen(true);
  EXPECT_EQ(s.Take(), CallLog{"interval 0"});
  s.form.SetMenuOpen(false);
  EXPECT_EQ(s.Take(), CallLog{"interval 7000"});
  EXPECT_FALSE(s.form.Paused());
}

TEST(SlideShowWindowTest, ShuffledSlidesPlayEachOnceARound) {
  std::vector<std::vector<Value>> records{Record(kShowOptions, std::nullopt, std::nullopt)};
  for (int i = 1; i <= 8; ++i)
    records.push_back(Record(std::nullopt, std::to_string(i), "P" + std::to_string(i)));
  SetRandSeed(3);
  Show s(records);
  s.form.Play.shuffle = true;
  s.Start();
  EXPECT_EQ(s.form.Counter(), "1 / 8");  // counted before the first slide
  std::vector<std::string> seen{OnScreen(s.Take())};
  for (int i = 1; i < 8; ++i) {
    s.form.NextSlide();
    seen.push_back(OnScreen(s.Take()));
  }
  std::vector<std::string> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}));
  EXPECT_NE(seen, sorted);
  s.form.NextSlide();
  EXPECT_TRUE(s.form.Closed());
}

TEST(SlideShowWindowTest, TransitionsRandomFadeOrNone) {
  const struct {
    Transitions transitions;
    std::vector<std::string> wanted;  // between the slides, besides the font and the options
  } cases[] = {{Transitions::Fade, {"prepare", "transition 1 800"}}, {Transitions::None, {}}};
  for (const auto& c : cases) {
    Show s(FourSlides());
    s.form.Play.transitions = c.transitions;
    s.Start();
    s.Take();
    s.form.NextSlide();
    CallLog effects;
    for (const std::string& entry : s.Take())
      if (entry == "prepare" || entry.starts_with("transition ")) effects.push_back(entry);
    EXPECT_EQ(effects, c.wanted);
  }
}

TEST(SlideShowWindowTest, MusicThatCannotPlayIsTold) {
  std::string music(2, '\0');
  AppendLE<int32_t>(music, 1);
  music += "t";
  AppendLE<int32_t>(music, 6);
  music += "bad mp";  // the fake audio library cannot decode it
  for (const bool playable : {true, false}) {
    Show s({Record(kShowOptions, std::nullopt, std::nullopt, playable ? OneTrack() : music),
            Record(std::nullopt, "a", "P1"), Record(std::nullopt, "b", "P2")});
    int told = 0;
    s.form.OnMusicSilent = [&told] { ++told; };
    s.Start();
    s.form.NextSlide();
    EXPECT_EQ(told, playable ? 0 : 1);
  }
}

// Moves that wait for the count all happen when it comes.
TEST(SlideShowWindowTest, MovesThatWaitForTheCountAllHappen) {
  Show s(FourSlides());
  HeldSlides held(s.reader);
  s.Start(&held);
  held.Deliver();  // slide 1
  ASSERT_EQ(held.asked, std::deque<int>{2});
  s.form.LastSlide();
  s.form.CountSlides();
  EXPECT_EQ(held.counts, 1);  // asked once
  held.DeliverCount();
  EXPECT_EQ(s.form.Counter(), "1 / 4");
  EXPECT_EQ(held.asked, (std::deque<int>{2, 4}));  // End's move is under way
}

TEST(SlideShowWindowTest, TheCounterCountsWhenAsked) {
  Show s(FourSlides());
  s.Start();
  s.form.NextSlide();
  EXPECT_EQ(s.form.Counter(), "2 / ?");
  s.form.CountSlides();
  EXPECT_EQ(s.form.Counter(), "2 / 4");
  s.form.NextSlide();  // after counting, the table is walked back to the slide wanted
  EXPECT_EQ(OnScreen(s.Take()), "P3");
}

TEST(SlideShowWindowTest, OptionsStoreReadsTheText) {
  InterfacePtr<IXmlIni> store = OpenOptionsStore(kSlideMain);
  EXPECT_TRUE(store->KeyExists("Options\\TMainOptions"));
  EXPECT_FALSE(store->UpdateFile());  // the text it was read from is gone
}

}  // namespace
}  // namespace quillo
