/*
 * Drives Swoop's shape over time. `SwoopWander::seeded` gives each control point fixed sine
 * frequencies and phases from a private xorshift stream. `catmullRomOpen` evaluates the open
 * spline through the five points. `SwoopShape::advance` counts down a stage timer and sets the
 * `closed`, `knotted` and `surface` weights (0..1), which the caller reads every frame to blend
 * the curve and the surface. The random value passed in chooses each next stage, its length and
 * the next knot.
 */
#include "places/vol1/SwoopMotion.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kTwoPi = 6.283185307179586;

float step(std::uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  // Divides by 2^24 − 1, so the result can reach 1 inclusive.
  return static_cast<float>(x & 0xFFFFFFu) / 16777215.0f;
}

// Quintic smoothstep on x clamped to [0, 1], with zero slope and curvature at both ends; 0.5 maps
// to 0.5.
float smoother(double x) {
  const double t = std::clamp(x, 0.0, 1.0);
  return static_cast<float>(t * t * t * (t * (6 * t - 15) + 10));
}

float catmullRom(float p0, float p1, float p2, float p3, float u) {
  return 0.5f * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                 (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
}

}  // namespace

SwoopWander SwoopWander::seeded(std::uint32_t seed, std::uint32_t k) {
  // Each index starts its stream a golden-ratio stride apart. Frequencies fall in 0.26..1.05 and
  // phases in 0..2π, drawn interleaved.
  std::uint32_t x = seed + k * 0x9E3779B1u;
  SwoopWander wander;
  for (std::size_t j = 0; j < 3; ++j) {
    wander.frequencies[j] = 0.26f + 0.79f * step(x);
    wander.frequencies[3 + j] = 0.26f + 0.79f * step(x);
    wander.phases[j] = static_cast<float>(kTwoPi) * step(x);
    wander.phases[3 + j] = static_cast<float>(kTwoPi) * step(x);
  }
  return wander;
}

std::array<float, 2> catmullRomOpen(const SwoopPoints& points, float t) {
  const float s = 4 * std::clamp(t, 0.0f, 1.0f);
  // Four spans over t. At t = 1, s = 4, so n is held at 3 with u = 1, ending exactly on point 4.
  const int n = std::min(static_cast<int>(std::floor(s)), 3);
  const float u = s - static_cast<float>(n);
  const auto point = [&](int i, int axis) {
    // Mirrored phantom points past each end, e.g. 2·P0 − P1.
    if (i < 0) return 2 * points[0][axis] - points[1][axis];
    if (i > 4) return 2 * points[4][axis] - points[3][axis];
    return points[static_cast<std::size_t>(i)][static_cast<std::size_t>(axis)];
  };
  std::array<float, 2> out{};
  for (int axis = 0; axis < 2; ++axis) {
    out[static_cast<std::size_t>(axis)] =
        catmullRom(point(n - 1, axis), point(n, axis), point(n + 1, axis), point(n + 2, axis), u);
  }
  return out;
}

void SwoopShape::advance(double dt, float b) {
  if (dt <= 0) return;
  // A forced stage pins the weights each step and sets a timer that never runs out.
  if (forced >= 0) {
    stage = forced;
    timer = 1e9;
    // Every forced value except 0 and the bowl closes the curve; only 2 and the non-bowl surface
    // knot it.
    const bool knotWeights = forced == 2 || (forced == 4 && !bowl) || (forced != 0 && forced != 2 && forced != 4);
    closed = knotWeights ? 1.0f : 0.0f;
    knotted = forced == 2 || (forced == 4 && !bowl) ? 1.0f : 0.0f;
    surface = forced == 4 ? 1.0f : 0.0f;
    return;
  }
  timer -= dt;
  const double r = std::max(timer, 0.0);
  const bool ends = timer <= 0;
  switch (stage) {
    case 0:
      closed = knotted = surface = 0;
      if (ends) {
        // A single draw picks both the next stage and its length: the surface (11.2 s) or tying
        // (4.5 s), each with half the chance.
        stage = b < 0.5f ? 4 : 1;
        timer = b < 0.5f ? 11.2 : 4.5;
      }
      break;
    case 1:
      if (ends) {
        closed = knotted = 1;
        stage = 2;
        timer = 20 + 9 * static_cast<double>(b);
      } else {
        // Closing fills the first half of the 4.5 s and knotting the second: at r = 2.25, u = 0.5,
        // so closed is 1 and knotted 0.
        const double u = 1 - r / 4.5;
        closed = smoother(2 * u);
        knotted = smoother(2 * u - 1);
      }
      break;
    case 2:
      closed = knotted = 1;
      if (ends) {
        stage = b < 0.5f ? 4 : 3;
        timer = b < 0.5f ? 11.2 : 4.5;
      }
      break;
    case 3:
      if (ends) {
        closed = knotted = 0;
        // A new knot is chosen only after untying; the open stage that follows lasts 9 to 18 s.
        knot = static_cast<std::int32_t>(std::floor(4 * b)) % 4;
        stage = 0;
        timer = 9 + 9 * static_cast<double>(b);
      } else {
        // The reverse of tying: knotted falls to 0 in the first half and closed in the second.
        const double v = r / 4.5;
        closed = smoother(2 * v);
        knotted = smoother(2 * v - 1);
      }
      break;
    default:
      if (ends) {
        surface = 0;
        stage = 3;
        timer = 4.5;
      } else {
        // The surface weight ramps over the first 2.2 s and then holds. This stage leaves `closed`
        // and `knotted` as they were on entry, so the swept curve stays open after stage 0 and
        // knotted after stage 2.
        surface = smoother((11.2 - r) / 2.2);
      }
      break;
  }
}

}  // namespace lum
