/*
 * Fills the Fireplace's constant block on the processor. placeFlames writes only the fire,
 * placement and flame fields, and aimCamera only the camera's, so each can run alone; the other
 * functions return values. The flames' hash starts from a fixed seed, so each frame a flame keeps
 * its place, rate and phase while the clock and fire state move it.
 */
#include "places/vol2/FireplaceUniforms.h"

#include <algorithm>
#include <cmath>

#include "rays/TraceScale.h"

namespace lum {
namespace {

constexpr float kTanHalfHeight = 0.3443136f;  // a vertical field of view of 38 degrees
constexpr float kWallZ = -3.2f;
constexpr double kMostTracedPixels = 1000000;
constexpr double kMostTracedPixelsOnProcessor = 46656;
constexpr std::uint32_t kFlameSeed = 1174587;

// The flames' hash: a value in 0..1, the same for a flame every frame.
float flameHash(std::uint32_t x) {
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  return float(double(x) / 4294967296.0);
}

std::uint32_t tracedSide(double scale, std::uint32_t side) {
  return std::max<std::uint32_t>(1, std::uint32_t(std::lround(scale * double(side))));
}

}  // namespace

std::uint32_t fireplaceLights(const FireplaceLayout& layout, std::array<FireplaceLight, 4>& lights) {
  // Three 0.7 m square panels sit in the 3.1 m ceiling along z, and a 0.28 by 0.36 m lamp sits
  // 0.55 m in from the left wall.
  const std::array<float, 4> panelU{0.35f, 0, 0, 0}, panelV{0, 0, 0.35f, 0}, panel{13.8f, 10.764f, 7.59f, 0};
  lights[0] = {{0, 3.1f, 1.8f, 0}, panelU, panelV, panel};
  lights[1] = {{0, 3.1f, 0.4f, 0}, panelU, panelV, panel};
  lights[2] = {{0, 3.1f, -1.0f, 0}, panelU, panelV, panel};
  lights[3] = {{0.55f - layout.roomHalfWidth, 1.45f, 1.05f, 0}, {0, 0, 0.14f, 0}, {0, 0.18f, 0, 0},
               {17.5f, 12.25f, 7.7f, 0}};
  return 4;
}

void placeFlames(const FireState& fire, const FireplaceLayout& layout, FireplaceUniforms& uniforms) {
  const float w = layout.openingHalfWidth;
  const float m = std::max(w - 0.12f, 0.2f);
  uniforms.valve = fire.valve;
  uniforms.air = fire.air;
  uniforms.flameCount = 24;
  uniforms.clock = fire.clock;
  uniforms.flameBoxMin = {-0.075f - m, 0.55f, -3.48f};
  uniforms.flash = fire.flash;
  uniforms.flameBoxMax = {m + 0.075f, 1.24f, -3.28f};
  uniforms.zero2 = 0;
  uniforms.openingHalfWidth = w;
  uniforms.openingBottom = 0.55f;
  uniforms.openingTop = 1.25f;
  uniforms.wallZ = kWallZ;
  uniforms.televisionHalfWidth = layout.televisionHalfWidth;
  uniforms.televisionBottom = 1.698f;
  uniforms.televisionTop = layout.televisionTop;
  uniforms.televisionZ = -3.196f;
  uniforms.printsCentreX = layout.surroundHalfWidth + 0.5f;
  uniforms.printsCentreY = 1.95f;
  uniforms.printsHalfSize = 0.34f;
  uniforms.zero3 = 0;
  const float e = std::clamp(fire.air, 0.0f, 1.0f);
  const std::array<float, 2> colour{0.16f * e + 0.42f, 0.2f * e + 0.12f};
  const float tall = (0.7f * fire.valve + 0.3f) * 0.6f;
  const float bright = 13.0f * fire.valve * fire.valve;
  std::uint32_t h = kFlameSeed;
  for (std::size_t i = 0; i < uniforms.flames.size(); ++i) {
    const float o = flameHash(h - 891066u), j = flameHash(h);
    // t spreads the flames evenly over -1..1, so x spans -m..m (m is 12 cm inside the opening, at
    // least 0.2) plus up to 2.5 cm of jitter.
    const float t = float(i) / 23.0f * 2.0f - 1.0f;
    const float sway = std::sin((1.1f * o + 1.7f) * fire.clock + 6.2831855f * o) * 0.28f + 0.72f;
    const float v = 0.45f * fire.low * (o + 0.5f) + sway;
    FireplaceFlame& flame = uniforms.flames[i];
    flame.x = t * m + (j - 0.5f) * 0.05f;
    // Example: valve 1 gives tall 0.6 and bright 13; a flame with o 0.5 and v 1 tops at 0.55 +
    // 0.625 x 0.6 = 0.925 m, with strength 13.
    flame.top = std::max(v, 0.2f) * (0.45f + 0.35f * o) * tall + 0.55f;
    flame.z = -3.38f;
    flame.radius = (0.8f + 0.4f * o) * 0.075f;
    flame.strength = std::max(v, 0.0f) * bright;
    flame.colour = {colour[0] * flame.strength, colour[1] * flame.strength};
    flame.zero = 0;
    h += 0x9E3779B1u;
  }
}

void aimCamera(const std::array<float, 3>& eye, float aim, FireplaceUniforms& uniforms) {
  uniforms.eye = eye;
  uniforms.tanHalfHeight = kTanHalfHeight;
  // The camera looks at height 0.95 + aim on the wall's centre line; right is forward's horizontal
  // perpendicular and up is right x forward, so the picture never rolls.
  const std::array<float, 3> d{0 - eye[0], aim + 0.95f - eye[1], kWallZ - eye[2]};
  const float length = std::sqrt(std::max(1e-12f, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  const std::array<float, 3> f{d[0] / length, d[1] / length, d[2] / length};
  const float flat = std::sqrt(std::max(1e-12f, f[0] * f[0] + f[2] * f[2]));
  const std::array<float, 3> r{-f[2] / flat, 0, f[0] / flat};
  uniforms.forward = f;
  uniforms.right = r;
  uniforms.up = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
}

PixelSize fireplaceTraceSize(std::uint32_t width, std::uint32_t height, bool processor) {
  const double pixels = std::max(1.0, double(width) * double(height));
  const double most = processor ? kMostTracedPixelsOnProcessor : kMostTracedPixels;
  // Example: 1920 by 1080 scales by sqrt(1e6 / 2073600) = 0.694 to 1333 by 750; a drawable under
  // the limit keeps its full size.
  const double scale = std::min(1.0, std::sqrt(most / pixels));
  return {tracedSide(scale, width), tracedSide(scale, height)};
}

std::array<float, 2> sampleJitter(std::uint32_t samples) {
  // All ones gives the offset (-0.5, -0.5); otherwise sample 0 uses Halton point 1, (0.5, 1/3),
  // less a half: (0, -0.167).
  if (samples == 0xFFFFFFFFu) return {-0.5f, -0.5f};
  const std::uint64_t k = std::uint64_t{samples} + 1;
  return {radicalInverse(k, 2) - 0.5f, radicalInverse(k, 3) - 0.5f};
}

}  // namespace lum
