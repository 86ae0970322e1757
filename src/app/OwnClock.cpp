#include "app/OwnClock.h"

#include <algorithm>
#include <cmath>

namespace lum::win {

double OwnClock::wait(double period, const PaceClock& clock) {
  const double now = clock.now();
  if (!std::isfinite(now)) return 0;
  if (!hasDeadline_) {
    deadline_ = now + period;
    hasDeadline_ = true;
    return 0;
  }
  const double due = deadline_;
  const double base = now - due > period ? now : due;
  deadline_ = base + period;
  if (!(due > now)) return 0;
  double time = now;
  while (due > time) {
    // Whole milliseconds, rounded up: the pass wakes at or just after its deadline, never before it.
    const double seconds = std::min(due - time, 1.0);
    const int milliseconds = std::max(1, static_cast<int>(std::ceil(seconds * 1000.0)));
    clock.sleepMilliseconds(milliseconds);
    const double after = clock.now();
    if (!std::isfinite(after)) break;
    time = after;
  }
  return std::max(0.0, time - now);
}

}  // namespace lum::win
