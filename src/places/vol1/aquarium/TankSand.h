#pragma once
// The goldfish tank's floor and flat meshes. The tank's frame: x from -1 (left) to 1 (right), y up from the floor,
// z from 0 at the front glass to -0.62 at the back; the water's surface lies at y = 0.46. The sand is a seeded
// height field (a rise towards the back, lumps, wandering ripples and a shallow pit with a rim) that is both a
// traced mesh and the height the fish and the props are kept above, so the two always agree for one seed.
#include <cstdint>

#include "places/vol1/aquarium/TankMath.h"
#include "render/TriangleMesh.h"

namespace lum {

constexpr float kTankBack = -0.62f;
constexpr float kTankSurface = 0.46f;

// The sand's height without the pit.
float tankSandBase(float x, float z, std::uint32_t seed);
// The sand's height with the pit: the height the sand mesh has.
float tankSandHeight(float x, float z, std::uint32_t seed);
// The sand over the whole floor, (columns + 1) by (rows + 1) vertices.
TriangleMesh tankSandMesh(int columns, int rows, std::uint32_t seed);
// A flat parallelogram from `origin` spanned by `across` and `along`, its normal across x along.
TriangleMesh tankPlaneMesh(TankVec origin, TankVec across, TankVec along, int columns, int rows);

}  // namespace lum
