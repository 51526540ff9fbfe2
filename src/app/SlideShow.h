#pragma once
// The slide-show window on the desktop: builds the window and its parts on
// SDL2, reads the open table's slides on a worker thread, starts the show and
// runs the window until it closes.

#include <functional>
#include <string>

#include "app/PlayChoices.h"
#include "show/RecordSource.h"

namespace quillo {

using ErrorReport = std::function<void(const std::string& message)>;

// Returns when the window has closed: false when no slide of the show could
// be shown. Errors while the show runs go to report; a slide skipped is told
// on standard error.
// display: the monitor (from 0), or -1 for the desktop's choice.
bool StartSlideShow(IRecordSource& table, const std::string& title, PlayChoices play, int display,
                    const ErrorReport& report);

}  // namespace quillo
