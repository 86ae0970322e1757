#pragma once
// A goldfish's body, rebuilt every frame from a bending spine of 65 points from the snout to the tail's base:
// swayed by a wave that runs from head to tail, curved by the fish's turn and snapped into a C by a dart, and
// never stretched. Around it stand 26 rings of 20 points following the goldfish's profile (a rounded head, a deep
// body with a hump, a narrow tail stalk) and two eyes. The mesh is in the fish's own frame: x forward (the snout
// at +0.4 lengths), y up, z to its side.
#include <cstdint>
#include <span>

#include "places/vol1/aquarium/GoldfishRecords.h"

namespace lum {

constexpr int kGoldfishBodyVertices = 644;

// The profile's size (0 at the snout, 1 at its widest) at the fraction t along the body.
float goldfishProfile(float t);
float goldfishBackHeight(const Goldfish& fish, float t);
float goldfishBellyDepth(const Goldfish& fish, float t);
float goldfishHalfWidth(const Goldfish& fish, float t);

struct SpineSample {
  TankVec position;
  TankVec tangent;
  TankVec side;
};

// Rebuilds the spine and stores the fish's transform now.
void goldfishSpine(Goldfish& fish);
SpineSample sampleSpine(const GoldfishSpine& spine, float t);
// Rebuilds the body's vertices from the spine.
void goldfishBody(Goldfish& fish);
// The body's triangles, the same for every fish and frame.
std::span<const std::uint32_t> goldfishBodyIndices();

}  // namespace lum
