#pragma once
// Where and how a goldfish stands when fully posed at home at a given beat: a slow sway, a bob on every beat,
// a rock for the fish that does no tricks, and the five tricks (a nod, a barrel roll, a loop, a circle and a
// spin), each of which starts and ends on the plain pose so that it blends in and out without a jump.
#include <array>

#include "places/vol1/aquarium/GoldfishRecords.h"

namespace lum {

struct GoldfishStance {
  TankVec position;
  TankVec forward;
  TankVec up;
};

GoldfishStance goldfishPose(const Goldfish& fish, double beats);

// The unit quaternion (w, x, y, z) of the rotation whose columns are forward, up and forward x up.
std::array<float, 4> quaternionFromAxes(TankVec forward, TankVec up);
// The spherical blend by k from the fish's orientation to the stance's; forward and up of the result.
GoldfishStance blendedStance(const GoldfishStance& from, const GoldfishStance& to, float k);

}  // namespace lum
