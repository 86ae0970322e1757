#pragma once
// The rattles' simulation: six rattles on a quilt, each answering one sixth of the band levels (ball, ring,
// barrel, paddles, roly-poly, flower, lowest first). A frame gathers time and steps the physics at most 0.05 s
// at once in substeps of at most 1/240 s: hops on the beat follower's lines and on section events, each
// rattle's own spring, the three rings sliding along the ring rattle and the eight beads tumbling in the
// barrel. Once a step the choreography decides the slow things: spot changes, barrel turns, sleep in silence,
// the marks each rattle collects and the soap bubbles.
#include <array>
#include <cstddef>
#include <cstdint>

#include "places/vol7/BeatFollower.h"

namespace lum {

inline constexpr int kRattles = 6;
inline constexpr int kRattleBeads = 8;
inline constexpr int kRattleBubbles = 3;
inline constexpr int kFeaturedSpot = 4;

enum RattleKind : int { kBall = 0, kRing = 1, kBarrel = 2, kPaddles = 3, kRolyPoly = 4, kFlower = 5 };

// What one frame hands the simulation, read from the hearing by the place.
struct RattlesInput {
  const float* bands = nullptr;
  std::size_t bandCount = 0;
  double rms = 0;
  double beats = 0;
  double rate = 0;
  double trackerBeats = 0;
  bool trackerLocked = false;
  bool kick = false;
  double kickStrength = 1;
  bool hat = false;
  double hatStrength = 1;
  std::int32_t section = 0;
  bool melodyVoiced = false;
  double melodyNote = 0;
  bool onset = false;
  double aspect = 1;  // the stage's half width
  double widen = 1;   // the stage's half height
  double dt = 0;
};

struct RattleBead {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
};

struct RattleBubble {
  double x = 0;
  double y = 0;
  double size = 0;
  double age = 0;
  double phase = 0;
  bool active = false;
};

using RattleReals = std::array<double, kRattles>;
using RattleInts = std::array<std::int32_t, kRattles>;

// How hard the rattles hop on a fired line: a kick's strength, or the swell without a kick.
double rattleHopStrength(bool fired, bool kick, double kickStrength, double swell);
// The push of a section event: 1.05 louder, 0.7 music back, 0.3 a long section, none otherwise.
double rattleSectionPush(std::int32_t section);

struct RattlesState {
  std::array<double, kRattles> peaks{};
  std::array<float, kRattles> levels{};
  std::array<float, kRattles> previousLevels{};
  double rmsSmooth = 0;
  double rmsPeak = 0.02;
  double swell = 0;
  BeatFollower follower;
  double lastBeats = 0;
  bool hasLastBeats = false;
  double melodyCentre = 0;
  bool hasMelodyCentre = false;
  RattleReals hopHeight{};
  RattleReals hopSpeed{};
  RattleReals tilt{};
  RattleReals tiltSpeed{};
  double ballRoll = 0;
  double ballRollSpeed = 0;
  double ringRock = 0;
  double ringRockSpeed = 0;
  std::array<double, 3> rings{};
  std::array<double, 3> ringSpeeds{};
  std::array<RattleBead, kRattleBeads> beads{};
  double paddlesOpen = 0;
  double paddlesSpeed = 0;
  double rolyLean = 0;
  double rolySpeed = 0;
  double rolySide = 1;
  double melodyOffset = 0;
  double flowerShake = 0;
  double flowerSpeed = 0;
  std::int32_t flowerSide = 1;
  std::uint32_t beadRandom = 0x9E3779B9u;
  double pendingTime = 0;
  double voicedSmooth = 0;

  // The choreography's fields.
  RattleInts spot{};
  RattleInts fromSpot{};
  RattleReals moveProgress{1, 1, 1, 1, 1, 1};
  RattleReals weight{};
  double lastSwapBeat = -1e9;
  double swapTimer = 1e9;
  RattleReals marks{};
  RattleReals marksShown{};
  double barrelAngle = 0;
  double turnFrom = 0;
  double turnTo = 0;
  double turnProgress = 1;
  double turnDirection = 1;
  double lastTurnBeat = -1e9;
  double playTime = 0;
  bool turnPending = false;
  double quietTime = 0;
  double asleep = 0;
  std::array<RattleBubble, kRattleBubbles> bubbles{};
  double lastBubbleBeat = -1e9;
  std::uint32_t orderRandom = 0x2545F491u;

  // Every field to its starting value, then the seeded ones: beads, spots, marks, sides and rings.
  void reset(std::uint32_t seed);
  // One frame; nothing happens until a millisecond has gathered.
  void step(const RattlesInput& in);

  // Once a step: spots, moves, weights, sleep, barrel turns, marks and bubbles.
  void choreograph(const RattlesInput& in, double b, double db, double h);
  // Once a substep, after the ring's rock spring: the three rings slide along the rocking ring.
  void slideRings(double rock, double dt);
  // Once a substep, last: the beads fall, keep apart and stay inside the barrel.
  void tumbleBeads(double dt, double sR, double cR);

 private:
  void seedBeads(std::uint32_t seed);
  void seedSpotsAndMarks(std::uint32_t seed);
  void seedSides(std::uint32_t seed);
  void hearBands(const RattlesInput& in, double h);
  void hearSwell(double rms, double h);
  bool followBeat(const RattlesInput& in, double h);
  void startHops(const RattlesInput& in, double q);
  void pushOnWholeBeat(double b, double lively);
  void followMelody(const RattlesInput& in, double h);
  void substep(double dt, double ballTarget, double ringTarget, double lively, double rise, bool first, double sR,
               double cR);
  void hop(int k, double dt, double sR, double cR);
  void throwBeads(double rise, double lively, double sR, double cR);
  void changeSpots(const RattlesInput& in, double b);
  void restOrSleep(double rms, double h);
  // Whether a barrel turn runs this step (one may start now).
  bool decideTurn(const RattlesInput& in, double b, bool quiet);
  void turnBarrel(double h);
  void easeMarks(double h);
  void blowBubble(const RattlesInput& in, double b);
  void raiseBubbles(const RattlesInput& in, double h);
};

}  // namespace lum
