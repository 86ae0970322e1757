#pragma once
// The program's own clock for monitors whose rate is not a multiple of sixty: each drawing pass sleeps until
// its deadline, a sixtieth of a second after the previous one. A clock that falls more than a period behind
// starts again from the present moment rather than drawing a burst of catch-up pictures.
#include "app/Clock.h"

namespace lum::win {

class OwnClock {
 public:
  // Forgets the deadline; the next pass starts the clock anew without waiting.
  void clear() { hasDeadline_ = false; }

  // Waits for this pass's deadline and sets the next one `period` later; answers the seconds slept.
  double wait(double period, const PaceClock& clock);

 private:
  double deadline_ = 0;
  bool hasDeadline_ = false;
};

}  // namespace lum::win
