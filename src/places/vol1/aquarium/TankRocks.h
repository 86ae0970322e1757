#pragma once
// The six lumpy rocks by the tank's side glasses: each a seeded bumpy icosphere, squashed on top, cut flat below
// and stretched to its own size. Rock surfaces carry v between 4.01 and 4.99 (4 plus their height) and u round
// their middle, with the seam and the poles given their own vertices so the shaders' u never jumps in a triangle.
#include <array>
#include <cstdint>

#include "places/vol1/aquarium/TankMath.h"
#include "render/TriangleMesh.h"

namespace lum {

struct TankRock {
  float x = 0;
  float z = 0;
  TankVec scale;  // the radius along x, y and z before the bumps
  std::uint32_t seed = 0;
};

constexpr std::array<TankRock, 6> kTankRocks{{
    {-0.82f, -0.47f, {0.11f, 0.21f, 0.09f}, 11},
    {-0.69f, -0.53f, {0.08f, 0.11f, 0.06f}, 12},
    {-0.88f, -0.33f, {0.06f, 0.08f, 0.05f}, 13},
    {0.83f, -0.48f, {0.10f, 0.18f, 0.09f}, 21},
    {0.70f, -0.54f, {0.07f, 0.13f, 0.06f}, 22},
    {0.89f, -0.35f, {0.05f, 0.09f, 0.05f}, 23},
}};

// The unit sphere as an icosahedron subdivided `levels` times; normals equal positions.
TriangleMesh icosphereMesh(int levels);
// One rock in its own frame, centred at the origin.
TriangleMesh tankRockMesh(int levels, std::uint32_t seed, TankVec scale);

}  // namespace lum
