#pragma once
// What the cousins' hair hears of the music, as three slow values: `presence` rises smoothly once music is heard
// and falls about two seconds after it stops; `wind` is near 1 while the music is quiet against its peak of the
// last tens of seconds and near 0 while it is at least half that loud; `kick` follows the frame's kick.
#include <array>
#include <span>

namespace lum {

struct HairHearing {
  float presence = 1;
  float wind = 1;
  float kick = 0;
  std::array<double, 3> presenceStages{0, 0, 0};
  std::array<double, 3> windStages{1, 1, 1};
  double lastHeard = -1;  // seconds at which music was last heard; -1 before
  double peak = 0;        // the loudest recent sample, decaying over about 20 s

  // One frame at `now` seconds, `dt` after the previous: the newest samples and the frame's kick.
  void hear(double now, double dt, std::span<const float> samples, float kickStrength, bool kicked);
};

}  // namespace lum
