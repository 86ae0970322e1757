#pragma once
// The dancer's skeleton: the pose of a frame becomes fifteen rounded strokes (torso, shoulders, pelvis, two-bone
// arms and legs reaching for the hands and feet, mittens, neck and head). A diagnostic, switched on by
// LUM_KNEE_CHECK with verbose lines, reports frames in which a knee bends against the dancer's facing.
#include <array>
#include <cstdint>

#include "places/vol1/dancer/ShoetapRecords.h"

namespace lum {

inline constexpr int kShoetapCapsules = 15;
using ShoetapCapsules = std::array<ShoetapCapsule, kShoetapCapsules>;

// Capsule numbers the portrait's drawing order names.
enum ShoetapBone : int {
  kTorso = 0,
  kShoulders,
  kPelvis,
  kLeftUpperArm,
  kLeftForearm,
  kRightUpperArm,
  kRightForearm,
  kLeftThigh,
  kLeftShin,
  kRightThigh,
  kRightShin,
  kLeftMitten,
  kRightMitten,
  kNeck,
  kHead,
};

// The middle joint of a limb of lengths `upper` and `lower` from `root` reaching for `target`, bending to the
// side `bend` (±1, or between); the end joint is the target itself.
ShoetapPoint solveLimb(ShoetapPoint root, ShoetapPoint target, float upper, float lower, float bend);

// A foot's target moved so that the leg leans at most about 0.28 radians from straight down.
ShoetapPoint limitLeg(ShoetapPoint hip, ShoetapPoint target);

// Fills the fifteen capsules of the pose; answers 15, or 0 without an output.
int shoetapSkeleton(const ShoetapPose& pose, const ShoetapProportions& proportions, ShoetapCapsules* out);

// What the knee check names besides the capsules.
struct ShoetapKneeContext {
  const char* move = "?";
  float facing = 1;  // the walk's facing
  float kneeSwivel = 0;
};

// The skeleton, then the knee check; answers the skeleton's count.
int shoetapCheckKnees(const ShoetapPose& pose, const ShoetapProportions& proportions,
                      const ShoetapKneeContext& context, ShoetapCapsules* out);

// The process-wide count of frames found backwards so far.
std::uint32_t shoetapBackwardFrames();

}  // namespace lum
