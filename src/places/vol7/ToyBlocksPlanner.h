#pragma once
// What to build next from the blocks as they lie: which cubes stay as foundations, whether the arch spans two of
// them, how many towers rise and how tall, and which block goes where in which order. A pure function of the
// snapshot. Also where a stray block may be put down on the mat.
#include <array>
#include <cstdint>
#include <optional>

#include "places/vol7/ToyBlocksGeometry.h"

namespace lum {

struct ToyBlocksStep {
  std::int32_t block = -1;
  std::int32_t beneath = -1;
  std::int32_t secondBeneath = -1;  // the arch's second foot
  BodyPose pose = toyBlocksPose({0, 0, 0}, 0);
};

struct ToyBlocksPlan {
  std::array<ToyBlocksStep, kToyBlockCount> steps{};
  std::int32_t stepCount = 0;
  std::array<std::uint8_t, kToyBlockCount> keep{};
  std::int32_t towerCount = 0;
  std::uint8_t bridge = 0;
  float rowDepth = 0;
};

// Whether block j is a free cube that a tower could rise on: square, at rest on the mat or floor, not too near
// the viewer, with nothing on it, room for a cube on top and two cubes' height in view.
bool toyBlocksCandidate(const ToyBlocksSnapshot& snapshot, int j);
// The plan for the snapshot; an empty plan (no steps) when no cube is free to build on.
ToyBlocksPlan toyBlocksPlan(const ToyBlocksSnapshot& snapshot);
// The arch across two cubes: centred between them, resting on the higher top, its x axis from u towards v.
BodyPose toyBlocksArchPose(const BodyPose& u, const BodyPose& v);
// A place on the mat for the block near `centre` (x, z) turned by `yaw`, clear of the blocks and the plan; with
// `keepVisible`, never in front of what is being built. Nothing when no ring around the centre has room.
std::optional<BodyPose> toyBlocksFloorSpot(const ToyBlocksSnapshot& snapshot, const ToyBlocksPlan& plan, int block,
                                           float centreX, float centreZ, bool keepVisible, float yaw);

}  // namespace lum
