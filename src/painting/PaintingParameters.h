#pragma once
// The block of 88 rows of four floats that every shader of a painting reads: its camera, far light, knobs, free
// lamps and framing things, and the lamp group the block is traced for.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "painting/Framing.h"

namespace lum {

struct PaintingParameters {
  std::array<std::array<float, 4>, 88> rows{};
};
static_assert(sizeof(PaintingParameters) == 1408);

// Row indices the shaders share.
constexpr int kThingPlaceRow = 15;
constexpr int kThingSizeRow = 39;
constexpr int kThingTurnRow = 63;

// Fills `out` whole from the framing for `lampGroup` (-1 when the framing names none) of `namedGroups`.
PaintingParameters& paintingParameters(PaintingParameters& out, const Framing& framing, float lampGroup,
                                       std::int32_t namedGroups);
// The bakes' blocks (stop-major, `groups` a stop) for the wider picture: a camera view s of the first
// `cameraViews` whose bit of `extraCount` is set keeps the width of scene it shows in the 16 by 10 picture, its lens
// narrowed by 1.6 over the wider picture's shape (its top and bottom are cut); every other block is kept, showing
// more to the sides.
std::vector<PaintingParameters> wideBlocks(std::span<const PaintingParameters> blocks, int groups, int cameraViews,
                                           std::int32_t extraCount);
// A free lamp's colour of luminance 1 for a temperature in kelvin; 6500 K is white.
std::array<float, 3> kelvinColour(float kelvin);

}  // namespace lum
