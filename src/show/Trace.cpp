/*
 * Writes a timed stage line to standard error when tracing is on.
 */
#include "base/os/Env.h"
#include "show/Trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillo {

void Trace(const std::string& stage) {
  // Both statics are set once, on the first call, so times count from that call even when tracing
  // is off.
  static const bool enabled = [] {
    return Env::Default().Variable("QUILLO_TRACE") == "1";
  }();
  static const auto start = std::chrono::steady_clock::now();
  if (!enabled) return;
  const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "quilloviewer: trace: %.3f s %s\n", since.count(), stage.c_str());
}

}  // namespace quillo
