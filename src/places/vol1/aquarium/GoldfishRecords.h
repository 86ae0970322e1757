#pragma once
// The records the goldfish tank's creatures share: what the music hands them each frame, the spheres the fish
// keep out of, and the whole state of one goldfish (its swimming, pose, tricks, spine, fins and meshes).
// Positions and directions are in tank units.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol1/aquarium/TankMath.h"
#include "render/Resources.h"

namespace lum {

struct TankMusic {
  bool onset = false;
  float onsetStrength = 0;
  bool kick = false;
  float kickStrength = 0;
  float samplePeak = 0;  // the largest absolute sample of the frame
  float bassLevel = 0;   // the mean of the lowest third of the band levels
  double beats = 0;
  float tempo = 120;
};

struct TankObstacle {
  float x = 0;
  float y = 0;
  float z = 0;
  float radius = 0;
};

// One soft ray of a fin: a chain of points hung on the spine.
struct FinRay {
  float t = 0;  // where its root sits along the body, 0 snout to 1 tail
  float sideOffset = 0;
  float heightOffset = 0;
  TankVec direction;  // along the tangent, up, along the side
  float length = 0;
  float finNumber = 0;  // 0 tail, 1 dorsal, 2 pectoral, 3 pelvic, 4 anal
  float across = 0;     // 0..1 across its fin
  float stiffness = 0;  // the spring's angular frequency at the root
  int firstPoint = 0;
  int points = 0;
  int paddleSide = 0;
  int finGroup = 0;  // rays of one group make one surface
};

constexpr int kSpinePoints = 65;

struct GoldfishSpine {
  std::array<TankVec, kSpinePoints> points{};
  std::array<TankVec, kSpinePoints> tangents{};
  std::array<TankVec, kSpinePoints> sides{};
};

struct Goldfish {
  float length = 0;
  float tailLength = 0;
  float hump = 0;
  float cruisingSpeed = 0;
  // Five colours (red, green, blue, amount), the pattern number, the length and two zeros: the shaders' copy.
  std::array<float, 24> look{};
  std::uint32_t random = 1;
  TankVec position;
  TankVec forward{1, 0, 0};
  TankVec up{0, 1, 0};
  float commandedSpeed = 0.05f;
  TankVec target;
  float targetTimer = 0;
  float turnRate = 0;
  float bend = 0;
  float tailPhase = 0;
  float flutterPhase = 0;
  float measuredSpeed = 0.05f;
  int trickKind = 0;
  TankVec home;
  TankVec facing;  // the direction it faces when posed at home
  float poseBlend = 0;
  int trick = 0;  // 0 none, 1 nod, 2 roll, 3 loop, 4 circle, 5 spin
  double trickStart = 0;
  float trickLength = 1;
  float trickSign = 1;
  double lastTrickEnd = -1e9;
  float kind5Blend = 0;
  float dartTimer = -1;
  float dartSide = 1;
  TankVec dartDirection;
  float sinceDart = 1000;
  std::vector<FinRay> finRays;
  std::vector<TankVec> finPositions;
  std::vector<TankVec> finVelocities;
  std::vector<TankVec> finRest;
  std::vector<TankVec> finShown;
  GoldfishSpine spine;
  std::vector<RayVertex> bodyVertices;
  std::vector<RayVertex> finVertices;
  TankTransform transformNow = kTankIdentity;
  TankTransform transformBefore = kTankIdentity;
  bool firstFrame = true;
};

}  // namespace lum
