#include "app/SlideShow.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
    "F: full screen or window\n"
    "Escape, Q: close\n"
    "H, F1: these keys";

// The keys beyond the menu's shortcuts.
void HandleKey(SDL_Keycode key, SlideShowWindow& form, TFormWindow& window, bool& help,
               bool& info) {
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
      help = !help;
      break;
    case SDLK_i:
      info = !info;
      if (info) form.CountSlides();
      break;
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
  bool helpShown = false, infoShown = false;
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
    const TFontOptions& font = form.SlideFont->Use ? *form.SlideFont : *form.ShowFont;
    const bool captionBelow = font.Use && font.Position == TCommentPosition::alBottom;
    for (TLabel* overlay : {&help, &status})
      overlay->SetPosition(captionBelow ? TCommentPosition::alTop : TCommentPosition::alBottom);
    if (helpShown) {
      help.Paint(renderer, width, height);
    } else if (infoShown || form.Paused()) {
      std::string text = infoShown ? form.Counter() : std::string();
      if (form.Paused()) text += text.empty() ? "Paused" : "  (paused)";
      status.SetText(text);
      status.Paint(renderer, width, height);
    }
    if (firstFrame && form.Showing()) {
      firstFrame = false;
      Trace("first slide painted");
    }
  };
  window.Animating = [&view] { return view.Animating(); };
  window.OnClick = [&form] { form.OnPictureClick(); };
  window.OnCloseQuery = [&form] { form.Close(); };
  window.OnKey = [&](SDL_Keycode key) { HandleKey(key, form, window, helpShown, infoShown); };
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
  if (!slides.StopWithin(kReaderGrace)) std::quick_exit(played ? 0 : 1);
  return played;
}

}  // namespace quillo
