#pragma once
// The tick clock of the paces that draw on every pass (our own clock, or every refresh of a slow monitor): each
// new picture's nominal step is a whole number of sixtieths of a second, counted against the run's clock, so
// that places move at the same speed whatever the passes' jitter. A pass that comes very late is granted at most
// four ticks and the clock is anchored again, rather than making the place jump.
#include <cstdint>

namespace lum::win {

class TickClock {
 public:
  // The nominal step, in ticks of 1/60 s (at least 1), of a pass at run time `runSeconds` (the steady clock less
  // the time kept paused). Every refresh rounds the ticks due to the nearest whole one; our own clock grants
  // whole ticks only.
  std::uint32_t step(double runSeconds, bool everyRefresh);

 private:
  bool started_ = false;
  double origin_ = 0;
  std::uint64_t ticks_ = 0;
  double lastCounted_ = 0;
};

}  // namespace lum::win
