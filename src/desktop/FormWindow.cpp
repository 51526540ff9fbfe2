/*
 * Drives one SDL window and its renderer from an event loop. Run repaints when dirty_ is set or
 * Animating says so, then waits until the next frame or timer is due, passes events to Handle, and
 * then gives each timer a chance to fire. Post queues work as a heap-allocated std::function
 * inside a registered user event; Handle takes ownership and runs it, and the destructor frees any
 * left in the queue. Every callback goes through Guarded, which passes std::exception to OnError
 * and marks the window for repainting.
 */
#include "desktop/FormWindow.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "base/Exception.h"

namespace quillo {

namespace {

constexpr int kDefaultRefreshRate = 60;
constexpr const char* kNoDisplay = "cannot open a display (set DISPLAY)";

// Without a display SDL falls back to drivers that show nothing (offscreen,
// dummy). Such a driver serves only when SDL_VIDEODRIVER asks for it; SDL
// then tries none but the drivers named there.
bool InvisibleDriverUnasked() {
  // A non-empty hint means SDL_VIDEODRIVER chose the driver, so even an invisible one is accepted.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && *asked) return false;
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  return driver == "offscreen" || driver == "dummy";
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  if (SDL_Renderer* r = SDL_CreateRenderer(
          window, -1,
          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE))
    return r;
  // Falls back to software rendering when no accelerated renderer with vsync can be made; both
  // keep render-target textures.
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
}

}  // namespace

TFormWindow::TFormWindow(const std::string& title, int display) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw Exception(std::string(kNoDisplay) + ": " + SDL_GetError());
  if (InvisibleDriverUnasked()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw Exception(kNoDisplay);
  }
  const int displays = SDL_GetNumVideoDisplays();
  // For example, display 2 with two monitors gives "the monitors are 0 to 1"; a negative display
  // takes monitor 0 below.
  if (display >= displays) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw Exception("there is no monitor " + std::to_string(display) + ": the monitors are 0 to " +
                    std::to_string(displays - 1));
  }
  const int place = SDL_WINDOWPOS_UNDEFINED_DISPLAY(std::max(display, 0));
  // Created hidden at 800x600; it appears only through ShowFullScreen.
  window_ = SDL_CreateWindow(title.c_str(), place, place, 800, 600,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_) renderer_ = CreateRenderer(window_);
  postedEvent_ = SDL_RegisterEvents(1);
  if (!window_ || !renderer_ || postedEvent_ == static_cast<uint32_t>(-1)) {
    // The error text is taken before the window is destroyed, since that call could replace it.
    const std::string error = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    throw Exception("Cannot create the window: " + error);
  }
}

TFormWindow::~TFormWindow() {
  // Work posted but never run is freed here.
  SDL_Event event;
  // Only posted events are drained, and each carries a std::function that nobody else will free.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, postedEvent_, postedEvent_) == 1)
    delete static_cast<std::function<void()>*>(event.user.data1);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void TFormWindow::ShowFullScreen() {
  // Cover the display even where no window manager honours the full-screen request.
  SDL_Rect bounds;
  // A failed display lookup gives -1, which becomes display 0.
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  }
  SDL_ShowWindow(window_);
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_RaiseWindow(window_);
  dirty_ = true;
}

bool TFormWindow::FullScreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void TFormWindow::ToggleFullScreen() {
  if (!FullScreen()) {
    ShowFullScreen();
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
    // For example, a 1920x1080 display gives a 1280x720 window at 320, 180 from its corner.
    const int width = bounds.w * 2 / 3, height = bounds.h * 2 / 3;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, bounds.x + (bounds.w - width) / 2,
                          bounds.y + (bounds.h - height) / 2);
  }
  dirty_ = true;
}

void TFormWindow::SetCursorHidden(bool hidden) {
  SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

int TFormWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  // A rate of 0 means unknown, so 60 is used.
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return kDefaultRefreshRate;
}

void TFormWindow::Post(std::function<void()> work) {
  SDL_Event event{};
  event.type = postedEvent_;
  event.user.data1 = new std::function<void()>(std::move(work));
  // When the queue refuses the event, the work is freed and never runs.
  if (SDL_PushEvent(&event) != 1) delete static_cast<std::function<void()>*>(event.user.data1);
}

void TFormWindow::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    if (OnError) OnError(e);
  }
  // Set even after an exception, so whatever the step changed is repainted.
  dirty_ = true;
}

void TFormWindow::Paint() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (OnPaint) OnPaint(renderer_, width, height);
  // Painted after OnPaint so the menu lies over the picture.
  if (PopupMenu) PopupMenu->Paint(renderer_);
  SDL_RenderPresent(renderer_);
}

int TFormWindow::WaitTimeout(uint64_t lastFrame) const {
  const uint64_t now = Now();
  if (Animating && Animating()) {
    // For example, at 60 Hz the period is 16 ms; with the last frame at 1000 and now at 1010 the
    // wait is 6.
    const uint64_t period = 1000 / static_cast<uint64_t>(RefreshRate());
    return static_cast<int>(lastFrame + period > now ? lastFrame + period - now : 0);
  }
  uint64_t wait = 1000;  // wake now and then even when nothing is due
  for (const TTimer* timer : timers_)
    if (const auto due = timer->DueAt()) wait = std::min(wait, *due > now ? *due - now : 0);
  return static_cast<int>(wait);
}

void TFormWindow::Run() {
  uint64_t lastFrame = 0;
  while (!closed_) {
    if (dirty_ || (Animating && Animating())) {
      dirty_ = false;
      Guarded([this] { Paint(); });
      // Guarded set dirty_ again after Paint; clearing it keeps a finished paint from forcing
      // another.
      dirty_ = false;
      lastFrame = Now();
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, WaitTimeout(lastFrame))) {
      // The first event is followed by every queued one, so a burst is handled before the next
      // paint.
      Handle(event);
      while (!closed_ && SDL_PollEvent(&event)) Handle(event);
    }
    for (TTimer* timer : timers_)
      if (!closed_) Guarded([timer] { timer->Fire(); });
  }
}

void TFormWindow::Handle(const SDL_Event& event) {
  if (event.type == postedEvent_) {
    // The unique_ptr frees the work after it runs, even when it throws.
    std::unique_ptr<std::function<void()>> work(
        static_cast<std::function<void()>*>(event.user.data1));
    Guarded(*work);
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      // The window does not close here; OnCloseQuery decides.
      if (OnCloseQuery) Guarded(OnCloseQuery);
      break;
    case SDL_KEYDOWN:
      Guarded([&] {
        // A held key repeats moves, never a menu item such as closing.
        if (PopupMenu && !event.key.repeat && PopupMenu->KeyDown(event.key.keysym.sym)) return;
        if (OnKey && (!PopupMenu || !PopupMenu->Visible())) OnKey(event.key.keysym.sym);
      });
      break;
    case SDL_MOUSEWHEEL:
      if (OnWheel && event.wheel.y != 0)
        Guarded([&] {
          // Flipped wheels are negated so a positive value always means the same physical motion.
          OnWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        });
      break;
    case SDL_MOUSEMOTION:
      // Motion repaints only when the menu reports a change.
      if (PopupMenu && PopupMenu->MouseMove(event.motion.x, event.motion.y)) dirty_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      Guarded([&] {
        // The menu takes clicks first; a right click then opens it at the pointer, and a left
        // click goes to OnClick.
        if (PopupMenu && PopupMenu->MouseDown(event.button.x, event.button.y)) return;
        if (event.button.button == SDL_BUTTON_RIGHT && PopupMenu)
          PopupMenu->Popup(event.button.x, event.button.y);
        else if (event.button.button == SDL_BUTTON_LEFT && OnClick)
          OnClick();
      });
      break;
    case SDL_WINDOWEVENT:
      // Any window event, such as a resize or an expose, repaints.
      dirty_ = true;
      break;
    default:
      break;
  }
  const bool menuVisible = PopupMenu && PopupMenu->Visible();
  // exchange stores the new state and returns the old, so OnMenuVisible runs only when visibility
  // changes, checked after every event.
  if (menuVisible != std::exchange(menuWasVisible_, menuVisible) && OnMenuVisible)
    Guarded([&] { OnMenuVisible(menuVisible); });
}

}  // namespace quillo
