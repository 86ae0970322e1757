#pragma once
// What the ladder's water must keep clear of, forecast over the next seconds: the pumper's driver (at five lean
// levels by five tilts, moving with the pumper), the pumper's ladder as it may rise and the firefighter's path
// out of the pumper and up that ladder. Built once a frame from the rig; the stream planner measures its
// candidate arcs against it.
#include <array>
#include <utility>

namespace lum {

// A capsule: the core segment from (ax, ay) to (bx, by) grown by r.
struct StreamCapsule {
  double ax = 0;
  double ay = 0;
  double bx = 0;
  double by = 0;
  double r = 0;
};

struct StreamBounds {
  double left = 1e9;
  double bottom = 1e9;
  double right = -1e9;
  double top = -1e9;

  void cover(const StreamCapsule& c);
  void cover(const StreamBounds& b);
  // Whether a point lies within the bounds widened by `margin`.
  bool holds(double x, double y, double margin) const;
};

// A critically damped approach of rate 1.5 from x with speed u toward `stop`, t seconds on: position and speed.
std::pair<double, double> pumperApproach(double x, double u, double stop, double t);

// The least distance between two segments, 0 when they cross.
double segmentDistance(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

struct StreamObstacles {
  static constexpr int kLeanLevels = 5;
  static constexpr int kTilts = 5;
  static constexpr int kLadderAngles = 13;
  static constexpr int kFirefighterSteps = 9;

  // The pumper's motion: where it is, its speed, the stop it heads for, the other stop and when it sets off.
  double x0 = 0;
  double u0 = 0;
  double stop = 0;
  double otherStop = 0;
  double untilMove = 1e9;

  // The driver's head and waving arm for each lean level and tilt.
  std::array<std::array<std::array<StreamCapsule, 2>, kTilts>, kLeanLevels> driver{};
  int leanMode = 3;  // 0 leaning out, 1 fully out, 2 leaning back, 3 not leaning
  double untilLean = 1e9;
  double driverLean = 0;

  bool showRunning = false;
  double raiseNow = 0;
  double showStart = 1e9;
  double outTime = 1e9;
  bool ladderActive = false;
  std::array<StreamCapsule, kLadderAngles> ladder{};
  double ladderRadius = 0;  // the largest ladder capsule's radius
  double circleX = 0;       // the ladder's bounding circle
  double circleY = 0;
  double circleOuter = 0;
  double circleInner = 0;
  std::array<StreamCapsule, kFirefighterSteps> firefighter{};

  StreamBounds overall;
  StreamBounds driverBounds;
  StreamBounds ladderBounds;
  StreamBounds firefighterBounds;

  // The least and most the pumper's x moves between now and `t` seconds ahead (0 included).
  std::pair<double, double> pumperShift(double t) const;
};

}  // namespace lum
