#pragma once
// The fliers posed every frame: each bird's seven parts get a joint matrix from its flight (the body, the wing
// sections raised, folded and swept, the tail halves spread), and every vertex of the bird model is moved by its
// part's matrix into the list the fliers' vertex buffer is filled from (two vec4 a vertex: the point with the
// material, the normal with 0).
#include <array>
#include <vector>

#include "places/vol4/BirdModels.h"
#include "places/vol4/ClotheslineFlight.h"
#include "places/vol4/HouseParts.h"

namespace lum {

// A turn and a move, three rows of four.
using JointMatrix = std::array<std::array<float, 4>, 3>;
using BirdJoints = std::array<JointMatrix, 7>;

// The wings' angles in radians: the inner section's flap about the body's length, the outer section's fold, the
// outer and inner sweeps back, and the inner section's pitch about its span; and the tail halves' spread.
struct BirdPose {
  float innerRaise = 0.0f;
  float outerRaise = 0.0f;
  float outerSweep = 0.0f;
  float innerSweep = 0.0f;
  float pitch = 0.0f;
  float tail = 0.0f;
};

// Where a bird flies: position, unit heading and up in its frame of flight.
struct BirdPlace {
  FlightVector position{};
  FlightVector heading{0.0f, 0.0f, -1.0f};
  FlightVector up{0.0f, 1.0f, 0.0f};
};

BirdPose swallowPose(const ClotheslineSwallow& swallow);
BirdPose hawkPose(const HawkFlight& hawk);
void swallowJoints(BirdJoints& joints, const BirdPlace& place, const BirdPose& pose);
void hawkJoints(BirdJoints& joints, const BirdPlace& place, const BirdPose& pose);

// Empties `posed` (keeping its room) and appends the three swallows, mapped from the homestead frame to the
// world.
void poseSwallows(PartEntries& posed, const BirdModel& model, const std::array<ClotheslineSwallow, 3>& swallows);
// Empties `posed` and, while the hawk is in the sky, appends it (it flies in the world).
void poseHawk(PartEntries& posed, const BirdModel& model, const HawkFlight& hawk, bool inTheSky);

}  // namespace lum
