#pragma once
// The pond's string lights: a spiral of bulbs up the big tree behind the pond and a row along the eaves of the two
// nearest lit houses. Their places never change; the boxes of the picture they can touch (and their reflections
// in the ice) follow the aspect, so the show pass can pass over pixels far from any bulb.
#include <cstdint>

namespace lum {

struct SkatingLightsRecord {
  float lightCount = 0;
  float treeCount = 0;
  float zero[2] = {0, 0};
  float treeBox[4];
  float treeReflectionBox[4];
  float eavesBox[4];
  float eavesReflectionBox[4];
  float bulbs[160][8];
};
static_assert(sizeof(SkatingLightsRecord) == 5200);

SkatingLightsRecord skatingLights(float aspect);

// One house of the village: where it stands, its size and turn, how it is built and whether its windows are lit.
struct PondHouse {
  float x, z, width, depth, eaveHeight, ridge, rotation, style, glow, lit;
};
extern const PondHouse kPondHouses[7];

}  // namespace lum
