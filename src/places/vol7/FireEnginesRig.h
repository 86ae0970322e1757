#pragma once
// The fire engines' rig: everything the toy ladder engine and the pumper do, as one record stepped once a
// frame. This file holds the record with its start values, the three small tools every piece of its step
// uses (the spring step, the following of a goal, the seeded draw) and the pumper's acts: which act comes next,
// the water show, the return to idle and the forecast of when the pumper will next move, lean or show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "places/vol7/BeatFollower.h"
#include "places/vol7/FireStreamObstacles.h"
#include "places/vol7/RoundedBox.h"

namespace lum {

// A running peak of one span of band levels: decay time, floor and the peak itself.
struct FirePeak {
  double decay = 10;
  double floor = 0.01;
  double peak = 0.01;
};

// A value and its speed, moved toward a target by `fireSpringStep`.
struct FireSpring {
  double value = 0;
  double speed = 0;
};

// One frame of `d` seconds of a spring of stiffness k and damping c toward `target`, in substeps of at most
// 1/240 s; answers the number of substeps.
int fireSpringStep(FireSpring& spring, double target, double k, double c, double d);
// Moves `x` toward `goal` over `d` seconds: with the time `rising` when below it, `falling` when above.
double fireFollow(double x, double goal, double rising, double falling, double d);
// The rig's seeded draw for counter n and the constant of its kind, in [0, 1).
double fireDraw(std::uint32_t seed, std::uint32_t n, std::uint32_t kind);

// The scene's parts as rounded boxes, by number.
enum FirePart : std::uint8_t {
  kLadderOperator = 0,
  kLadderDriver = 1,
  kPumperDriver = 2,
  kFirefighter = 3,
  kPumperLadder = 4,
  kToyMiddle = 5,
  kToyLarge = 6,
  kToySmall = 7,
};

// The quintic smootherstep of v held to 0..1.
double fireSmoother(double v);

// What one frame hands the rig, read from the hearing by the place.
struct FireEnginesInput {
  const float* bands = nullptr;
  std::size_t bandCount = 0;
  bool melodyRunning = false;
  bool melodyVoiced = false;
  float melodyNote = 0;
  bool onset = false;
  bool kick = false;
  float kickStrength = 0;
  std::int32_t section = 0;
  double beats = 0;
  double rate = 0;
  double trackerBeats = 0;
  bool trackerLocked = false;
  double dt = 0;
  bool paused = false;
};

// A drop of water in flight, from the ladder's hose or the pumper's nozzle.
struct FireDrop {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double floor = 0;
  double radius = 0;
  bool live = false;
};

// The splash ring of a landed drop.
struct FirePuddle {
  double x = 0;
  double y = 0;
  double age = 0;
  bool live = false;
};

// A puff rising from the ladder engine.
struct FirePuff {
  double x = 0;
  double y = 0;
  double travelled = 0;
  double vx = 0;
  double vy = 0;
  double size = 0;
  double phase = 0;
  double reach = 0;
  bool live = false;
};

// When the pumper will next set off for its other stop, lean out to wave, and begin the water show.
struct ActForecast {
  double untilMove = 0;
  double untilLean = 0;
  double untilShow = 0;
};

inline constexpr double kPumperNear = 0.42;
inline constexpr double kPumperFar = 0.81;
inline constexpr std::uint32_t kActChoiceDraw = 0xA0C366E7u;
inline constexpr std::uint32_t kIdleLimitDraw = 0xE181045Du;

struct FireEnginesRig {
  FirePeak lowPeak{10, 0.01, 0.01};
  FirePeak highPeak{10, 0.003, 0.003};
  FirePeak midPeak{10, 0.004, 0.004};
  FirePeak allPeak{10, 0.004, 0.004};
  double sprayLevel = 0;
  double highLevel = 0;
  double level = 0;
  double midPulse = 0;
  double quickLevel = 0;
  double quiet = 1;
  double melodyHeight = 0;
  double melodyPresence = 0;
  FireSpring elevation{0.06, 0};
  FireSpring length{0.92, 0};
  FireSpring squash;
  FireSpring swing;
  BeatFollower beat;
  double pressTime = 1000;
  double pressFrom = 0;
  double pressStrength = 0;
  double pumperX = double(0.81f);
  double pumperSpeed = 0;
  FireSpring pumperTilt;
  FireSpring pumperSway;
  std::uint32_t seed = 0;
  std::uint8_t act = 0;
  std::uint8_t previousAct = 0;
  std::uint8_t actBefore = 0;
  std::int32_t stage = 0;
  double stageStart = 0;
  double actClock = 0;
  bool atFar = true;
  std::int32_t requestedClass = 0;
  double idleTime = 0;
  double idleLimit = 1.5;
  std::uint32_t actCount = 0;
  double pumperLadderRaise = 0;
  double firefighterOut = 0;
  double act5Amount = 0;
  double driverLean = 0;
  FireSpring climb;
  FireSpring armAngle;
  FireSpring armRaise;
  FireSpring pumperSquash;
  FireSpring waveAngle;
  std::array<FireSpring, 8> beatWave{};
  FireSpring lookX;
  FireSpring lookY{-0.1, 0};
  FireSpring toyBob;
  FireSpring toyRock;
  std::array<FireSpring, 3> toyAmount{FireSpring{1, 0}, FireSpring{}, FireSpring{}};
  std::int32_t toys = 1;
  double clock = 0;
  double sectionClock = -std::numeric_limits<double>::infinity();
  std::int32_t boardChanges = 0;
  double elevationTarget = 0.06;
  double elevationRate = 1.6;
  double lengthTarget = 0.92;
  double lengthRate = 1.8;
  // The hose's stream: drops owed to the emitter, where the arc lands, and how much of the spray may go.
  double sprayAccumulator = 0;
  double aim = 0.35;
  double aimSpeed = 0;
  double permission = 0;
  bool streamOn = false;
  std::int32_t holdCount = 0;
  double heldAim = 0.35;
  StreamObstacles forecast;
  std::array<FireDrop, 96> drops{};
  std::array<FireDrop, 24> pumperDrops{};
  std::array<FirePuddle, 16> puddles{};
  std::array<FirePuff, 16> puffs{};
  std::uint32_t dropCount = 0;
  std::int32_t pumperDropCount = 0;
  std::uint32_t puffCount = 0;
  std::int32_t dropsThrown = 0;
  std::int32_t dropsLanded = 0;
  double pumperSprayAccumulator = 0;
  double puffAccumulator = 0;
  std::int32_t dropNext = 0;
  std::int32_t pumperDropNext = 0;
  std::int32_t puddleNext = 0;

  // Every field to its start value, the seed kept and the first idle limit drawn from it.
  void reset(std::uint32_t seedValue);

  // The next act, 1..7: a drive the board asked for, else a weighted choice that skips the last two acts.
  static std::uint8_t chooseAct(bool atFar, std::uint8_t previous, std::uint8_t before, std::uint8_t requested,
                                double r);
  // One step of the water show (act 4), `t` seconds into its stage; may set the climb target and the spray.
  void waterShowStep(double dt, double t, double& climbTarget, bool& spraying);
  // Back to idle, with a new idle limit drawn.
  void endAct();
  double timeLeftInAct() const;
  ActForecast actForecast() const;

  // One frame: levels, melody, ladder, beat press, board, toys, acts, look, water and puffs.
  void step(const FireEnginesInput& in);
  // The act scheduler and the pumper's drive, for a frame of d seconds that moved the beat by beatDelta.
  void actStep(const FireEnginesInput& in, double beatDelta, double d);
  // The hose's and the pumper's water: throwing, flight, landing and puddles.
  void waterStep(double d);
  void puffStep(const FireEnginesInput& in, double d);
  // The longest ladder in 0.5..1.38 that is clear at elevation e.
  double maxClearLength(double e) const;
  // After the springs moved the ladder into a part: shortens it or raises it, whichever moves its tip less.
  void keepLadderClear();

  // The boxes of a part (empty for an unknown part or one not shown), from the rig's present values.
  RoundedBoxSet partShapes(std::uint8_t part) const;
  // The ladder at any pose, in picture units.
  static RoundedBoxSet ladderShapes(double elevation, double length, double squash);
  RoundedBoxSet ladderEngineShapes() const;
  // Whether a ladder pose stays 0.02 clear of the pumper's driver, its ladder and the firefighter at every
  // squash the engine may take.
  bool ladderPoseIsClear(double elevation, double length) const;

  // The least gap between a part and the things of one kind (0 drops, 1 pumper drops, 2 puddles, 3 puffs,
  // 4 the ladder, 5 the ladder engine, 6 the pumper's ladder, 7 the firefighter, 8 the other bobbing toys);
  // 1e9 when either is absent.
  double probeGap(std::uint8_t part, std::uint8_t kind) const;
  // The boxes of a solid kind (4 to 7); empty for any other.
  RoundedBoxSet kindShapes(std::uint8_t kind) const;
  // Which kinds touch each part, and which of those lie in front of it: one bit per kind, one mask per part.
  void contactMasks(std::array<std::uint32_t, 8>& across, std::array<std::uint32_t, 8>& touching) const;

  // The stream planner, once a frame: chooses where the arc lands so that it keeps clear of the pumper's
  // parts, now and as they will be, and sets how much of the spray may go. The nozzle's height is given
  // relative to the squash.
  void aimStream(double nozzleX, double nozzleY, double angle, double dt);
  StreamObstacles buildStreamObstacles() const;
  // The least clearance of the sixteen candidate arcs toward `aim`, answered early below `enough`; 1e9 when
  // nothing was measured (as with no time step).
  double streamClearance(const StreamObstacles& obstacles, double nozzleX, double nozzleY, double aimAt, double angle,
                         double dt, double t0, double enough) const;
  // The clearance of a drop of radius r at a point, t seconds ahead; 1e9 when nothing is near.
  static double pointClearance(const StreamObstacles& obstacles, double x, double y, double r, double t);

 private:
  void nextStage(std::int32_t next);
  bool startAct(const FireEnginesInput& in, bool tick);
  void runAct(double dActive, double t, bool tick, bool playing, double& waveTarget, double& climbTarget,
              bool& spraying);
  void drivePumper(double d);
  void throwHoseDrops(double d);
  void throwPumperDrops(double d);
  bool pathIsClear(double x, double y, double vx, double vy, double floor, double radius, double d) const;
  void flyDrops(double d);
  void hearLevels(const FireEnginesInput& in, double d);
  void followMelody(const FireEnginesInput& in, double d);
  void moveLadder(double d);
  void pressOnTheBeat(const FireEnginesInput& in, double b, double d);
  void changeBoard(const FireEnginesInput& in, double b);
  void look(double b, double d);
  double searchAim(double desired, double nozzleX, double nozzleY, double angle, double dt);
  void buildDriver(StreamObstacles& o) const;
  void buildShow(StreamObstacles& o) const;
  double drawIdleLimit() const;
};

}  // namespace lum
