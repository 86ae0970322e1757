#pragma once
// What moves Swoop's curve: five control points wandering on sums of sines, the open Catmull-Rom spline through
// them, and the stage machine that closes the curve, folds it into a knot, opens it again or freezes it into a
// surface of revolution.
#include <array>
#include <cstdint>

namespace lum {

struct SwoopWander {
  std::array<float, 6> frequencies{};  // 0..2 for x, 3..5 for y
  std::array<float, 6> phases{};

  // The wander of control point `k` from the seed `seed`.
  static SwoopWander seeded(std::uint32_t seed, std::uint32_t k);
};

using SwoopPoints = std::array<std::array<float, 2>, 5>;

// The uniform Catmull-Rom spline through five points at t (0..1), with a mirrored point before the first and
// after the last.
std::array<float, 2> catmullRomOpen(const SwoopPoints& points, float t);

// The stages: 0 open, 1 tying, 2 knot, 3 untying, 4 surface.
struct SwoopShape {
  std::int32_t stage = 0;
  double timer = 9.0;
  std::int32_t knot = 0;
  float closed = 0;
  float knotted = 0;
  float surface = 0;
  std::int32_t forced = -1;
  bool bowl = false;

  // One step of dt seconds with the random number b in [0, 1).
  void advance(double dt, float b);
};

struct SwoopKnot {
  int p;
  int q;
  float scale;
};
inline constexpr std::array<SwoopKnot, 4> kSwoopKnots = {{{2, 3, 0.26f}, {2, 5, 0.25f}, {3, 4, 0.24f}, {1, 0, 0.30f}}};

}  // namespace lum
