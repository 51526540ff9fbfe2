#pragma once
// Messages to the person at the screen.

#include <string>

namespace quillo {

// Shows text in a plain information box with an OK button when a display is
// there, and returns when it is closed; without a display it does nothing.
void ShowMessageBox(const std::string& title, const std::string& text);

}  // namespace quillo
