#pragma once
// What moves in the station hall, gathered once a frame for the shaders: the two figures' bones and tools in
// hall coordinates, the pigeon's body and wings, the capsules the traced hall shades around (the figures' bones
// and tools) and a bounding sphere for each figure and the bird. 3824 bytes.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol5/DepartureFigurePoses.h"
#include "places/vol5/DeparturePigeon.h"

namespace lum {

// The pigeon's place and its five frames: the body, then each wing's inner and outer piece (the +x wing first).
struct BirdRecord {
  FigurePoint position{};
  std::array<BoneTransform, 5> bones{};
};

BirdRecord birdPose(const DepartureBird& bird);

struct FigureCapsule {
  FigurePoint from{};
  FigurePoint to{};
  float radius = 0;
};

struct DepartureLiveRecord {
  static constexpr int kCapsules = 56;
  std::array<std::array<BoneTransform, FigureRig::kBones>, 2> bodies{};
  std::array<BoneTransform, 4> tools{};  // figure one's handle and foot, then figure two's
  std::array<BoneTransform, 5> bird{};
  std::array<std::array<float, 8>, kCapsules> capsules{};  // from and radius, to and 0
  std::array<std::array<float, 4>, 3> spheres{};           // figure one, figure two, the bird
  std::uint32_t capsuleCount = 0;
  std::uint32_t figureOneCapsules = 0;
  std::uint32_t zero[2] = {0, 0};
};
static_assert(sizeof(DepartureLiveRecord) == 3824);

// `toolCapsules`: figure one's handle and foot, figure two's handle and foot, each in its tool's own frame; those
// of radius 0 or less are left out.
void fillLiveRecord(const FigureRig& rig, const std::array<DepartureFigurePose, 2>& poses,
                    const std::array<BoneTransform, 2>& placements,
                    const std::array<std::vector<FigureCapsule>, 4>& toolCapsules, const BirdRecord& bird,
                    float birdRadius, DepartureLiveRecord& record);

}  // namespace lum
