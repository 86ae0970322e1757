#pragma once
// The shell's one clock: every time the shell reads is seconds of the steady clock, so that differences never
// jump with the wall clock. The pace's waits read the clock and sleep through PaceClock, so that tests can
// drive time themselves.

namespace lum::win {

// The steady clock's reading in seconds since its epoch.
double secondsNow();

// The clock and the sleep the frame pace waits with.
class PaceClock {
 public:
  virtual ~PaceClock() = default;
  virtual double now() const = 0;
  // Sleeps at least the given whole milliseconds (never spins).
  virtual void sleepMilliseconds(int milliseconds) const = 0;
};

// The steady clock with the thread's real sleep.
const PaceClock& steadyPaceClock();

}  // namespace lum::win
