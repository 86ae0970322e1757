#pragma once
// The seven goldfish of the tank. In silence they wander, and a sudden sound makes one of them dart away; when
// music plays they swim home and pose side-on to the viewer, bobbing and beating their tails in time, each doing
// its own trick on the music's events, now and then two of them trading tricks. Everything follows from the seed
// and the music, so the same seed and sound move the school the same way.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "places/vol1/aquarium/GoldfishRecords.h"

namespace lum {

constexpr int kGoldfishCount = 7;

class GoldfishSchool {
 public:
  explicit GoldfishSchool(std::uint32_t seed);

  // Advances the whole school by one frame.
  void step(float dt, const TankMusic& music, std::span<const TankObstacle> obstacles);

  const TankTransform& transformNow(int i) const { return fish_[static_cast<std::size_t>(i)].transformNow; }
  const TankTransform& transformBefore(int i) const { return fish_[static_cast<std::size_t>(i)].transformBefore; }
  std::span<const RayVertex> bodyVertices(int i) const { return fish_[static_cast<std::size_t>(i)].bodyVertices; }
  std::span<const RayVertex> finVertices(int i) const { return fish_[static_cast<std::size_t>(i)].finVertices; }
  static std::span<const std::uint32_t> bodyIndices();
  static std::span<const std::uint32_t> finIndices();

  std::span<const Goldfish> fish() const { return fish_; }
  // For checks that set a fish up in a given state.
  Goldfish& fish(int i) { return fish_[static_cast<std::size_t>(i)]; }
  bool playing() const { return playing_; }

  // Swimming, one fish at a time (the step decides who does what).
  void newTarget(Goldfish& fish);
  void startDart(Goldfish& fish);
  void steer(Goldfish& fish, float dt, float loudness, std::span<const TankObstacle> obstacles);

 private:
  struct Lines {
    bool four = false;
    bool eight = false;
  };

  void setUp(Goldfish& fish, std::size_t index);
  void hearLoudness(float dt, float samplePeak);
  void followPlaying(float dt);
  Lines crossLines(double beats);
  void dartOnSound(const TankMusic& music);
  void endTricks(double beats);
  void startTricks(const TankMusic& music, double beats, Lines lines);
  void shuffleTricks(double beats);
  void moveFish(Goldfish& fish, float dt, bool settle, std::span<const TankObstacle> obstacles,
                float beatsPerSecond);
  float wallGap(TankVec p, int wall) const;
  float clearance(TankVec p) const;

  std::array<Goldfish, kGoldfishCount> fish_{};
  std::uint32_t sandSeed_ = 0;
  float loudness_ = 0;
  float smoothedPeak_ = 0;
  float sinceDart_ = 1000;
  bool playing_ = false;
  float soundTime_ = 0;
  float silenceTime_ = 0;
  double lastBeats_ = 0;
  bool lastBeatsSet_ = false;
  double lastChorus_ = -1e9;
  double nextShuffle_ = 0;
  std::uint32_t random_ = 1;
};

}  // namespace lum
