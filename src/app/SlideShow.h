#pragma once
// The slide-show window on the desktop: builds the window and its parts on
// SDL2, gives the form the open table, starts the show and runs the window
// until it closes.

#include <functional>
#include <string>

#include "app/RecordSource.h"

namespace quillo {

using ErrorReport = std::function<void(const std::string& message)>;

// Returns when the window has closed. Errors while the show runs go to report.
void StartSlideShow(IRecordSource& table, const std::string& title, const ErrorReport& report);

}  // namespace quillo
