#pragma once
// TTimer: a countdown on the application's clock (ms). The application loop
// asks for the next due time and calls Fire when it has come.
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "desktop/Controls.h"

namespace quillo {

class TTimer : public ITimer {
 public:
  using Clock = std::function<uint64_t()>;  // milliseconds, never going back

  TTimer(uint32_t interval, Clock clock);

  void SetInterval(uint32_t milliseconds) override;
  void Restart() override { startedAt_ = clock_(); }
  uint32_t Interval() const { return interval_; }
  std::function<void()> OnTimer;

  // When the next tick is due; none while the interval is 0.
  std::optional<uint64_t> DueAt() const;
  // Ticks once when due (OnTimer) and starts the next countdown.
  void Fire();

 private:
  uint32_t interval_;
  Clock clock_;
  uint64_t startedAt_;
};

}  // namespace quillo
