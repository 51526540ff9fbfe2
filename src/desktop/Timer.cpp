/*
 * A countdown measured from startedAt_: DueAt adds the interval, and Fire ticks at most once per
 * call and restarts from now, so late ticks never queue up.
 */
#include "desktop/Timer.h"

namespace quillo {

TTimer::TTimer(uint32_t interval, Clock clock)
    : interval_(interval), clock_(std::move(clock)), startedAt_(clock_()) {}

void TTimer::SetInterval(uint32_t milliseconds) {
  // Setting the same interval keeps the running countdown.
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  startedAt_ = clock_();
}

std::optional<uint64_t> TTimer::DueAt() const {
  if (interval_ == 0) return std::nullopt;
  return startedAt_ + interval_;
}

void TTimer::Fire() {
  const auto due = DueAt();
  const uint64_t now = clock_();
  if (!due || now < *due) return;
  startedAt_ = now;
  if (OnTimer) OnTimer();
}

}  // namespace quillo
