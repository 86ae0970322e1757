#pragma once
// The meadow's sixteen butterflies in eight colour pairs. Each listens to its own sixteenth of the band levels,
// wanders in front of the walking viewer, lands on a flower when its band falls quiet and takes off on an
// onset, flaps on the beats chosen for it, and dances four beats with its partner when both their bands swell.
// Each frame it hands the butterfly kernel a record a butterfly: pose, previous pose, colour and size.
#include <array>
#include <cstddef>
#include <cstdint>

#include "places/vol2/CheckmeadMeadow.h"

namespace lum {

// {position; wing A; forward; wing B; up; 0}: wing B is the opening 0.06 of a beat earlier.
using CheckmeadPose = std::array<float, 12>;

struct CheckmeadButterflyRecord {
  CheckmeadPose pose{};
  CheckmeadPose previousPose{};
  float colour[3] = {0, 0, 0};
  float size = 0;
};
static_assert(sizeof(CheckmeadButterflyRecord) == 112);

struct CheckmeadButterflyCues {
  const float* bands = nullptr;
  std::size_t bandCount = 0;
  double beats = 0;
  bool onset = false;
  bool quiet = false;
};

struct CheckmeadButterfly {
  enum State : std::uint8_t { Wander = 0, Approach = 1, Perched = 2, Dance = 3 };
  std::uint8_t state = Wander;
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  float heading = 0, pitch = 0, bank = 0;
  float size = 0;
  float colour[3] = {0, 0, 0};
  float wingPhase = 0;
  float preferredHeight = 0;
  double noiseOrigin = 0;
  double timeInState = 0;
  double nextFlowerTime = 0;
  double peakDecay = 8;
  double peakFloor = 0;
  double peak = 0;
  double averageFloor = 0;
  float level = 0;
  double average = 0;
  float swell = 0;
  double quietTime = 0;
  std::int32_t flowerX = 0, flowerZ = 0;
  std::uint32_t flowerSlot = 0;
  float perchForward[3] = {0, 0, 1};
  float fold = 0;
  double danceStart = 0;
  double nextDance = 0;
  float dancePhase = 0;
  float danceDepth = 0, danceSide = 0, danceHeight = 0;
  CheckmeadPose pose{};
  CheckmeadPose previousPose{};
  std::uint32_t key = 0;
  float flap = 0;
};

class CheckmeadButterflies {
 public:
  static constexpr std::size_t kCount = 16;

  explicit CheckmeadButterflies(std::uint32_t seed);

  void advance(float dt, const CheckmeadUniforms& block, const CheckmeadButterflyCues& cues);
  std::size_t copyForKernel(CheckmeadButterflyRecord* out, std::size_t capacity) const;

  const CheckmeadButterfly& butterfly(std::size_t i) const { return flock_[i]; }
  // The bands butterfly i listens to, [first, end).
  static void bandSlice(std::size_t i, std::size_t bandCount, std::size_t& first, std::size_t& end);
  // The butterflies' flap bytes for beat n (1 flaps); at least four that are not dancing rest.
  std::array<std::uint8_t, kCount> flapMask(std::int64_t beat) const;

 private:
  struct View {
    float eye[3];
    float forward[3];  // flat, unit
    float right[3];    // flat, unit
    float pitch;
    float halfView;
    float spread;
  };

  static View viewOf(const CheckmeadUniforms& block);
  void wanderTarget(std::size_t i, const View& view, float out[3]) const;
  void listen(CheckmeadButterfly& b, std::size_t i, float c, const CheckmeadButterflyCues& cues);
  void step(std::size_t i, const View& view, const CheckmeadUniforms& block, double beats, float c,
            const CheckmeadButterflyCues& cues);
  void move(std::size_t i, const View& view, const CheckmeadUniforms& block, double beats, float c);
  bool findFlower(std::size_t i, const View& view, const CheckmeadUniforms& block);
  bool perchHolds(const CheckmeadButterfly& b, const View& view, const CheckmeadUniforms& block) const;
  void landingPoint(const CheckmeadButterfly& b, const CheckmeadUniforms& block, float out[3]) const;
  void startDance(std::size_t pair, const View& view, double beats);
  void updateMasks(double beats);
  void pose(CheckmeadButterfly& b, const CheckmeadUniforms& block, double beats, float c);

  std::array<CheckmeadButterfly, kCount> flock_{};
  double total_ = 0;
  double lastBeat_ = 0;
  bool started_ = false;
  std::array<std::array<std::uint8_t, kCount>, 3> masks_{};
  std::int64_t maskBeat_ = 0;
  bool masksMade_ = false;
};

}  // namespace lum
