#pragma once
// The valley's ground as the balloons and the parachute jumps see it: a flat floor 240 wide whose sides rise
// away from the middle and whose far end rises into hills, gentle rolling ground everywhere, ridges only high on
// the slopes, and the road and its branch cut level into it. The land-map shader draws the same ground.
#include "places/vol4/ValleyBalloons.h"

namespace lum::valley {

// Smooth value noise in [0, 1] over a lattice of hashed corners.
float valueNoise(float x, float y);
// Four octaves of the noise, each turned and scaled against the last; in [0, 1].
float valleyHills(float x, float y);
// Three ridged octaves; in [0, 1].
float valleyRidges(float x, float y);
// The ground before the roads are cut into it.
float valleyLandHeight(float x, float z, const ValleyShape& terrain);
float valleyGroundHeight(float x, float z, const ValleyShape& terrain);

}  // namespace lum::valley
