#pragma once
// The learner: a child close to the camera going round a small oval guide track, pushing off with alternate
// skates when the music kicks, wobbling, slowing when nobody pushes and cutting both blades' lines into the ice.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol8/PondRecords.h"

namespace lum {

struct LearnerBody;

// The guide track: two straights joined by half circles, drawn in mirrored coordinates u = -x.
struct LearnerTrack {
  float halfLength = 2.331603f;
  float radius = 0.75f;
  float nearLane = 8.3f, farLane = 9.8f;

  float lap() const;
  // The point at arc length s, as x and z.
  std::array<float, 2> pointAt(float s) const;
};

struct PondLearner {
  float x = 0, z = 0;
  float heading = 0;
  float speed = 0;
  float turn = 0;
  float distance = 0;
  std::int32_t nextFoot = 0;
  std::int32_t pushFoot = -1;
  float pushPhase = -1;
  float pushTime = 0.25f;
  float pushStrength = 0;
  float reach = 0.12f;
  float glideAngle = 0.75f;
  float pushSide = 0;
  float pushOut = 0;
  float drift = 0;
  float driftRate = 0;
  std::uint8_t pushAsked = 0;
  float askedStrength = 0;
  std::int32_t liftFoot = -1;
  float liftPhase = -1;
  float liftTime = 0.18f;
  float liftFrom[2] = {0, 0};
  float liftVelocity[2] = {0, 0};
  float swingPhase = 0;
  float swingAmount = 0;
  float effort = 0;
  float sway = 0;
  float crouch = 0.015f;
  float lean = 0.38f;
  std::array<SkaterBlade, 2> blades{};
  std::uint64_t pushesAsked = 0;
  std::uint64_t pushes = 0;
  std::uint64_t returns = 0;
  LearnerTrack track;
  std::vector<IceCut> cuts;

  void glide(const PondLevels& levels, double h);
  void layCuts();
  void pose(LearnerBody& body) const;
};

// The arc length of the track point that best matches a position and heading.
float learnerTrack(const LearnerTrack& track, float x, float z, float heading);

void resetLearner(PondLearner& learner, std::uint32_t seed);
void placeLearnerBlades(PondLearner& learner, double step);
// The per-frame step: the track fitted to the picture, pushes asked by the music, substeps of at most 1/240 s.
void stepLearner(PondLearner& learner, const PondHearing& hearing, const PondLevels& levels, float aspect);

}  // namespace lum
