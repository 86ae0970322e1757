#pragma once
// Razoz's six warp points on the processor: each is driven by one sixth of the spectrum, kicked by a rise of
// its band level above the level it has grown used to, and pulled back to rest by a damped spring. Each frame
// they are written as the records the warp-field shader reads.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

// The GPU record of one warp point, six floats.
struct WarpPoint {
  float restX = 0;
  float restY = 0;
  float displacementX = 0;
  float displacementY = 0;
  float radius = 0.45f;
  float unused = 0;
};
static_assert(sizeof(WarpPoint) == 24);

// The size of the displacement field for a picture: a sixteenth of each side, at least 8.
std::array<std::uint32_t, 2> morphFieldSize(std::uint32_t width, std::uint32_t height);

class MorphWarp {
 public:
  static constexpr std::size_t kPoints = 6;
  static constexpr double kReach = 1.6;

  // Advances by `step` seconds (0 holds still) at `seconds` with the 192 band levels, and writes each point's
  // record for a picture of `aspect` into `points`.
  void step(double step, double seconds, std::span<const float> bands, float aspect,
            std::array<WarpPoint, kPoints>& points);

  struct State {
    double x = 0, y = 0, vx = 0, vy = 0;
  };
  const std::array<State, kPoints>& states() const { return states_; }
  const std::array<double, kPoints>& levels() const { return levels_; }

  // The largest reach, speed and kick, and the clamp hits, since the last `resetPeaks`.
  double reachPeak() const { return reachPeak_; }
  double speedPeak() const { return speedPeak_; }
  double impulsePeak() const { return impulsePeak_; }
  std::int32_t clampHits() const { return clampHits_; }
  void resetPeaks();

 private:
  std::array<State, kPoints> states_{};
  std::array<double, kPoints> levels_{};
  double reachPeak_ = 0;
  double speedPeak_ = 0;
  double impulsePeak_ = 0;
  std::int32_t clampHits_ = 0;
};

}  // namespace lum
