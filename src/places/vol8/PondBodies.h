#pragma once
// The skaters as the show pass draws them: 26 tapered capsules a skater with a colour each, three part capsules
// and a sphere that bound them, and the live ice spray. Partners hold hands at a point between them.
#include <array>
#include <optional>

#include "places/vol8/PondSkaters.h"

namespace lum {

using PondVec = std::array<float, 3>;

struct SkaterBody {
  float bounds[4];
  float partStart[3][4];
  float partEnd[3][4];
  float segmentStart[26][4];
  float segmentEnd[26][4];
  float segmentColour[26][4];
  float sprayBounds[4];
  float sprayList[12][4];
};
static_assert(sizeof(SkaterBody) == 1568);

PondVec handHold(const Skater& self, const Skater& partner);
void poseSkater(const Skater& skater, const std::optional<PondVec>& hold, SkaterBody& body);
void posePondSkaters(const PondSkaters& skaters, SkaterBody* out);

}  // namespace lum
