#pragma once
// Messages to the person at the screen.

#include <string>

namespace quillo {

// Writes text as one line on stderr and, when a display is there, shows it in
// a plain information box with an OK button (returns when it is closed).
void ShowMessage(const std::string& title, const std::string& text);

}  // namespace quillo
