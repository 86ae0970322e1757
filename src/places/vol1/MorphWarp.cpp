/*
 * Moves the six warp points as damped springs that get a kick when their share of the spectrum
 * rises, and writes each point's rest place and displacement into the records the field shader
 * reads. `morphFieldSize` sizes that field on its own. `resetPeaks` clears the diagnostics, which
 * `step` only ever raises.
 */
#include "places/vol1/MorphWarp.h"

#include <algorithm>
#include <cmath>

namespace lum {

std::array<std::uint32_t, 2> morphFieldSize(std::uint32_t width, std::uint32_t height) {
  // A sixteenth of each side, floored at 8. For example, 1920 by 1080 gives 120 by 67, and 100 by
  // 100 gives 8 by 8.
  return {std::max<std::uint32_t>(width / 16, 8), std::max<std::uint32_t>(height / 16, 8)};
}

void MorphWarp::resetPeaks() {
  reachPeak_ = speedPeak_ = impulsePeak_ = 0;
  clampHits_ = 0;
}

void MorphWarp::step(double step, double seconds, std::span<const float> bands, float aspect,
                     std::array<WarpPoint, kPoints>& points) {
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      // Points are numbered row by row. Point k averages bands 32k to 32k + 31, stopping early if
      // `bands` is shorter, so 192 bands cover all six points.
      const std::size_t k = 3 * r + c;
      double sum = 0;
      for (std::size_t b = 32 * k; b < 32 * k + 32 && b < bands.size(); ++b) sum += bands[b];
      const double level = std::clamp(26.0 * sum / 32, 0.0, 1.0);
      // A fixed share of a turn for each point (r = 0, c = 1 gives 433/1024), so each point is
      // kicked along its own heading, which turns slowly with `seconds`.
      const double u = static_cast<double>((1299 * r + 433 * c) % 1024) / 1024;
      const double angle = 6.2831853 * u + seconds * (0.08 + 0.11 * u);
      // While time stands still the levels do not catch up, so a kick would repeat every frame: none is given.
      const double kick = step > 0 ? 9 * std::max(level - levels_[k], 0.0) : 0.0;
      State& state = states_[k];
      state.vx += kick * std::cos(angle);
      state.vy += kick * std::sin(angle);
      // Velocity is updated first and position then uses the new velocity, with stiffness 26 and
      // damping 3.6.
      state.vx += step * (-26 * state.x - 3.6 * state.vx);
      state.vy += step * (-26 * state.y - 3.6 * state.vy);
      state.x += step * state.vx;
      state.y += step * state.vy;
      if (!std::isfinite(state.x) || !std::isfinite(state.y) || !std::isfinite(state.vx) ||
          !std::isfinite(state.vy)) {
        state = State{};
      }
      const double reach = std::hypot(state.x, state.y);
      const double speed = std::hypot(state.vx, state.vy);
      // Reach and speed are recorded before this clamp. Position and velocity shrink by the same
      // factor, so the point keeps its direction of travel.
      if (reach > kReach) {
        const double scale = kReach / reach;
        state.x *= scale;
        state.y *= scale;
        state.vx *= scale;
        state.vy *= scale;
        ++clampHits_;
      }
      reachPeak_ = std::max(reachPeak_, reach);
      speedPeak_ = std::max(speedPeak_, speed);
      impulsePeak_ = std::max(impulsePeak_, kick);
      // The remembered level chases the current one with a 0.18 s time constant. At a 1/60 s step
      // it closes about 9% of the gap.
      if (step > 0) levels_[k] += (1 - std::exp(-step / 0.18)) * (level - levels_[k]);
      WarpPoint& point = points[k];
      // Rest places lie on a 3 by 2 grid. Columns sit at -0.215, 0 and +0.215 times the aspect,
      // which is floored at 0.001, and rows sit at about ±0.143.
      point.restX = static_cast<float>((0.25 * static_cast<double>(c + 1) - 0.5) * 0.86 * std::max(aspect, 0.001f));
      point.restY = static_cast<float>((static_cast<double>(r + 1) / 3 - 0.5) * 0.86);
      point.displacementX = static_cast<float>(state.x);
      point.displacementY = static_cast<float>(state.y);
      point.radius = 0.45f;
      point.unused = 0;
    }
  }
}

}  // namespace lum
