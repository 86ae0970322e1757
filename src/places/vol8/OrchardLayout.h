#pragma once
// Which trees of the orchard's 32 x 24 cells the fixed eye sees and which cast shadows into the sun's map, at
// which level of detail, grouped into runs of one kind and level for instanced drawing, and the patches of grass
// planted in four rings around the eye. It depends only on the picture's aspect, so the world rebuilds it only
// when the aspect changes.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol8/OrchardVector.h"

namespace lum {

struct OrchardTreeSpot {
  std::int32_t column = 0, row = 0, kind = 0;
  std::int32_t level = 0;  // detail, 0 (finest) to 3; 4 past the coarsest, in a coarser orchard only
  float distance = 0;  // from the eye's ground point
};

struct OrchardBatch {
  std::uint32_t firstInstance = 0;
  std::uint32_t instanceCount = 0;
  std::int32_t kind = 0, level = 0;
};
static_assert(sizeof(OrchardBatch) == 16);

struct OrchardGrassPatch {
  float leastX = 0, size = 0, leastZ = 0, distance = 0;
};
static_assert(sizeof(OrchardGrassPatch) == 16);

struct OrchardGrassBand {
  std::uint32_t firstPatch = 0;
  std::uint32_t bladesPerPatch = 0;
  float patchSize = 0;
  float bladeSize = 0;
  std::uint32_t zero = 0;
};
static_assert(sizeof(OrchardGrassBand) == 20);

// The fixed eye at the orchard's edge, looking in along the rows.
struct OrchardEye {
  static constexpr orchard::Point position{-2, 1.62f, 0, 0};
  static constexpr orchard::Point forward{0.97743195f, 0.034992855f, -0.20833223f, 0};
  static constexpr orchard::Point right{0.2084599f, -0.0f, 0.978031f, 0};
  static constexpr orchard::Point up{-0.034224097f, 0.9993876f, 0.007294607f, 0};
  static constexpr float tanY = 0.4142f;
  static constexpr float secY = 1.082387f;
};

struct OrchardLayout {
  float aspect = 0;
  std::vector<OrchardTreeSpot> spots;  // the eye's, then the sun's
  std::vector<OrchardBatch> viewBatches;
  std::vector<OrchardBatch> sunBatches;
  std::vector<OrchardGrassPatch> grassPatches;  // band by band
  std::array<OrchardGrassBand, 4> grassBands{};
  orchard::Point sunRight, sunUp, sunForward, sunCentre;
  std::array<float, 3> sunExtent = {1, 1, 1};
  float sunConstant = 0.01f;

  // Levels of detail every tree is taken down, the farthest (past 70 m) put past the coarsest, at level 4, in view
  // and in the sun's map alike; a coarser orchard also keeps an eighth of the grass blades.
  std::int32_t coarser = 0;

  OrchardLayout() = default;
  explicit OrchardLayout(float forAspect, std::int32_t coarserBy = 0);
};

}  // namespace lum
