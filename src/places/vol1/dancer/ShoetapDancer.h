#pragma once
// The dancer's walk and dance, without any graphics: a personality drawn once from the host's seed, steps that
// start at the music's beat boundaries (a rest, or a move drawn from a weighted table), the walk along the floor
// that turns round at its ends, short bounces and jumps on onsets, and every frame the pose of the figure.
// Lengths are in the dancer's heights unless a field says otherwise; places along the floor in view units.
#include <array>
#include <cstdint>

#include "os/Random.h"
#include "places/vol1/dancer/ShoetapMoves.h"
#include "places/vol1/dancer/ShoetapRecords.h"

namespace lum {

struct ShoetapPersonality {
  float stride = 1;
  float swing = 1;
  float bob = 1;
  float variety = 0.5f;
  double beatLag = 0;
  int firstLead = 0;
};

// A short pulse started by an onset: a bounce of the lead foot or a jump of the arms.
struct ShoetapPulse {
  bool on = false;
  double start = 0;
  float amount = 0;
  int foot = 0;
};

struct ShoetapWalk {
  std::uint8_t surface = 0;
  float z = 30;
  float zStart = 30;
  float zEnd = 30;
  float height = 0.9f;
  float position = 0;
  float positionStart = 0;
  float positionEnd = 0;
  float facing = 1;
  float feetStart[2] = {-0.09f, 0.09f};
  float feetEnd[2] = {-0.09f, 0.09f};
  int leadFoot = 0;
  float swayStart = 0;
  float swayEnd = 0;
  float turnStart = 0;
  float turnEnd = 0;
  float tiltStart = 0;
  float tiltEnd = 0;
  ShoetapMove move = ShoetapMove::travel;
  float lift = 1;
  float windowStart = 0;
  float windowLength = 1;
  float bobScale = 1;
  float kneeSwivel = 0;
  float hipSway = 0;
  bool jumpArmsUp = false;
  int griddyPhase = 0;
  float woahSide = 1;
  float egyptianSide = 1;
  int robotFrom = 0;
  int robotTo = 0;
  int robotCountdown = 0;
  double stepStart = 0;
  double stepLength = 1;
  bool started = false;
  bool travelling = false;
  int phaseCountdown = 0;
  int repeatCountdown = 0;
  std::array<std::uint32_t, kShoetapMoveRows> moveCounts{};
  std::uint32_t movesStarted = 0;
  std::uint32_t bounces = 0;
  float energy = 0;
  float presence = 0;
  std::uint8_t visiting = 1;  // 1 while dancing
  bool dancesAlways = true;
  bool stayAway = false;
  bool floorOnly = true;
  std::uint64_t lastStream = 0;
  bool streamKnown = false;
  ShoetapPulse bounce;
  ShoetapPulse jump;
};

// Where the figure stands in the host's view this frame: its origin on the floor and the surface's rotation.
struct ShoetapPlacement {
  float x = 0;
  float y = 0;
  float z = 30;
  float cosine = 1;
  float sine = 0;
};

class ShoetapDancer {
 public:
  static constexpr const char* kVersion = "1.0.0";
  static constexpr int kMostStepsAFrame = 8;

  void personalise(std::uint64_t seed);
  void restartWalk(std::uint8_t surface, float z, float height);
  void setDancesAlways(bool always) { walk_.dancesAlways = always; }
  void setStayAway(bool away) { walk_.stayAway = away; }
  void setFloorOnly(bool only) { walk_.floorOnly = only; }
  void setHeight(float height) { walk_.height = height; }
  // Leaving matters only to a dancer that does not dance always, and every host keeps it dancing.
  void startLeaving() {}

  // One frame: keeps the energy and presence, runs the steps that fall due and fills the pose.
  void dance(const ShoetapClock& clock, const ShoetapSound& sound, double beats, const ShoetapStage& stage);

  // Runs the steps due at `t` (beats less the personality's lag).
  void stepTo(double t, const ShoetapStage& stage);
  void chooseMove(double stepStart, const ShoetapStage& stage);
  void planStep(float size, float travel, float drive, const ShoetapStage& stage, bool choosing);

  // The body's place over half the floor's length at its depth; 0 when that length is 0 or less.
  float alongFloor(const ShoetapStage& stage) const;
  static float floorLength(const ShoetapStage& stage, float z);

  const ShoetapPose& pose() const { return pose_; }
  const ShoetapPlacement& placement() const { return placement_; }
  const ShoetapWalk& walk() const { return walk_; }
  ShoetapWalk& walk() { return walk_; }
  const ShoetapPersonality& personality() const { return personality_; }
  const ShoetapProportions& proportions() const { return proportions_; }
  // The facing the figure shows: the walk's, turned over when the body has turned more than a quarter round.
  float shownFacing() const;

 private:
  double draw() { return random_.unit(); }
  void rest();
  ShoetapMove pickMove();
  ShoetapMove drawnMove();
  // Sets the move up; answers (travel, stepSize factor).
  std::array<float, 2> setUpMove();
  void keepEnergy(double dt, float level);
  void startPulses(double t, float level);
  void endPulses(double t);
  void pose(double t, const ShoetapStage& stage);
  void placeFeet(double ph, float g, float drive, float lift0, float bounce);
  void placeHips(double ph, float base, float drive, float lift0);
  void placeHands(double ph, float g, float drive, float jump);
  // h is the step's swing, −1 at its ends and +1 in its middle.
  void placeBody(float g, float h, float energy, float jump);

  ShoetapProportions proportions_;
  ShoetapPersonality personality_;
  Random random_{0};
  ShoetapWalk walk_;
  ShoetapPose pose_;
  ShoetapPlacement placement_;
};

}  // namespace lum
