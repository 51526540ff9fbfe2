#pragma once
// SlideShowWindow: the slide-show window's logic. Record 1 of the show table
// holds the show-wide options and the playlist; every further record is one
// slide. The form shows each slide as its reader delivers it, ready to show
// (read and decoded off the window's thread, one slide ahead), applies the
// slide's options over the show's, runs a random transition and sets its
// caption. A timer tick, a click or Space advance; each slide's time starts
// when it is on screen. An advance before the next slide is ready shows it
// as soon as it is. Escape closes, and the advance after the last slide
// closes the window (or, looping, starts again). Slides that cannot be shown
// are skipped.
//
// Beyond that the user moves back, to the first and to the last slide, and
// pauses: a paused slide stays until the user moves on, and stays paused
// then. The countdown also stops while the menu is open. The slides play in
// the table's order or shuffled; the music keeps its own order either way.
//
// It drives the window through small interfaces (view, label, timer, window,
// audio, slide source), so it runs in tests with fakes. User-interface
// thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/PlayChoices.h"
#include "app/SlideReaderThread.h"
#include "desktop/Controls.h"
#include "desktop/ImageView.h"
#include "settings/FontOptions.h"
#include "settings/MainOptions.h"
#include "settings/SoundOptions.h"
#include "settings/XmlIniInterface.h"

namespace quillo {

inline constexpr int kTransitionMilliseconds = 800;

// What the window is made of; none of it is owned by the form.
struct SlideShowParts {
  IFormWindow& window;
  IImageView& ImageView;
  ILabel& caption;
  ITimer& Timer;
  IAudioLibrary* audio;  // none: silent
};

class SlideShowWindow {
 public:
  explicit SlideShowWindow(SlideShowParts parts);  // runs Prepare
  ~SlideShowWindow();                              // runs Release
  SlideShowWindow(const SlideShowWindow&) = delete;
  SlideShowWindow& operator=(const SlideShowWindow&) = delete;

  ISlideSource* Slides = nullptr;  // the show's slides; not owned
  PlayChoices Play;                // set before ShowFirstRecords
  // A slide skipped for its options that cannot be read.
  std::function<void(const std::string& problem)> OnSlideProblem;
  // The show ended before any slide could be shown.
  std::function<void()> OnNothingShown;
  // The show has music, but no track of it can play.
  std::function<void()> OnMusicSilent;
  // Pausing, resuming, a new slide on screen, or the count of slides learnt.
  std::function<void()> OnStateChanged;

  std::unique_ptr<TFontOptions> ShowFont, SlideFont;
  std::unique_ptr<TMainOptions> ShowMain, SlideMain;
  std::unique_ptr<TSoundOptions> ShowSound, SlideSound;

  void Prepare();
  void Release();
  void StopShow();  // music off, cursor back

  void SetFullScreen();
  // Starts reading the show: its options and music, then the first slide.
  void ShowFirstRecords();
  void ApplyMainOptions(const TMainOptions& options);
  void NextSlide();
  void PreviousSlide();  // on the first slide: stays, or looping, the last
  void FirstSlide();
  void LastSlide();
  void TogglePause();
  // The countdown stops while the menu is open.
  void SetMenuOpen(bool open);

  void OnTimer() { NextSlide(); }
  void OnPictureClick() { NextSlide(); }
  void OnNextImage() { NextSlide(); }
  void OnPreviousImage() { PreviousSlide(); }
  void OnPause() { TogglePause(); }
  void OnClosePreview() { Close(); }

  bool Paused() const { return paused_; }
  // "7 / 19": the slide on screen's place in the play order and the number
  // of slides ("7 / ?" until they are counted; CountSlides asks for it).
  std::string Counter() const;
  void CountSlides();

  // Closes once: StopShow, then the window goes.
  void Close();
  bool Closed() const { return closed_; }
  // Whether a slide has been on screen.
  bool Showing() const { return shown_ > 0; }
  // The show ended (not closed by the user) before any slide was on screen.
  bool NothingShown() const { return nothingShown_; }

 private:
  void HeadReady(ShowHead head);
  void SlideReady(SlideRead read);
  void CountReady(int count);
  // Runs then when the number of slides is known, asking for it first if need be.
  void WhenCounted(std::function<void()> then);
  int NumberAt(int place) const { return order_.empty() ? place + 1 : order_[size_t(place)]; }
  int PlaceOf(int number) const;
  // Heads for the slide at place in the play order, passing over those that
  // cannot be shown by step (1 or -1). Before the first: stays where it is;
  // past the last: the end of the show, or looping, the first.
  void GoTo(int place, int step);
  // Shows the slide at place, or asks for it and waits.
  void Arrive(int place);
  void Ask(int number);
  void ReadAhead();
  // Puts the slide on screen; false when its options cannot be read.
  bool ShowSlide(const LoadedSlide& slide);
  void ApplyTimer();
  void Changed();
  void EndOfShow();

  SlideShowParts parts_;
  bool closed_ = false;
  int shown_ = 0;              // slides put on screen
  int place_ = -1;             // of the slide on screen in the play order
  std::optional<int> target_;  // the place wanted on screen, being read
  int step_ = 1;               // the way the target was approached
  std::optional<int> count_;   // slides in the show, once known
  bool countAsked_ = false;
  std::vector<std::function<void()>> afterCount_;  // wait for the count
  std::vector<int> order_;            // shuffled slide numbers; empty: the table's order
  std::map<int, LoadedSlide> ready_;  // read slides by number: ahead and just behind
  std::set<int> asked_, unreadable_;  // slide numbers
  uint32_t interval_ = 0;             // the slide's time in ms
  bool paused_ = false, menuOpen_ = false;
  bool nothingShown_ = false;
};

}  // namespace quillo
