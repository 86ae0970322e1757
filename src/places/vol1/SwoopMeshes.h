#pragma once
// Swoop's meshes, rebuilt on the processor every frame: the ribbons (the curve and up to 62 of its past selves
// as glowing strips, the oldest first) and the surface of revolution (the frozen curve turned about a tilted
// axis, with an axis tripod and, now and then, a flying teapot), both coloured from one 512-colour palette.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lum {

// 36 bytes: curve point, offset (side × half-width × normal), side, colour × brightness, alpha.
struct SwoopRibbonVertex {
  float x = 0, y = 0;
  float offsetX = 0, offsetY = 0;
  float side = 0;
  float red = 0, green = 0, blue = 0;
  float alpha = 0;
};
static_assert(sizeof(SwoopRibbonVertex) == 36);

// 36 bytes: position, normal, colour.
struct SwoopSurfaceVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 3> colour{};
};
static_assert(sizeof(SwoopSurfaceVertex) == 36);

inline constexpr std::size_t kSwoopCurvePoints = 128;
inline constexpr std::size_t kSwoopHistory = 64;
// 128 x values, then 128 y values.
using SwoopCurve = std::array<float, 2 * kSwoopCurvePoints>;

// The past curves: the newest at `head`, the k-th older at (head + k) mod 64.
struct SwoopHistory {
  const std::array<SwoopCurve, kSwoopHistory>* curves = nullptr;
  std::int32_t head = 0;
  std::int32_t count = 0;
};

// A teapot flight: its clock (−1: none) and heading (cos P, 0.45 sin P).
struct SwoopTeapotFlight {
  double clock = -1;
  std::array<float, 2> heading{1, 0.35f};
};

// The 512 colours, made once.
const std::array<std::array<float, 3>, 512>& swoopPalette();
// The palette colour of v's fractional part.
std::array<float, 3> swoopColour(double v);

// The ribbons of the history into `out` (emptied first).
void buildSwoopRibbons(const SwoopHistory& history, float hue, std::vector<SwoopRibbonVertex>& out);

// The surface of `curve` swept by `weight` (0..1) of a turn, turned by `spin` about `axis`, the tripod and the
// teapot when it flies, into `out` (emptied first; left empty when weight ≤ 0).
void buildSwoopSurface(const SwoopCurve& curve, float weight, double spin, std::array<float, 3> axis, float hue,
                       const SwoopTeapotFlight& teapot, std::vector<SwoopSurfaceVertex>& out);

}  // namespace lum
