/*
 * Runs the show as a chain of asynchronous reads. ShowFirstRecords starts the source, and its
 * callbacks HeadReady, SlideReady and CountReady fill ready_, unreadable_ and count_. Every move
 * goes through GoTo, which picks the next place not known to be unreadable and hands it to Arrive.
 * Arrive either shows the slide or asks for it and leaves target_ set, so SlideReady resumes the
 * move when that slide comes in. Work that needs the slide count waits in WhenCounted until
 * CountReady runs it, and every callback does nothing once closed_ is set.
 */
#include "app/SlideShowWindow.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/MemoryStream.h"
#include "base/Random.h"
#include "base/StrUtils.h"
#include "settings/XmlIni.h"
#include "show/ShowContent.h"
#include "show/Trace.h"

namespace quillo {

SlideShowWindow::SlideShowWindow(SlideShowParts parts) : parts_(parts) {
  Prepare();
}

SlideShowWindow::~SlideShowWindow() {
  Release();
}

void SlideShowWindow::Prepare() {
  ShowFont = std::make_unique<TFontOptions>();
  SlideFont = std::make_unique<TFontOptions>();
  ShowMain = std::make_unique<TMainOptions>();
  SlideMain = std::make_unique<TMainOptions>();
  ShowSound = std::make_unique<TSoundOptions>();
  SlideSound = std::make_unique<TSoundOptions>();
  // Both sound options share the audio library from parts_; a null library leaves them silent.
  ShowSound->Audio = parts_.audio;
  SlideSound->Audio = parts_.audio;
}

void SlideShowWindow::Release() {
  ShowFont.reset();
  SlideFont.reset();
  ShowMain.reset();
  SlideMain.reset();
  ShowSound.reset();
  SlideSound.reset();
}

void SlideShowWindow::StopShow() {
  ShowSound->Stop();
  SlideSound->Stop();
  parts_.window.SetCursorHidden(false);
}

void SlideShowWindow::Close() {
  // Close runs once, and later calls do nothing.
  if (closed_) return;
  Trace("closing");
  closed_ = true;
  StopShow();
  parts_.window.Close();
}

void SlideShowWindow::SetFullScreen() {
  parts_.window.ShowFullScreen();
  parts_.ImageView.SetFocus();
  parts_.window.SetCursorHidden(true);
}

void SlideShowWindow::ShowFirstRecords() {
  // The source starts with slide 1, or shuffling, with counting the slides.
  if (Play.shuffle) {
    // Shuffling needs the count before any slide can be picked, because CountReady builds the
    // order and calls GoTo(0, 1). Setting countAsked_ keeps WhenCounted from asking the source a
    // second time.
    countAsked_ = true;
  } else {
    // Slide 1 is marked as asked because the source reads it unasked, and target_ 0 lets
    // SlideReady show it when it arrives.
    asked_.insert(1);
    target_ = 0;
  }
  Slides->Start({[this](ShowHead head) { HeadReady(std::move(head)); },
                 [this](SlideRead read) { SlideReady(std::move(read)); },
                 [this](int count) { CountReady(count); }},
                Play.shuffle);
}

// What cannot be read of the show's own options and music is told, and the
// show goes on without it.
void SlideShowWindow::HeadReady(ShowHead head) {
  if (closed_) return;
  try {
    InterfacePtr<IXmlIni> store = OpenOptionsStore(head.options);
    ShowFont->Load(*store);
    ShowMain->Load(*store);
    ShowSound->Load(*store);
    TMemoryStream music;
    music.WriteBuffer(head.music.data(), static_cast<int64_t>(head.music.size()));
    music.SetPosition(0);
    ShowSound->LoadMusic(music);
  } catch (const std::exception& e) {
    if (OnSlideProblem) OnSlideProblem(std::string("the show's options and music: ") + e.what());
  }
}

void SlideShowWindow::SlideReady(SlideRead read) {
  // Erased before the closed_ check, so asked_ never keeps a number whose read has finished, and a
  // later Ask can request it again.
  asked_.erase(read.number);
  if (closed_) return;
  switch (read.outcome) {
    case SlideRead::Outcome::Read:
      // A slide read twice replaces the earlier copy.
      ready_.insert_or_assign(read.number, std::move(*read.slide));
      break;
    case SlideRead::Outcome::Unreadable:
      unreadable_.insert(read.number);
      break;
    case SlideRead::Outcome::PastEnd:
      // Asked in order, so the slide before it was the last.
      if (!count_) CountReady(read.number - 1);
      break;
  }
  // Only the read for the awaited place moves the show. An unreadable slide is passed in the
  // approach direction: target 4 with step -1 tries place 3. Otherwise GoTo retries the same
  // place, now found in ready_. A PastEnd read sets count_ to the target's place, so GoTo ends or
  // loops the show.
  if (target_ && NumberAt(*target_) == read.number) {
    if (read.outcome == SlideRead::Outcome::Unreadable)
      GoTo(*target_ + step_, step_);
    else
      GoTo(*target_, step_);
  }
}

void SlideShowWindow::CountReady(int count) {
  count_ = count;
  // The order is built once. With a count of 0 it stays empty, and GoTo(0, 1) finds place 0 at the
  // end, so the show ends.
  if (Play.shuffle && order_.empty()) {
    // Fisher-Yates over the slide numbers, then the first of them.
    for (int n = 1; n <= count; ++n) order_.push_back(n);
    for (size_t i = order_.size(); i > 1; --i) std::swap(order_[i - 1], order_[Random(i)]);
    GoTo(0, 1);
  }
  Changed();
  // std::exchange empties afterCount_ before the callbacks run, so a callback that calls
  // WhenCounted sees count_ set and runs at once instead of touching the list being walked.
  for (const auto& then : std::exchange(afterCount_, {})) then();
}

void SlideShowWindow::WhenCounted(std::function<void()> then) {
  if (count_) {
    then();
    return;
  }
  afterCount_.push_back(std::move(then));
  // The source is asked for the count once, however many callbacks wait.
  if (!std::exchange(countAsked_, true)) Slides->Count();
}

void SlideShowWindow::CountSlides() {
  WhenCounted([] {});
}

std::string SlideShowWindow::Counter() const {
  // place_ starts at -1, so before the first slide this reads "0 / ?".
  return std::to_string(place_ + 1) + " / " + (count_ ? std::to_string(*count_) : "?");
}

void SlideShowWindow::GoTo(int place, int step) {
  if (closed_) return;
  // Each slide is passed over at most once a round.
  for (int tries = 0; count_ ? tries <= *count_ : true; ++tries) {
    if (place < 0) {
      if (Play.loop && !count_) {
        // Wrapping back from the first slide needs the count to find the last place, so the move
        // waits for it and retries from -1.
        WhenCounted([this, step] { GoTo(-1, step); });
        return;
      }
      if (!Play.loop || *count_ == 0) {
        target_.reset();  // nothing before the first: the slide on screen stays
        return;
      }
      // With 5 slides, place -1 becomes 4.
      place = *count_ - 1;
    }
    if (count_ && place >= *count_) {
      if (!Play.loop || *count_ == 0) {
        EndOfShow();
        return;
      }
      place = 0;
    }
    // A place not read yet counts as showable here; Arrive finds out.
    if (!unreadable_.contains(NumberAt(place))) {
      target_ = place;
      step_ = step;
      Arrive(place);
      return;
    }
    place += step;
  }
  EndOfShow();  // no slide of the show can be shown
}

void SlideShowWindow::Arrive(int place) {
  const int number = NumberAt(place);
  const auto slide = ready_.find(number);
  if (slide == ready_.end()) {
    Ask(number);  // the slide on screen stays until this one is ready
    return;
  }
  // A slide whose options cannot be read is marked unreadable and passed in the current direction,
  // so later rounds skip it without reading it again.
  if (!ShowSlide(slide->second)) {
    unreadable_.insert(number);
    GoTo(place + step_, step_);
    return;
  }
  place_ = place;
  // Clearing target_ keeps a late SlideReady for this place from calling GoTo again.
  target_.reset();
  // Kept: the slide on screen and its neighbours, for a step either way.
  std::erase_if(ready_,
                [&](const auto& entry) { return std::abs(PlaceOf(entry.first) - place) > 1; });
  ReadAhead();
  Changed();
}

int SlideShowWindow::PlaceOf(int number) const {
  // In the table's order, place p holds slide p + 1. When shuffled, order_ is searched, and a
  // number not in it gives order_.size().
  if (order_.empty()) return number - 1;
  return static_cast<int>(std::ranges::find(order_, number) - order_.begin());
}

void SlideShowWindow::Ask(int number) {
  if (asked_.insert(number).second) Slides->Read(number);
}

void SlideShowWindow::ReadAhead() {
  int place = place_ + 1;
  // Past the last place, nothing more is read without looping; with looping, the first place is
  // read, ready for the wrap.
  if (count_ && place >= *count_) {
    if (!Play.loop) return;
    place = 0;
  }
  const int number = NumberAt(place);
  if (!ready_.contains(number) && !unreadable_.contains(number)) Ask(number);
}

bool SlideShowWindow::ShowSlide(const LoadedSlide& slide) {
  try {
    // The slide's options are loaded before anything on screen changes, so a failed load leaves
    // the previous slide showing.
    InterfacePtr<IXmlIni> store = OpenOptionsStore(slide.options);
    SlideFont->Load(*store);
    SlideMain->Load(*store);
    SlideSound->Load(*store);
  } catch (const std::exception& e) {
    if (OnSlideProblem) OnSlideProblem("slide " + std::to_string(slide.number) + ": " + e.what());
    return false;
  }
  const bool first = shown_ == 0;
  // The first slide has no transition, since nothing was on screen before it.
  const bool transition = !first && Play.transitions != Transitions::None;
  if (transition) parts_.ImageView.PrepareTransition();
  ShowFont->ApplyTo(parts_.caption);
  // The show's font goes first and the slide's is applied over it.
  SlideFont->ApplyTo(parts_.caption);
  // When Use is set, the slide's main options replace the show's whole, not field by field.
  ApplyMainOptions(SlideMain->Use ? *SlideMain : *ShowMain);
  parts_.ImageView.ShowPicture(*slide.picture);
  if (transition) {
    const auto effect = Play.transitions == Transitions::Fade
                            ? kCrossFade
                            : static_cast<uint8_t>(Random(kTransitionCount) + 1);
    parts_.ImageView.RunTransition(effect, kTransitionMilliseconds);
  }
  parts_.caption.SetText(slide.caption);
  parts_.Timer.Restart();  // the slide's time starts now that it is on screen
  // Music starts with the first slide only; later slides leave it playing.
  if (first) {
    ShowSound->Play();
    // Tracks that none can play: told, and the show goes on in silence.
    if (ShowSound->MusicList.Count() > 0 && ShowSound->Stream == 0 && OnMusicSilent)
      OnMusicSilent();
  }
  Trace("slide " + std::to_string(slide.number) + " shown");
  // One trace line however many lines the caption has.
  Trace("slide " + std::to_string(slide.number) +
        " caption: " + ReplaceAll(ReplaceAll(slide.caption, "\r", "\\r"), "\n", "\\n"));
  ++shown_;
  return true;
}

void SlideShowWindow::ApplyMainOptions(const TMainOptions& options) {
  parts_.ImageView.SetBackgroundColor(options.BackgroundColor);
  // Seconds to ms; a negative time stops the ticks like 0 does.
  interval_ = Play.slideMilliseconds.value_or(static_cast<uint32_t>(
      std::clamp<int64_t>(int64_t{options.TimerInterval} * 1000, 0, UINT32_MAX)));
  ApplyTimer();
}

void SlideShowWindow::ApplyTimer() {
  // An interval of 0 stops the ticks, while interval_ keeps the slide's time for resuming.
  parts_.Timer.SetInterval(paused_ || menuOpen_ ? 0 : interval_);
}

void SlideShowWindow::NextSlide() {
  if (closed_ || shown_ == 0) return;  // the first slide comes when it is ready
  GoTo(place_ + 1, 1);
}

void SlideShowWindow::PreviousSlide() {
  if (closed_ || shown_ == 0) return;
  GoTo(place_ - 1, -1);
}

void SlideShowWindow::FirstSlide() {
  if (closed_ || shown_ == 0) return;
  GoTo(0, 1);
}

void SlideShowWindow::LastSlide() {
  if (closed_ || shown_ == 0) return;
  // The last place needs the count. With 19 slides this runs GoTo(18, -1), passing unreadable
  // slides backwards.
  WhenCounted([this] { GoTo(*count_ - 1, -1); });
}

void SlideShowWindow::TogglePause() {
  if (closed_) return;
  paused_ = !paused_;
  ApplyTimer();
  Changed();
}

void SlideShowWindow::SetMenuOpen(bool open) {
  if (closed_ || open == menuOpen_) return;
  menuOpen_ = open;
  ApplyTimer();
}

void SlideShowWindow::Changed() {
  if (OnStateChanged) OnStateChanged();
}

void SlideShowWindow::EndOfShow() {
  // The cursor comes back even when Close has already run and returns early.
  parts_.window.SetCursorHidden(false);
  Close();
  if (shown_ == 0) {
    // Set before the callback, so NothingShown already holds inside it.
    nothingShown_ = true;
    if (OnNothingShown) OnNothingShown();
  }
}

}  // namespace quillo
