#pragma once
// TFormWindow: the application's one window on SDL2 and its message loop.
// It paints on demand (every frame while something animates, paced to the
// display's refresh rate), routes the mouse and the keyboard to a popup menu
// and to handlers of clicks, keys and the wheel, runs its timers, and runs
// work posted from other threads. An exception from a handler is reported and
// the loop goes on.
//
// Everything but Post runs on the thread that created the window.

#include <SDL.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "desktop/Controls.h"
#include "desktop/PopupMenu.h"
#include "desktop/Timer.h"

namespace quillo {

class TFormWindow : public IFormWindow {
 public:
  // Hidden until ShowFullScreen, on monitor display (from 0; -1: the
  // desktop's choice). Raises when no display opens (SDL's drivers that show
  // nothing count only when SDL_VIDEODRIVER names them) or when there is no
  // such monitor.
  explicit TFormWindow(const std::string& title, int display = -1);
  ~TFormWindow() override;
  TFormWindow(const TFormWindow&) = delete;
  TFormWindow& operator=(const TFormWindow&) = delete;

  void ShowFullScreen() override;
  void SetCursorHidden(bool hidden) override;
  // Full screen to a window of two thirds of the monitor, and back.
  void ToggleFullScreen();
  bool FullScreen() const;
  void Close() override { closed_ = true; }
  bool Closed() const { return closed_; }

  SDL_Renderer* Renderer() const { return renderer_; }
  static uint64_t Now() { return SDL_GetTicks64(); }
  int RefreshRate() const;  // frames per second of the window's display

  std::function<void(SDL_Renderer*, int width, int height)> OnPaint;
  std::function<bool()> Animating;     // true: repaint every frame
  std::function<void()> OnClick;       // a left click in the window
  std::function<void()> OnCloseQuery;  // the desktop asks the window to close
  // A key the menu's shortcuts did not take; repeats of a held key come too.
  std::function<void(SDL_Keycode key)> OnKey;
  std::function<void(int steps)> OnWheel;        // up > 0, down < 0
  std::function<void(bool open)> OnMenuVisible;  // the menu opened or closed
  std::function<void(const std::exception&)> OnError;
  TPopupMenu* PopupMenu = nullptr;
  void AddTimer(TTimer& timer) { timers_.push_back(&timer); }

  // Runs work on the window's thread, from any thread.
  void Post(std::function<void()> work);
  void Invalidate() { dirty_ = true; }

  // The message loop, until Close.
  void Run();
  // Paints now (the loop does this by itself).
  void Paint();

 private:
  void Handle(const SDL_Event& event);
  void Guarded(const std::function<void()>& step);
  int WaitTimeout(uint64_t lastFrame) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint32_t postedEvent_ = 0;
  std::vector<TTimer*> timers_;
  bool closed_ = false;
  bool dirty_ = true;
  bool menuWasVisible_ = false;
};

}  // namespace quillo
