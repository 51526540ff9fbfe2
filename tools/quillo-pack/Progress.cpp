/*
 * Draws a text progress bar on standard error, only when standard error is a terminal. It is
 * redrawn at construction and after each Step. The destructor ends the bar's line.
 */
#include "Progress.h"

#include <cstdio>

#include "base/os/Env.h"

namespace quillo::pack {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

Progress::Progress(std::string label, int64_t total)
    : label_(std::move(label)), total_(total), shown_(Env::Default().ErrorIsTerminal()) {
  Draw();
}

Progress::~Progress() {
  if (shown_) std::fputc('\n', stderr);
}

void Progress::Step(int64_t bytes) {
  ++done_;
  bytes_ += bytes;
  Draw();
}

void Progress::Draw() {
  if (!shown_) return;
  // With 40 slides in total and 10 done, 10 × 30 / 40 = 7 cells are filled. A total of zero draws
  // a full bar instead of dividing by zero.
  const int filled = total_ > 0 ? static_cast<int>(done_ * kBarWidth / total_) : kBarWidth;
  // The leading '\r' rewrites the same terminal line on each step.
  std::fprintf(stderr, "\r%s [%s%s] %lld/%lld, %.1f MB", label_.c_str(),
               std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
               static_cast<long long>(done_), static_cast<long long>(total_), bytes_ / 1e6);
  std::fflush(stderr);
}

}  // namespace quillo::pack
