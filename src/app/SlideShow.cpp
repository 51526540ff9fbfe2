#include "app/SlideShow.h"

#include "app/Preview.h"
#include "platform/audio/SdlAudio.h"
#include "platform/imageview/SdlImageView.h"
#include "platform/ui/FormWindow.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Timer.h"

namespace quillo {

namespace {

constexpr uint32_t kInitialTimerInterval = 3000;
constexpr int kCaptionLeft = 192, kCaptionTop = 40;  // until font options dock the caption

}  // namespace

void StartSlideShow(IRecordSource& table, const std::string& title, const ErrorReport& report) {
  TFormWindow window(title);
  TSdlImageView view(window.Renderer(), &TFormWindow::Now);
  TLabel caption(kCaptionLeft, kCaptionTop);
  TTimer timer(kInitialTimerInterval, &TFormWindow::Now);
  TSdlAudio audio([&window](std::function<void()> work) { window.Post(std::move(work)); });
  TPreviewForm form({window, view, caption, timer, &audio});
  TPopupMenu menu({{"Next image", SDLK_SPACE, [&form] { form.miNextImageClick(); }},
                   {"", SDLK_UNKNOWN, nullptr},
                   {"Close Preview", SDLK_ESCAPE, [&form] { form.miClosePreviewClick(); }}});

  window.PopupMenu = &menu;
  window.OnPaint = [&](SDL_Renderer* renderer, int width, int height) {
    view.Paint();
    caption.Paint(renderer, width, height);
  };
  window.Animating = [&view] { return view.Animating(); };
  window.OnClick = [&form] { form.ImageViewClick(); };
  window.OnCloseQuery = [&form] { form.Close(); };
  window.OnError = [&report](const std::exception& e) { report(e.what()); };
  timer.OnTimer = [&form] { form.TimerTimer(); };
  window.AddTimer(timer);

  form.Table = &table;
  form.SetFullScreen();
  try {
    form.ShowFirstRecords();
  } catch (const std::exception& e) {
    report(e.what());  // the window stays open; the next advance tries again
  }
  window.Run();
}

}  // namespace quillo
