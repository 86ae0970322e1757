#pragma once
// The treasure chest on the tank's sand: its open box with rim, metal bands, lock plate and a heap of coins, and
// its half-round lid with three straps. The chest's frame has its origin at the middle of its floor, y up and z
// towards its front; the lid's frame has the hinge line as its x axis. The v coordinate tells the shaders what a
// surface is: 0 wood, 1 metal, 2 coins, 3 the inside.
#include "places/vol1/aquarium/TankMath.h"
#include "render/TriangleMesh.h"

namespace lum {

constexpr float kChestWood = 0;
constexpr float kChestMetal = 1;
constexpr float kChestCoins = 2;
constexpr float kChestInside = 3;

TriangleMesh chestMesh();
TriangleMesh chestLidMesh();

// One flat quad, its normal (p1 - p0) x (p3 - p0).
void chestQuad(TriangleMesh& mesh, TankVec p0, TankVec p1, TankVec p2, TankVec p3, float v, float uLength);
// A box from x0..x1, y0..0.04 (the rim's height) and z0..z1, its faces pointing out, or in when `inward`.
void chestBox(TriangleMesh& mesh, float x0, float x1, float y0, float z0, float z1, float v, bool inward,
              bool withTop);
// A half-cylinder shell of the lid of the given radius about the hinge's parallel through z = 0.03.
void chestLidArc(TriangleMesh& mesh, float radius, float v, bool inward);

}  // namespace lum
