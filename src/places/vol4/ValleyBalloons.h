#pragma once
// The balloons over the valley's dawn: 110 balloons placed by seeded draws in lanes at depths along the valley
// and at heights that keep clear of its ground and of each other, the close-pass balloon, six trucks on the
// road, and the parachute jump's state. Every value placed here is a pure function of the seed, the balloon's
// index and the attempt, so a sky made twice from one seed is the same.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

// The valley's shape numbers: how far its sides and its far end rise, and the cover kept above its ground.
struct ValleyShape {
  float sidesRise = 65;
  float farRise = 70;
  float cover = 12;
  float highCover = 5;
};

struct ValleyBalloon {
  double x = 0;  // across the view
  float height = 0;
  float depth = 0;  // the lane: distance from the viewer
  std::uint8_t up = 0;  // in the sky
  double glow = 0;  // burner glow, 0 to 1
  double burner = 0;  // seconds the burner still burns
  std::int32_t pattern = 0;  // envelope pattern, 0 to 7
  std::int32_t kind = 0;  // 1 a big balloon, shown as the cow; else a plain one
  std::uint64_t laps = 0;  // times this slot has come round
  std::int32_t attempts = 0;
  double swayPhase = 0;  // radians
  double swayRate = 0;  // radians a second
  float changeFrom = 0, changeTo = 0;
  double changeTime = 0, changeLength = 0;  // no change under way while the length is 0
  double askCountdown = 0;  // seconds to the next wish to change height
  float preferredHeight = 0;
};

struct ValleyTruck {
  float position = 0;  // along the road, 20 to 1800
  float direction = 0;  // +1 or -1
  float speed = 0;
};

struct ValleyBalloons {
  static constexpr std::size_t kBalloons = 110;
  static constexpr std::int32_t kAttempts = 8;

  std::array<ValleyBalloon, kBalloons> balloons{};
  ValleyBalloon closePass{};
  std::uint8_t closePassUp = 0;
  double closePassCountdown = 0;
  std::uint64_t closePasses = 0;
  std::array<ValleyTruck, 6> trucks{};
  std::uint8_t jumpOn = 0;
  float jumperX = 0, jumperHeight = 0, jumperDepth = 0, fallSpeed = 0;
  double jumpTime = 0;
  float chute = 0, landedFade = 0;
  std::uint8_t landed = 0;
  std::int32_t jumper = -1;
  double jumpCountdown = 0;
  std::uint64_t jumps = 0, comeRound = 0, asks = 0, changes = 0, burns = 0, soundsHeard = 0;
  float scale = 0;  // the spread the sky was made for
  float windSign = 0;  // +1 or -1
  ValleyShape terrain;
  std::uint64_t seed = 0;
};

namespace valley {

// Half the width a balloon takes along the track and across the valley.
inline float balloonRadius(std::int32_t kind) { return kind == 1 ? 15.2f : 9.1f; }
// How far from a falling parachutist's lane a balloon keeps: its radius and 14 more.
inline float jumpClearance(std::int32_t kind) { return kind == 1 ? 29.2f : 23.1f; }
// Half the width of a lane at `depth` that is in view, and 40 more each side.
inline double visibleReach(float spread, float depth) { return double(spread) * depth + 40; }
// The highest height a balloon at `depth` stays wholly in view at.
inline float topAt(float depth) { return std::max(25.0f, 0.2954f * depth + 40 - 27 - 15); }

void resetFlock(ValleyBalloons& sky, float spread, std::uint64_t seed, float sign, const ValleyShape& shape);
ValleyBalloon spawnOne(int index, std::uint64_t salt, float position, std::uint64_t seed, std::int32_t attempt,
                       float spread, const ValleyShape& shape);
// The height chosen for balloon `index` at (x, depth) nearest `preferred` within [low, high], or -1 when no
// height fits beside the balloons in the sky.
float searchPath(const ValleyBalloons& sky, int index, double x, float depth, std::int32_t kind, float preferred,
                 float low, float high);
// The height a balloon of half-width `halfWidth` at `depth` must keep above the valley from `from` to `to`.
float clearanceAlong(float depth, float halfWidth, float from, float to, const ValleyShape& shape);
// How many equal segments `clearanceAlong` cuts that stretch into.
int clearanceSegments(float halfWidth, float from, float to);

}  // namespace valley
}  // namespace lum
