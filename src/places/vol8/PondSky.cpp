/*
 * Builds the pond's light as nine spherical-harmonic coefficients per colour channel, stored three
 * channels per coefficient. The dusk sky's radiance is integrated over the upper hemisphere, and
 * the ice's light below the horizon mixes the mirrored sky with the ice's own brightness under
 * that sky.
 */
#include "places/vol8/PondSky.h"

#include <algorithm>
#include <cmath>

namespace lum {

namespace {

constexpr float kPi = 3.14159265f;

std::array<float, 3> mixColour(std::array<float, 3> colour, float weight, float r, float g, float b) {
  return {colour[0] + weight * r, colour[1] + weight * g, colour[2] + weight * b};
}

// The weight is the sample's solid angle, so the sums integrate radiance times each basis value.
void addSample(PondLight& light, const std::array<float, 3>& radiance, float x, float y, float z, float weight) {
  const std::array<float, 9> terms = pondShTerms(x, y, z);
  for (int k = 0; k < 9; ++k) {
    for (int c = 0; c < 3; ++c) light[3 * k + c] += radiance[c] * terms[k] * weight;
  }
}

}  // namespace

// Real spherical-harmonic basis values for bands 0 to 2 at a unit direction.
std::array<float, 9> pondShTerms(float x, float y, float z) {
  return {0.282095f,          0.488603f * y,          0.488603f * z,       0.488603f * x,
          1.092548f * x * y,  1.092548f * y * z,      0.315392f * (3 * z * z - 1), 1.092548f * x * z,
          0.546274f * (x * x - y * y)};
}

std::array<float, 3> duskSkyRadiance(float x, float y, float z) {
  // y is clamped to [0, 1], so directions below the horizon get the horizon colour; azimuth counts
  // from 0.3 rad off +z, wrapped to ±pi.
  const float e = std::asin(std::clamp(y, 0.0f, 1.0f));
  float d = std::atan2(x, z) - 0.3f;
  if (d > kPi) d -= 2 * kPi;
  if (d < -kPi) d += 2 * kPi;
  // Narrow and wide lobes around that azimuth; the glows they weight fade with elevation over
  // scales of 0.055 to 0.45 rad.
  const float g1 = std::exp(-d * d / 0.55f), g2 = std::exp(-d * d / 2.6f);
  float t = std::clamp(std::pow(e / (kPi / 2), 0.55f), 0.0f, 1.0f);
  t = t * t * (3 - 2 * t);
  std::array<float, 3> colour = {(1 - t) * 0.17f + t * 0.045f, (1 - t) * 0.19f + t * 0.08f,
                                 (1 - t) * 0.25f + t * 0.175f};
  colour = mixColour(colour, (1 - g2) * std::exp(-(e - 0.1f) * (e - 0.1f) / 0.0045f), 0.075f, 0.05f, 0.06f);
  colour = mixColour(colour, 2.1f * g1 * std::exp(-e / 0.055f), 1, 0.5f, 0.22f);
  colour = mixColour(colour, 0.95f * g1 * std::exp(-e / 0.17f), 1, 0.78f, 0.52f);
  colour = mixColour(colour, 0.3f * g1 * std::exp(-e / 0.45f), 0.62f, 0.66f, 0.68f);
  return mixColour(colour, 0.3f * g2 * std::exp(-e / 0.12f), 0.85f, 0.55f, 0.42f);
}

PondLight duskSkyLight() {
  PondLight light{};
  // Midpoints uniform in y and azimuth each cover dy times dphi of solid angle, 2pi in all; the
  // lower hemisphere adds nothing.
  const float weight = (1.0f / 48) * (2 * kPi / 128);
  for (int k = 0; k < 48; ++k) {
    const float y = (k + 0.5f) / 48, across = std::sqrt(std::max(0.0f, 1 - y * y));
    for (int j = 0; j < 128; ++j) {
      const float phi = (j + 0.5f) * 2 * kPi / 128;
      const float x = across * std::sin(phi), z = across * std::cos(phi);
      addSample(light, duskSkyRadiance(x, y, z), x, y, z, weight);
    }
  }
  return light;
}

PondLight iceLight(const PondLight& sky, float albedo) {
  // The sky's cosine-weighted light on an upward face, over pi: how bright the ice itself is.
  constexpr float kUpward[9] = {0.282095f, 0.32573533f, 0, 0, 0, 0, -0.078848f, 0, -0.1365685f};
  std::array<float, 3> ground{};
  for (int c = 0; c < 3; ++c) {
    float sum = 0;
    for (int k = 0; k < 9; ++k) sum += kUpward[k] * sky[3 * k + c];
    ground[c] = std::isnan(sum) ? 0.0f : albedo * std::max(0.0f, sum);
  }
  PondLight light{};
  const float weight = (1.0f / 24) * (2 * kPi / 64);
  for (int k = 0; k < 24; ++k) {
    const float y = -(k + 0.5f) / 24, across = std::sqrt(std::max(0.0f, 1 - y * y));
    // Schlick's form with a 0.03 base: grazing directions mirror the sky and steep ones show the
    // ice's brightness; y = -0.5 gives about 0.06.
    const float mirror = 0.03f + 0.97f * std::pow(1 + y, 5.0f);
    for (int j = 0; j < 64; ++j) {
      const float phi = (j + 0.5f) * 2 * kPi / 64;
      const float x = across * std::sin(phi), z = across * std::cos(phi);
      const std::array<float, 3> mirrored = duskSkyRadiance(x, -y, z);
      std::array<float, 3> radiance{};
      for (int c = 0; c < 3; ++c) radiance[c] = mirror * mirrored[c] + (1 - mirror) * ground[c];
      addSample(light, radiance, x, y, z, weight);
    }
  }
  return light;
}

}  // namespace lum
