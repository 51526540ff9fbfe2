#include "app/SlideShow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/SlideReaderThread.h"
#include "app/SlideShowWindow.h"
#include "desktop/DisplayDpi.h"
#include "desktop/FormWindow.h"
#include "desktop/Label.h"
#include "desktop/PopupMenu.h"
#include "desktop/SdlAudio.h"
#include "desktop/SdlImageView.h"
#include "desktop/Timer.h"
#include "show/SlideReader.h"
#include "show/Trace.h"

namespace quillo {

namespace {

constexpr uint32_t kInitialTimerInterval = 3000;
constexpr int kCaptionLeft = 192, kCaptionTop = 40;  // until font options dock the caption
// A closed window waits this long for a slide still being read; past it the
// process ends at once (a long decode cannot be interrupted, and the player
// holds nothing to save), which takes the window away with it.
constexpr std::chrono::milliseconds kReaderGrace{50};

// The view's size, which the reader's thread decodes pictures for.
struct ViewBox {
  std::atomic<int> width{0}, height{0};
  void Set(int w, int h) {
    width = w;
    height = h;
  }
};

// The size the window will have full screen: its display's.
void DisplaySize(SDL_Renderer* renderer, ViewBox& box) {
  SDL_Rect bounds;
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0)
    box.Set(bounds.w, bounds.h);
}

void TellSkipped(const std::string& what) {
  std::cerr << "quilloviewer: " << what << std::endl;
}

constexpr const char* kKeysHelp =
    "Right, Page Down, Enter, Space, wheel down: next picture\n"
    "Left, Page Up, Backspace, wheel up: previous picture\n"
    "Home, End: first and last picture\n"
    "P: pause and resume\n"
    "I: picture number\n"
    "M: music off and on; + and -: louder and softer\n"
    "F: full screen or window\n"
    "Escape, Q: close\n"
    "H, F1: these keys";
constexpr uint32_t kNoticeMilliseconds = 3000;
constexpr int kVolumeStep = 10;

// What shows over the slide besides its caption.
struct Overlays {
  bool help = false;
  bool info = false;
  std::string notice;  // for a few seconds: the volume, the music off, ...
};

// The slide's number (when asked for), "Paused", and the notice of the moment.
std::string StatusText(const SlideShowWindow& form, const Overlays& overlays) {
  std::string text;
  const auto add = [&text](const std::string& part) {
    if (!part.empty()) text += (text.empty() ? "" : "  ") + part;
  };
  if (overlays.info) add(form.Counter());
  if (form.Paused()) add("Paused");
  add(overlays.notice);
  return text;
}

// The keys beyond the menu's shortcuts.
void HandleKey(SDL_Keycode key, SlideShowWindow& form, TFormWindow& window, TSdlAudio& audio,
               Overlays& overlays, const std::function<void(std::string)>& notify) {
  switch (key) {
    case SDLK_RIGHT:
    case SDLK_PAGEDOWN:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      form.NextSlide();
      break;
    case SDLK_LEFT:
    case SDLK_PAGEUP:
    case SDLK_BACKSPACE:
      form.PreviousSlide();
      break;
    case SDLK_HOME:
      form.FirstSlide();
      break;
    case SDLK_END:
      form.LastSlide();
      break;
    case SDLK_q:
      form.OnClosePreview();
      break;
    case SDLK_f:
      window.ToggleFullScreen();
      window.SetCursorHidden(window.FullScreen());
      break;
    case SDLK_h:
    case SDLK_F1:
      overlays.help = !overlays.help;
      break;
    case SDLK_i:
      overlays.info = !overlays.info;
      if (overlays.info) form.CountSlides();
      break;
    case SDLK_m:
      audio.SetMuted(!audio.Muted());
      notify(audio.Muted() ? "Music off" : "Music on");
      break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
    case SDLK_MINUS:
    case SDLK_KP_MINUS: {
      const bool louder = key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS;
      audio.SetVolume(audio.Volume() + (louder ? kVolumeStep : -kVolumeStep));
      audio.SetMuted(false);
      notify("Volume " + std::to_string(audio.Volume()) + "%");
      break;
    }
    default:
      break;
  }
}

}  // namespace

bool StartSlideShow(IRecordSource& table, const std::string& title, PlayChoices play, int display,
                    const ErrorReport& report) {
  Trace("show opened");
  TFormWindow window(title, display);
  TSdlImageView view(window.Renderer(), &TFormWindow::Now);
  TLabel caption(kCaptionLeft, kCaptionTop);
  TTimer timer(kInitialTimerInterval, &TFormWindow::Now);
  TSdlAudio audio([&window](std::function<void()> work) { window.Post(std::move(work)); });
  SlideShowWindow form({window, view, caption, timer, &audio});
  TPopupMenu menu({{"Next image", SDLK_SPACE, [&form] { form.OnNextImage(); }},
                   {"Previous image", SDLK_LEFT, [&form] { form.OnPreviousImage(); }},
                   {"Pause", SDLK_p, [&form] { form.OnPause(); }},
                   {"", SDLK_UNKNOWN, nullptr},
                   {"Close Preview", SDLK_ESCAPE, [&form] { form.OnClosePreview(); }}});
  constexpr size_t kPauseItem = 2;
  // The keys' help on the left and the slide's number or "Paused" on the
  // right, at the edge the caption leaves free.
  TLabel help(0, 0), status(0, 0);
  for (TLabel* overlay : {&help, &status}) {
    overlay->SetFontColor(0xFFFFFF);
    overlay->SetFontSize(14);
  }
  status.SetAlignment(TAlignment::taRightJustify);
  help.SetText(kKeysHelp);
  Overlays overlays;
  // A notice shows for a few seconds; its timer stands still otherwise.
  TTimer noticeTimer(0, &TFormWindow::Now);
  noticeTimer.OnTimer = [&] {
    overlays.notice.clear();
    noticeTimer.SetInterval(0);
  };
  const auto notify = [&](std::string text) {
    overlays.notice = std::move(text);
    noticeTimer.SetInterval(kNoticeMilliseconds);
    noticeTimer.Restart();
    window.Invalidate();
  };
  ViewBox box;
  SlideReader reader(
      table, [&box](const std::string& file) { return DecodeJpeg(file, box.width, box.height); },
      [](int number, const std::string& why) {
        TellSkipped((number == 0 ? std::string("the show's options and music")
                                 : "slide " + std::to_string(number)) +
                    ": " + why);
      });
  SlideReaderThread slides(reader,
                           [&window](std::function<void()> work) { window.Post(std::move(work)); });

  window.PopupMenu = &menu;
  bool firstFrame = true;
  window.OnPaint = [&](SDL_Renderer* renderer, int width, int height) {
    box.Set(width, height);
    view.Paint();
    // The caption comes with its picture, once the transition is over.
    if (!view.Animating()) caption.Paint(renderer, width, height);
    if (firstFrame && form.Showing()) {
      firstFrame = false;
      Trace("first slide painted");
    }
    const TFontOptions& font = form.SlideFont->Use ? *form.SlideFont : *form.ShowFont;
    const bool captionBelow = font.Use && font.Position == TCommentPosition::alBottom;
    for (TLabel* overlay : {&help, &status})
      overlay->SetPosition(captionBelow ? TCommentPosition::alTop : TCommentPosition::alBottom);
    if (overlays.help) {
      help.Paint(renderer, width, height);
      return;
    }
    status.SetText(StatusText(form, overlays));
    status.Paint(renderer, width, height);
  };
  window.Animating = [&view] { return view.Animating(); };
  window.OnClick = [&form] { form.OnPictureClick(); };
  window.OnCloseQuery = [&form] { form.Close(); };
  window.OnKey = [&](SDL_Keycode key) { HandleKey(key, form, window, audio, overlays, notify); };
  window.AddTimer(noticeTimer);
  window.OnWheel = [&form](int steps) { steps < 0 ? form.NextSlide() : form.PreviousSlide(); };
  window.OnMenuVisible = [&form](bool open) { form.SetMenuOpen(open); };
  form.OnStateChanged = [&] {
    menu.SetCaption(kPauseItem, form.Paused() ? "Resume" : "Pause");
    window.Invalidate();
  };
  form.Play = play;
  window.OnError = [&report](const std::exception& e) { report(e.what()); };
  timer.OnTimer = [&form] { form.OnTimer(); };
  window.AddTimer(timer);

  form.Slides = &slides;
  form.OnSlideProblem = TellSkipped;
  form.OnMusicSilent = [&] {
    const std::string why = audio.Ready() ? "its tracks cannot be played" : "no sound device";
    TellSkipped("the music cannot play: " + why);
    notify("The music cannot play: " + why);
  };
  form.OnNothingShown = [&report] { report("no slide of this show can be shown"); };
  form.SetFullScreen();
  DisplaySize(window.Renderer(), box);
  // Text is sized for the density of the display the window is on.
  const float dpi = DisplayDotsPerInch(
      std::max(0, SDL_GetWindowDisplayIndex(SDL_RenderGetWindow(window.Renderer()))));
  for (TLabel* label : {&caption, &help, &status}) label->SetDotsPerInch(dpi);
  menu.SetDotsPerInch(dpi);
  form.ShowFirstRecords();
  window.Run();
  Trace("window closed");
  const bool played = !form.NothingShown();
  if (!slides.StopWithin(kReaderGrace)) {
    std::fflush(nullptr);  // what was written reaches its stream; nothing else runs at exit
    std::_Exit(played ? 0 : 1);
  }
  return played;
}

}  // namespace quillo
