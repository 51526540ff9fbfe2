/*
 * Shows an SDL information box only when DISPLAY or WAYLAND_DISPLAY is set to a non-empty value;
 * with neither set, or both empty, the call returns at once.
 */
#include "base/os/Env.h"
#include "desktop/MessageBox.h"

#include <SDL.h>

#include <cstdlib>

namespace quillo {

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::optional<std::string> value = Env::Default().Variable(name);
    if (value && !value->empty()) return true;
  }
  return false;
}

}  // namespace

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (HasDisplay())
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

}  // namespace quillo
