#pragma once
// The two camping cows' dance, on the processor once a frame: a groove that follows whether sound is present
// through a critically damped spring; with sound the cows bounce on every beat (an accent every fourth), sway over
// eight-beat phrases and step in turn; in silence they drift back to slow idle motions of the place clock. A surge
// makes both hop once. The bones kernel reads the fourteen poses.
#include <array>

namespace lum {

struct CampingDanceInput {
  double clock = 0;         // the place clock, seconds
  double step = 0;          // seconds since the last frame, 0 while paused
  double beat = 0;          // the hearing record's beat position, in beats
  bool soundPresent = false;
  bool surge = false;       // a surge began this frame
};

class CampingDance {
 public:
  void update(const CampingDanceInput& input);

  // Cow one's seven values, then cow two's: bounce, sway, sway echo, first step, second step, hop, 0.
  std::array<float, 14> poses{};
  double follower = 0;
  double groove = 0;
  double grooveSpeed = 0;
  double lastHop = -1e9;
};

}  // namespace lum
