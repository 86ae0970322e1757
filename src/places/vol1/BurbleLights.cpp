/*
 * Moves and colours Burble's three lights and builds its teapot. step advances each light's
 * RateWanderer by the frame's beat step and then places every light again from scratch. Position
 * comes from Perlin noise, pulse from the wanderer's phase, and colour from the cycle on a hue
 * circle. placeBurbleTeapot expands the indexed teapot mesh into loose vertices at a fixed
 * distance from the eye.
 */
#include "places/vol1/BurbleLights.h"

#include <algorithm>
#include <cmath>

#include "places/common/OklabColour.h"
#include "places/common/PerlinNoise.h"

namespace lum {
namespace {

constexpr double kSpreadX = 10;
constexpr double kSpreadZ = 11;
constexpr double kLowest = 0.9;
constexpr double kHighest = 4.2;
constexpr double kIntensity = 30;
constexpr double kReach = 5.5;
constexpr float kLightness = 0.615f;
constexpr double kHueStep = 0.31;
constexpr double kNoisePeriod = 38;
constexpr double kLeadHeight = 24;
constexpr double kLeadSpread = 3.2;
constexpr double kLeadReach = 70;
constexpr double kLeadIntensity = 3.4;
constexpr double kLeadFloor = 0.35;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

void BurbleLights::step(double beatStep, double beats, double cycle) {
  for (RateWanderer& wanderer : wanderers_) wanderer.step(beatStep);
  for (std::size_t i = 0; i < kCount; ++i) lights_[i] = place(i, beats, cycle);
}

BurbleLight BurbleLights::place(std::size_t i, double beats, double cycle) const {
  const bool lead = i == 0;
  // Each light reads three noise samples at its own offsets, and only the first coordinate drifts
  // with the beats, one unit every 38 beats.
  const auto k = static_cast<double>(3 * i);
  double noise[3];
  for (int m = 0; m < 3; ++m) {
    noise[m] = perlinNoise(13.71 * (k + m) + beats / kNoisePeriod, 4.19 * (k + m), 7.33 * (k + m));
  }
  const double spread = lead ? kLeadSpread : 1;
  const double e = 0.5 + 0.5 * noise[2];
  double pulse = (1 - std::cos(kTwoPi * wanderers_[i].phase())) / 2;
  // The lead light never drops below 35% brightness, while the small ones square their pulse so
  // they stay dark longer.
  pulse = lead ? kLeadFloor + (1 - kLeadFloor) * pulse : pulse * pulse;
  const LinearRgb colour =
      mostChromatic(kLightness, static_cast<float>(kTwoPi * (cycle + kHueStep * static_cast<double>(i))));
  BurbleLight light;
  light.x = static_cast<float>(spread * 1.35 * noise[0] * kSpreadX);
  light.z = static_cast<float>(spread * 1.35 * noise[1] * kSpreadZ);
  // With e from 0 to 1, the lead light stands between 18 and 30 units high and the small ones
  // between 0.9 and 4.2.
  light.y = static_cast<float>(lead ? (0.75 + 0.5 * e) * kLeadHeight : kLowest + e * (kHighest - kLowest));
  light.intensity = static_cast<float>(pulse * kIntensity * (lead ? kLeadIntensity : 1));
  light.reach = static_cast<float>(lead ? kLeadReach : kReach);
  light.red = colour.red;
  light.green = colour.green;
  light.blue = colour.blue;
  return light;
}

void placeBurbleTeapot(const float eye[3], std::array<BurbleTeapotVertex, kTeapotIndexCount>& vertices) {
  // The elevation angle is 0.1 at eye height 0 and falls as the eye rises; at height 2 it is about
  // 0.1 − 0.205 ≈ −0.105.
  const double a = 0.1 - std::sqrt(2 * std::max(0.0f, eye[1]) / 95.0);
  // 38.586² + 103.01² ≈ 110², so with the sine term the centre is 110 units from the eye.
  const double centre[3] = {eye[0] - 38.586155 * std::cos(a), eye[1] + 110 * std::sin(a),
                            eye[2] - 103.01024 * std::cos(a)};
  // Turns about the vertical axis, then tilts about the x axis; each coefficient pair has unit
  // length, so lengths are kept.
  const auto turn = [](const std::array<float, 3>& p, double out[3]) {
    const double x = 0.8253356 * p[0] + 0.5646425 * p[2];
    const double z = 0.8253356 * p[2] - 0.5646425 * p[0];
    out[0] = x;
    out[1] = 0.9393727 * p[1] - 0.3428978 * z;
    out[2] = 0.3428978 * p[1] + 0.9393727 * z;
  };
  const auto corners = teapotVertices();
  const auto indices = teapotIndices();
  for (std::size_t i = 0; i < kTeapotIndexCount; ++i) {
    const TeapotVertex& corner = corners[indices[i]];
    double p[3], n[3];
    turn({4 * corner.position[0], 4 * corner.position[1], 4 * corner.position[2]}, p);
    turn(corner.normal, n);
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Normals are renormalised after the float turn, and a degenerate normal becomes zero instead
    // of dividing by nothing.
    const double scale = length > 0.000001 ? 1 / length : 0;
    BurbleTeapotVertex& vertex = vertices[i];
    for (int c = 0; c < 3; ++c) {
      vertex.position[c] = static_cast<float>(centre[c] + p[c]);
      vertex.normal[c] = static_cast<float>(n[c] * scale);
    }
    // w is −1 for positions and 0 for normals, as the vertex layout in the header sets.
    vertex.position[3] = -1;
    vertex.normal[3] = 0;
  }
}

}  // namespace lum
