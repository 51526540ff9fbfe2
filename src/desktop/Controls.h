#pragma once
// The parts of a window that the application logic drives: the window itself
// (full screen, mouse cursor, closing), a text label over it and a timer.
// Used on the user-interface thread.

#include <cstdint>
#include <string>

#include "base/CaptionLabel.h"

namespace quillo {

class IFormWindow {
 public:
  virtual ~IFormWindow() = default;
  virtual void ShowFullScreen() = 0;  // shown, maximised, without border
  virtual void SetCursorHidden(bool hidden) = 0;
  virtual void Close() = 0;  // the window goes away and the application ends
};

// A caption: docked and styled as ICaptionLabel says, transparent over the
// picture, its text in UTF-8.
class ILabel : public ICaptionLabel {
 public:
  virtual void SetText(const std::string& text) = 0;
};

// Ticks every interval ms. Setting the interval it already has leaves the
// running countdown alone; another value restarts it; 0 stops the ticks.
class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void SetInterval(uint32_t milliseconds) = 0;
  // Starts the countdown afresh from now.
  virtual void Restart() = 0;
};

}  // namespace quillo
