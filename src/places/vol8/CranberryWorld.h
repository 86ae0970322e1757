#pragma once
// The flooded cranberry bog on the processor: the floating berries heaved by a swell and carried in 48 drift
// lanes, rings stirred on the water by kicks, onsets and the raker's strokes, a boom that gathers the berries
// into a crescent on a louder section and lets them go again, and a mist that lifts with the melody. The place
// packs it into its block every frame; the world draws nothing itself.
#include <array>
#include <cstdint>

#include "places/vol8/CranberryRaker.h"
#include "places/vol8/CranberryWildlife.h"

namespace lum {

struct Hearing;

struct CranberryHeard {
  double dt = 0;
  bool paused = false;
  double beats = 0;
  float peak = 0;
  std::array<float, 6> groupMeans{};
  float lowMean = 0;
  bool kick = false;
  float kickStrength = 0;
  bool presenceOnset = false;
  float presenceStrength = 0;
  float pitchPlace = 0.5f;
  std::int32_t section = 0;
  bool voiced = false;
  float note = 0;
  float aspect = 1.6f;

  static CranberryHeard compose(const Hearing& hearing);
};

struct CranberryRing {
  float x = 0;
  float depth = 0;
  float radius = 0;
  float strength = 0;
};

enum class BoomMode : std::int32_t { Open = 0, Closing = 1, Gathered = 2, Spreading = 3 };

class CranberryWorld {
 public:
  static constexpr std::size_t kLanes = 48;
  static constexpr std::size_t kRings = 64;
  static constexpr float kBoomOut = 124.0f;
  static constexpr float kBoomIn = 6.0f;

  explicit CranberryWorld(std::uint32_t seed);

  void step(const CranberryHeard& heard);
  // The boom's reach: 124 m while open, its place while closing, 6 m once gathered.
  float boomReach() const;
  // How far the berries have spread back out: the reach, but growing from 6 m to 130 m while spreading.
  float spreadRadius() const;

  std::uint32_t random = 1;
  float sceneSeed = 0;
  float sceneOffsetX = 0;
  float sceneOffsetY = 0;
  float aspect = 1.6f;
  double lastBeats = 0;
  std::array<float, 6> levels{};
  std::array<float, 6> peakHolds{};
  float lowPeak = 0;
  float swell = 0;
  float stir = 0;
  std::array<double, 3> heavePhases{};
  std::array<double, kLanes> drift{};
  std::array<CranberryRing, kRings> rings{};
  std::uint64_t ringHead = 0;
  std::uint64_t ringCount = 0;
  std::uint64_t ringsSent = 0;
  BoomMode boomMode = BoomMode::Open;
  float boomPosition = kBoomOut;
  double spreadProgress = 0;
  double beatsGathered = 0;
  std::uint64_t crescents = 0;
  float mistLift = 0.35f;
  double mistPhase = 0;
  float mistDensity = 0.45f;
  float voicedLevel = 0;
  float noteMotion = 0;
  float lastNote = 0;
  bool lastVoiced = false;
  float driftFastest = 0;
  float farDriftFastest = 0;
  float farDriftFastestAngular = 0;
  float boomFastest = 0;
  float spreadFastest = 0;
  CranberryRaker raker;
  CranberryWildlife wildlife;

 private:
  void stepLevels(const CranberryHeard& heard, float dt);
  void stepDrift(float dt);
  void ringFromHearing(const CranberryHeard& heard);
  void sendRing(const CranberryRing& ring);
  void expireRings();
  void stepBoom(std::int32_t section, double beatStep, double dt);
  void boomState(std::int32_t section, double beatStep, double dt);
  void stepMist(const CranberryHeard& heard, float dt);
  void stepRaker(const CranberryHeard& heard, double dt);
};

}  // namespace lum
