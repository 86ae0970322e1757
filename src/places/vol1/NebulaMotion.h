#pragma once
// What the music does to the nebula, worked out on the processor: a drift phase that creeps and runs faster on
// the bass, a loudness spring, and a sway that follows slow swells whose size the loudness sets. The swells
// come from a schedule of 26-second windows, each holding one raised-cosine pulse of its own length and size,
// alternating in sign, then a rest.
#include <cstdint>

namespace lum {

// One window of the swell schedule: the share of the window its pulse lasts, and the pulse's size.
struct NebulaWindow {
  double length = 0;
  double amplitude = 0;
};

NebulaWindow nebulaWindow(std::uint64_t index);
// The swell at `seconds` (negative seconds count as 0).
double nebulaSwell(double seconds);
// The sub-steps a spring integrates `dt` in: one more than the whole multiples of a quarter of its time
// constant, at most 64.
int springSubSteps(double dt, double timeConstant);

class NebulaMotion {
 public:
  // Advances by `dt` seconds at `seconds` with the frame's mean band levels; a dt of 0 or less holds still.
  void step(double dt, double seconds, float low, float mid, float high);

  double drift() const { return drift_; }
  double energy() const { return energy_; }
  double sway() const { return sway_; }
  double swayRate() const { return swayRate_; }

 private:
  double drift_ = 0;
  double energy_ = 0;
  double energyRate_ = 0;
  double sway_ = 0;
  double swayRate_ = 0;
};

}  // namespace lum
