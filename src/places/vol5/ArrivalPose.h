#pragma once
// How the 1906 arrival's people stand in a frame: each one's arms (the moving one waving, or reaching for the
// hat and lifting it off; the other hanging), solved in the person's own model, and the handful of placed
// shapes (body, head, hair or hat, two arms of two segments and a hand each) the frame's scene is made of.
#include <array>
#include <cstdint>

#include "places/vol5/DepartureVectors.h"

namespace lum {

struct ArrivalFigure;

struct ArrivalPlacedShape {
  enum Part : std::uint32_t { kBody, kHead, kHat, kSleeve, kHand, kHair };
  std::uint32_t shape = 0xFFFFFFFFu;
  std::uint32_t shade = 0;
  std::uint32_t look = 0;
  std::uint32_t mask = 255;
  // Row r: the r-th components of the x, y and z axes (already scaled) and of the origin, in world space.
  std::array<std::array<float, 4>, 3> placement{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::array<std::array<float, 4>, 3> placementAgain{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
};

struct ArrivalArmPose {
  using Vector3 = departure::Vector3;
  Vector3 movingShoulder{}, restingShoulder{};
  Vector3 movingElbow{}, restingElbow{};
  Vector3 movingWrist{}, restingWrist{};
  Vector3 movingHandEnd{};
  Vector3 hatAnchor{0, 1.645f, 0};
  std::array<Vector3, 3> hatAxes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool hatInHand = false;
  float raise = 0;
  float handWave = 0;

  static ArrivalArmPose solve(const ArrivalFigure& person, float lift, float wave);
  static void reach(const ArrivalFigure& person, float lift, float wave, ArrivalArmPose& pose);
  // The wrist from which a hand along the forearm just reaches the hat's brim.
  static Vector3 hatGrip(const ArrivalFigure& person);
};

// Elbow and wrist of an arm from shoulder `s` toward `target`, bent toward `pole`; the wrist stays within reach.
struct ArrivalTwoBone {
  departure::Vector3 elbow{}, wrist{};
  static ArrivalTwoBone solve(const departure::Vector3& s, const departure::Vector3& target,
                              const departure::Vector3& pole);
};

}  // namespace lum
