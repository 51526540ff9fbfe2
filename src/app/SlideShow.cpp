#include "app/SlideShow.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "app/SlideReaderThread.h"
#include "app/SlideShowWindow.h"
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

}  // namespace

bool StartSlideShow(IRecordSource& table, const std::string& title, const ErrorReport& report) {
  Trace("show opened");
  TFormWindow window(title);
  TSdlImageView view(window.Renderer(), &TFormWindow::Now);
  TLabel caption(kCaptionLeft, kCaptionTop);
  TTimer timer(kInitialTimerInterval, &TFormWindow::Now);
  TSdlAudio audio([&window](std::function<void()> work) { window.Post(std::move(work)); });
  SlideShowWindow form({window, view, caption, timer, &audio});
  TPopupMenu menu({{"Next image", SDLK_SPACE, [&form] { form.OnNextImage(); }},
                   {"", SDLK_UNKNOWN, nullptr},
                   {"Close Preview", SDLK_ESCAPE, [&form] { form.OnClosePreview(); }}});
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
    caption.Paint(renderer, width, height);
    if (firstFrame && form.Showing()) {
      firstFrame = false;
      Trace("first slide painted");
    }
  };
  window.Animating = [&view] { return view.Animating(); };
  window.OnClick = [&form] { form.OnPictureClick(); };
  window.OnCloseQuery = [&form] { form.Close(); };
  window.OnError = [&report](const std::exception& e) { report(e.what()); };
  timer.OnTimer = [&form] { form.OnTimer(); };
  window.AddTimer(timer);

  form.Slides = &slides;
  form.OnSlideProblem = TellSkipped;
  form.OnNothingShown = [&report] { report("no slide of this show can be shown"); };
  form.SetFullScreen();
  DisplaySize(window.Renderer(), box);
  form.ShowFirstRecords();
  window.Run();
  Trace("window closed");
  const bool played = !form.NothingShown();
  if (!slides.StopWithin(kReaderGrace)) std::quick_exit(played ? 0 : 1);
  return played;
}

}  // namespace quillo
