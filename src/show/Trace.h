#pragma once
// Stage times for timing the player: with QUILLO_TRACE=1 in the environment
// each stage is one line on standard error, "quilloviewer: trace: 1.234 s
// STAGE", in seconds since the first stage. Any thread.

#include <string>

namespace quillo {

void Trace(const std::string& stage);

}  // namespace quillo
