#pragma once
// SlideShowWindow: the slide-show window's logic. Record 1 of the show table
// holds the show-wide options and the playlist; every further record is one
// slide. The form shows each slide as its reader delivers it, ready to show
// (read and decoded off the window's thread, one slide ahead), applies the
// slide's options over the show's, runs a random transition and sets its
// caption. A timer tick, a click or Space advance; each slide's time starts
// when it is on screen. An advance before the next slide is ready shows it
// as soon as it is. Escape closes, and the advance after the last slide
// closes the window. Slides that cannot be shown are skipped.
//
// It drives the window through small interfaces (view, label, timer, window,
// audio, slide source), so it runs in tests with fakes. User-interface
// thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
  // A slide skipped for its options that cannot be read.
  std::function<void(const std::string& problem)> OnSlideProblem;
  // The show ended before any slide could be shown.
  std::function<void()> OnNothingShown;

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

  void OnTimer() { NextSlide(); }
  void OnPictureClick() { NextSlide(); }
  void OnNextImage() { NextSlide(); }
  void OnClosePreview() { Close(); }

  // Closes once: StopShow, then the window goes.
  void Close();
  bool Closed() const { return closed_; }
  // Whether a slide has been on screen.
  bool Showing() const { return shown_ > 0; }
  // The show ended (not closed by the user) before any slide was on screen.
  bool NothingShown() const { return nothingShown_; }

 private:
  void HeadReady(ShowHead head);
  void SlideReady(std::optional<LoadedSlide> slide);
  // Puts the slide on screen; false when its options cannot be read.
  bool ShowSlide(const LoadedSlide& slide);
  void EndOfShow();

  SlideShowParts parts_;
  bool closed_ = false;
  int shown_ = 0;
  std::optional<LoadedSlide> ready_;  // the next slide, read ahead
  bool ended_ = false;                // no slide comes after the ready one
  bool advanceWanted_ = false;        // show the next slide as soon as it is ready
  bool nothingShown_ = false;
};

}  // namespace quillo
