/*
 * Computes the valley's ground height from smoothed, hashed value noise. valleyLandHeight shapes
 * the floor, the sides and the far end, then adds hills and high ridges. valleyGroundHeight
 * flattens the road and its branch into that land. Each cut calls valleyLandHeight at the road's
 * centre, so the level it eases toward follows the uncut land there.
 */
#include "places/vol4/ValleyGround.h"

#include <algorithm>
#include <cmath>

#include "places/vol4/ValleyFields.h"

namespace lum::valley {
namespace {

float fract(float v) { return v - std::floor(v); }

// The hash of a lattice corner, in [0, 1) because it ends in fract.
float corner(float a, float b) {
  const float u = fract(123.34f * a), v = fract(456.21f * b);
  const float s = u * (u + 45.32f) + v * (v + 45.32f);
  return fract((u + s) * (v + s));
}

float smooth(float u) {
  const float c = std::clamp(u, 0.0f, 1.0f);
  return c * c * (3 - 2 * c);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Eases the height toward the level of a road's centre line, 0.25 below the land there: flat across `half` to
// each side, then into the land over a further 5.
float cutRoad(float height, float x, float z, double centre, double slope, float half, float fade,
              const ValleyShape& terrain) {
  // across is the distance perpendicular to a road x = centre(z) with slope dx/dz: the sideways
  // gap times 1/√(slope²+1).
  const auto across = static_cast<float>(std::abs(x - centre) / std::sqrt(slope * slope + 1));
  // e is 0 out to half, then rises to 1 over the next 5. With half 2.4, across 4.9 gives e = 0.5
  // and a = 0.5, halfway between the land and the road's level.
  const float e = std::clamp((across - half) / 5, 0.0f, 1.0f);
  const float a = fade * (1 - smooth(e));
  // The negated test also returns the land unchanged when a is NaN.
  if (!(a > 0)) return height;
  return height + a * (valleyLandHeight(float(centre), z, terrain) - 0.25f - height);
}

}  // namespace

float valueNoise(float x, float y) {
  const float i = std::floor(x), j = std::floor(y);
  const float f = x - i, g = y - j;
  // The smoothstep weights make the blend flat at each lattice point. As a weighted average of the
  // corners it stays within their [0, 1).
  const float sx = f * f * (3 - 2 * f), sy = g * g * (3 - 2 * g);
  return lerp(lerp(corner(i, j), corner(i + 1, j), sx), lerp(corner(i, j + 1), corner(i + 1, j + 1), sx), sy);
}

float valleyHills(float x, float y) {
  float sum = 0, weight = 0.5f;
  // The weights are 0.5, 0.25, 0.125 and 0.0625, summing to the divisor 0.9375.
  for (int octave = 0; octave < 4; ++octave, weight *= 0.5f) {
    sum += weight * valueNoise(x, y);
    // The matrix (1.6, −1.2; 1.2, 1.6) turns by about 37° and doubles the scale, so each octave
    // has twice the frequency of the last.
    const float turnedX = 1.6f * x - 1.2f * y;
    y = 1.2f * x + 1.6f * y;
    x = turnedX;
  }
  return sum / 0.9375f;
}

float valleyRidges(float x, float y) {
  float sum = 0, weight = 0.5f;
  for (int octave = 0; octave < 3; ++octave, weight *= 0.5f) {
    // 1 − |2n − 1| peaks where the noise is 0.5, and squaring narrows the peaks; the weights sum
    // to the divisor 0.875.
    const float ridge = 1 - std::abs(2 * valueNoise(x, y) - 1);
    sum += weight * ridge * ridge;
    const float turnedX = 1.7f * x - 1.1f * y;
    y = 1.1f * x + 1.7f * y;
    x = turnedX;
  }
  return sum / 0.875f;
}

float valleyLandHeight(float x, float z, const ValleyShape& terrain) {
  // k is 0 within 120 of the middle, so the floor is flat and 240 wide. At |x| = 540, k = 1 and
  // the sides stand at 65·(1 − e⁻¹) ≈ 41 with the default shape.
  const float k = std::pow(std::max(std::abs(x) - 120, 0.0f) / 420, 1.6f);
  // The far rise starts at z = 1400 and is full from z = 4200.
  const float base = terrain.sidesRise * (1 - std::exp(-k)) + terrain.farRise * smooth((z - 1400) / 2800);
  const float mean = (terrain.sidesRise + terrain.farRise) / 2;
  // Gentle hills everywhere; ridges only high on the slopes.
  const float high = smooth((base - 0.13f * mean) / (0.74f * mean - 0.13f * mean));
  // The hills add up to ±cover/2 about the base, which is ±6 by default.
  return base + terrain.cover * (valleyHills(x / 260 + 3.1f, z / 260 + 7.7f) - 0.5f) +
         terrain.highCover * valleyRidges(x / 110, z / 110) * high;
}

float valleyGroundHeight(float x, float z, const ValleyShape& terrain) {
  float height = valleyLandHeight(x, z, terrain);
  height = cutRoad(height, x, z, roadX(z), roadSlope(z), 2.4f, 1, terrain);
  // The branch fades in over its first 2 units from z = 500.
  const float branchFade = smooth((z - 500) / 2);
  // The branch is cut after the main road, so where they meet, the branch eases the already-cut
  // height.
  if (branchFade > 0) height = cutRoad(height, x, z, branchX(z), branchSlope(z), 1.6f, branchFade, terrain);
  return height;
}

}  // namespace lum::valley
