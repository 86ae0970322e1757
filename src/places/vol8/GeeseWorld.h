#pragma once
// The geese's world on the processor: skeins of geese flying routes across the marsh at sunset, landing on a
// kick, swimming, taking off again on a quieter section, changing their leader and their V on the others, and
// the marsh around them (rings on the water, waves, wind and 192 reeds). One record, stepped once a frame from
// what was heard; every random choice comes from its one xorshift state in a fixed order, so the same seed and the
// same hearing give the same flight.
//
// The camera stands at the origin 1.6 m above the water (y = 0), looking along -z with +x to the right; routes
// start on the right and end on the left. Distances in metres, times in seconds, angles in radians.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "places/vol8/GeeseMeshes.h"

namespace lum {

struct Hearing;

// What the world hears in one frame.
struct GeeseHeard {
  double dt = 0;
  double beats = 0;
  double rate = 0;
  bool onset = false;
  bool kick = false;
  std::int32_t section = 0;
  bool paused = false;
  float aspect = 1.6f;
  float loudness = 0;  // 3 × the newest samples' root mean square, 0 to 1
  float bass = 0, lowMid = 0, mid = 0, high = 0;

  static GeeseHeard compose(const Hearing& hearing);
};

struct GeeseVector {
  float x = 0, y = 0, z = 0;
};

struct GeeseWave {
  float cosDir = 0, sinDir = 0;
  float k = 0;  // wave number
  float omega = 0;
  float phase = 0;  // [0, 2π)
  float amp = 0;
  bool isShort = false;  // wavelength below 0.4 m: the gust scales it, the wind the others
};

struct GeeseReed {
  float angle = 0, speed = 0, rest = 0, freq = 0, response = 0, phase = 0;
};

struct GeeseRing {
  float x = 0, z = 0, age = 0, strength = 0;  // free while strength ≤ 0
};

// A route's path, or the landing path being planned: up to 56 points and the arc length to each.
struct GeesePath {
  static constexpr int kPoints = 56;
  std::array<GeeseVector, kPoints> points{};
  std::array<float, kPoints> arc{};
  std::int32_t pointCount = 0;

  void clear();
  void append(GeeseVector point);
  GeeseVector position(float s) const;
  GeeseVector tangent(float s) const;
  bool flyable(float a, float b) const;
};

struct GeeseSkein {
  static constexpr int kMembers = 13;
  bool inUse = false;
  std::int32_t state = 0;  // 0-3 flying a route of that kind, 4 landing, 5 on the water, 6 taking off
  GeesePath path;
  float distance = 0, speed = 0, cruise = 0;
  float touchdown = 0, landingStart = 0, distanceOffset = 0;
  std::int32_t birdCount = 0;
  std::int32_t split = 0;  // members 1 to split form the left arm
  std::array<std::int32_t, kMembers> members{};
  double stateBeats = 0;
  GeeseVector takeoffDir;
  std::array<std::int32_t, kMembers> takeoffOrder{};
  std::int32_t runnersStarted = 0;

  GeeseVector position(float s) const { return path.position(s); }
  GeeseVector tangent(float s) const { return path.tangent(s); }
  bool flying() const { return state >= 0 && state <= 3; }
};

// The takeoff run of one bird, in the order the world keeps it.
struct GeeseTakeoffRun {
  float turnRate = 1.8f, acceleration = 4.0f, liftoffSpeed = 6.5f;
  float startOffset = 0, runLateral = 0, runDistance = 0, runSpeed = 0, liftoffDistance = 0, splashDistance = 0;
};

struct GeeseBird {
  bool inUse = false;
  std::int32_t skein = -1;
  GeeseVector position, velocity, lastTarget;
  bool targetKnown = false;
  GeeseVector slotFrom, slotTo;  // (lateral, up, back)
  float slotBlend = 1;
  float swingSide = 0;
  float wingPhase = 0;
  float flapRate = 1, phaseOffset = 0, size = 1, seed = 0;
  float glide = 0, effort = 0, fold = 0, flare = 0, afloat = 0;
  bool onWater = false, pinned = false;
  float waterLag = 0;
  bool committed = false;
  float ownDistance = 0, commitSpeed = 0, flareStart = 0, runEnd = 0;
  float yaw = 0, pitch = 0, bank = 0;
  float wakeDistance = 0;
  float jitterSide = 0, jitterAhead = 0;
  GeeseVector paddleOffset;
  bool paddling = false;
  float paddlePhase = 0, paddleSpeed = 0;
  std::array<float, 5> wingPose{};
  std::int32_t takeoffStage = 0;
  GeeseTakeoffRun run;
  bool takeoffSide = false;
  float startPhase = 0;

  // The offset shown now: the blend of slotFrom and slotTo with the swing out to swingSide.
  GeeseVector shownOffset() const;
  void pose(float dt, GeeseVector fallback, bool boost, bool glideOn, bool effortOn);
};

class GeeseWorld {
 public:
  static constexpr int kSkeins = 8;
  static constexpr int kBirds = 52;
  static constexpr int kRings = 32;
  static constexpr int kWaves = 10;

  explicit GeeseWorld(std::uint32_t seed);

  void step(const GeeseHeard& heard);

  bool launchSkein();
  void planRoute(GeeseSkein& skein);
  std::int32_t freeBird() const;
  std::int32_t birdsInUse() const;
  std::int32_t birdsOnWater() const;
  void addRing(float x, float z, float strength);

  void kickLanding();
  bool planLanding(const GeeseSkein& skein, float frac, GeesePath& path, float& startDistance, float& touchdown,
                   GeeseVector& approachDir) const;
  bool landingClear(const GeeseSkein& skein, const GeesePath& path, float startDistance, float touchdown) const;

  void rotateLeaders();
  std::int32_t takeOff();
  void reshapeSkeins();

  void flyAndBeat(float dt, double rate);
  // The wingbeat's lock to the beat: a power of two times the beat rate that puts the flaps between 1.7 and 3.4
  // a second (lock 0 and 2.6 flaps a second, unlocked, for a rate outside 0.4 to 8).
  static void flapLock(double rate, float& lock, float& flaps);
  void flyBird(GeeseSkein& skein, GeeseBird& bird, float dt);
  static float trackScale(const GeesePath& path, float s, float lateral);
  void startRunners(GeeseSkein& skein);
  void planTakeoff(GeeseSkein& skein, GeeseVector start, float runLength, float clearance);
  bool takeOffBird(GeeseSkein& skein, std::int32_t member, GeeseBird& bird, float dt);

  void swim(float dt);
  void keepApart(float dt);
  void swayReeds(float dt);
  void blowWind(float dt);

  float draw() { return geeseDraw(rng); }
  // The view's half-width at one metre's depth.
  float halfWidth() const { return 0.3249197f * aspect; }

  std::uint32_t rng = 15;
  std::array<GeeseWave, kWaves> waves{};
  float heading = 0;
  float gust = 0, wind = 0;
  std::array<float, 2> windScroll{};
  std::array<float, 2> shaderSeeds{};
  std::array<GeeseSkein, kSkeins> skeins{};
  std::array<GeeseBird, kBirds> birds{};
  std::array<GeeseRing, kRings> rings{};
  std::vector<GeeseReed> reeds;
  double lastBeats = 0;
  double lastLandingBeats = -1e9;
  float aspect = 1.6f;
  float loudness = 0, bass = 0, lowMid = 0, mid = 0, high = 0;
  float urge = 0.75f;
  float sectionFlash = 0, gustPhase = 0, drift = 0;

 private:
  void smooth(const GeeseHeard& heard, float dt);
  void feelUrge(const GeeseHeard& heard, float dt);
  void advanceSkeins(float dt);
  void endSkein(GeeseSkein& skein);
  void ageRings(float dt);
  bool restsOnWater(const GeeseSkein& skein, const GeeseBird& bird) const;
  std::int32_t earliestOnWater() const;
  void beatWings(GeeseSkein& skein, GeeseBird& bird, std::int32_t rank, float dt, float lock, float flaps,
                 float bassFactor, bool boost);
};

// The slot of member i of a V whose left arm is members 1 to split: (lateral, up, back), scaled by `open`.
GeeseVector geeseSlot(std::int32_t member, std::int32_t split, float open = 1);
// A member's rank back from the leader: i on the left arm, i − split on the right.
std::int32_t geeseRank(std::int32_t member, std::int32_t split);
float geeseSmoothstep(float t);
// Sorts (depth, skein slot) pairs nearest first, equal depths keeping their slot order.
void sortNearestFirst(std::span<std::pair<float, int>> candidates);
float geeseWrap(float angle);

}  // namespace lum
