/*
 * Fills the shader block from a framing: camera, focus and stops, far light, knobs, up to three
 * free lamps coloured by temperature, and each framing thing's place, size and turn. The block is
 * reset first, so rows for lamps that are off or things that are absent stay zero. kelvinColour
 * gives the lamps' colours, and wideBlocks copies the bakes' blocks, narrowing the lens of chosen
 * camera views.
 */
#include "painting/PaintingParameters.h"

#include <algorithm>
#include <cmath>

#include "painting/ThingPlace.h"

namespace lum {
namespace {

// Degrees to radians; the framing's angles are in degrees.
constexpr float kRadians = 0.017453292f;
constexpr float kWideShape = 4266.0f / 1200.0f;  // the wider picture's width over its height

// Linear sRGB of the Planckian locus at `t` kelvin (the cubic splines of Kang et al.), Y = 1.
std::array<double, 3> locusColour(double t) {
  // Temperatures outside 1667 to 25000 K take the colour at the nearer end.
  t = std::clamp(t, 1667.0, 25000.0);
  const double k = 1e3 / t, k2 = k * k, k3 = k2 * k;
  // Chromaticity x is a cubic in 1000/t that switches at 4000 K; y is then a cubic in x that
  // switches at 2222 and 4000 K.
  const double x = t < 4000 ? -0.2661239 * k3 - 0.2343589 * k2 + 0.8776956 * k + 0.179910
                            : -3.0258469 * k3 + 2.1070379 * k2 + 0.2226347 * k + 0.240390;
  const double x2 = x * x, x3 = x2 * x;
  const double y = t < 2222   ? -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683
                   : t < 4000 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                              : 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
  // With Y = 1, X = x/y and Z = (1-x-y)/y are put through the XYZ to linear sRGB matrix.
  const double cx = x / y, cz = (1 - x - y) / y;
  return {3.2406 * cx - 1.5372 - 0.4986 * cz, -0.9689 * cx + 1.8758 + 0.0415 * cz, 0.0557 * cx - 0.2040 + 1.0570 * cz};
}

// A NaN or infinite light value becomes the fallback, so it cannot spread through the block.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

std::array<float, 3> kelvinColour(float kelvin) {
  // Dividing by the 6500 K colour makes 6500 K (1,1,1); the floor below keeps the division finite
  // when every channel clamps to zero.
  const std::array<double, 3> white = locusColour(6500), colour = locusColour(kelvin);
  std::array<double, 3> c{};
  for (int i = 0; i < 3; ++i) c[i] = std::max(0.0, colour[i] / white[i]);
  const double luminance = std::max(0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2], 1e-6);
  return {static_cast<float>(c[0] / luminance), static_cast<float>(c[1] / luminance),
          static_cast<float>(c[2] / luminance)};
}

std::vector<PaintingParameters> wideBlocks(std::span<const PaintingParameters> blocks, int groups, int cameraViews,
                                           std::int32_t extraCount) {
  std::vector<PaintingParameters> wide(blocks.begin(), blocks.end());
  // For extraCount 5 and two groups, views 0 and 2 match, and blocks 0, 1, 4 and 5 have row 0's
  // lens multiplied by 1.6/3.555, about 0.45.
  for (int view = 0; view < std::min(cameraViews, 32); ++view) {
    if ((static_cast<std::uint32_t>(extraCount) >> view & 1u) == 0) continue;
    for (int g = 0; g < groups; ++g) {
      const auto b = static_cast<std::size_t>(view * groups + g);
      if (b < wide.size()) wide[b].rows[0][3] *= 1.6f / kWideShape;
    }
  }
  return wide;
}

PaintingParameters& paintingParameters(PaintingParameters& out, const Framing& framing, float lampGroup,
                                       std::int32_t namedGroups) {
  out = PaintingParameters{};
  auto& r = out.rows;
  const auto& eye = framing.eye;
  const auto& look = framing.look;
  // The lens value runs from 1 at 12 mm down to 0.04 at 300 mm.
  r[0] = {eye[0], eye[1], eye[2], 12.0f / std::clamp(framing.focalLength, 12.0f, 300.0f)};
  r[1] = {look[0], look[1], look[2], framing.tilt * kRadians};
  const float distance = std::hypot(look[0] - eye[0], look[1] - eye[1], look[2] - eye[2]);
  // A focus of zero or less means focusing at the eye-to-look distance, which is at least 0.01.
  r[2] = {std::max(framing.blur, 0.0f), framing.focus > 0 ? framing.focus : std::max(distance, 0.01f),
          framing.stops, lampGroup};
  const float strength = finiteOr(framing.light[2], 0);
  r[3] = {finiteOr(framing.light[0], 0) * kRadians, finiteOr(framing.light[1], 0) * kRadians,
          std::max(strength, 0.0f), 0};
  for (int k = 0; k < 4; ++k) r[5 + k] = framing.knobs[k];
  for (int l = 0; l < 3; ++l) {
    const FramingLamp& lamp = framing.freeLamps[l];
    if (lamp.on != 1) continue;
    r[9 + l] = {lamp.x, lamp.y, lamp.z, std::clamp(lamp.radius, 0.01f, 5.0f)};
    const std::array<float, 3> colour = kelvinColour(lamp.kelvin);
    // Power is clamped to ±16 stops; a power of 1 gives a scale of 2 × 2 = 4.
    const float scale = 2.0f * std::exp2(std::clamp(lamp.power, -16.0f, 16.0f));
    r[12 + l] = {colour[0] * scale, colour[1] * scale, colour[2] * scale, static_cast<float>(namedGroups)};
  }
  for (int i = 0; i < kFramingThings; ++i) {
    const FramingThing& thing = framing.things[i];
    if (thing.present != 1) {
      // An absent thing still gets an unturned turn row (cos 1, sin 0).
      r[kThingTurnRow + i] = {1, 0, 0, 0};
      continue;
    }
    const ThingPlace place = thingPlace(framing, static_cast<std::uint32_t>(i));
    r[kThingPlaceRow + i] = {place.x, place.y, place.z, place.shown == 1 ? 1.0f : 0.0f};
    r[kThingSizeRow + i] = {thing.width, thing.height, thing.depth, 0};
    const float turn = place.turn * kRadians;
    // The fourth value holds the cord, clamped to [0, 1] when given, else 0.
    r[kThingTurnRow + i] = {std::cos(turn), std::sin(turn), turn,
                            thing.cordGiven ? std::clamp(thing.cord, 0.0f, 1.0f) : 0.0f};
  }
  return out;
}

}  // namespace lum
