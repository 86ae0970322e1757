#pragma once
// The valley's flock (sheep in the meadows, or balloons in the dawn sky): 110 members placed by seeded draws
// at depths along the valley and heights that keep clear of its ground and of each other, with an occasional
// special member and six visitors on their own timers. Every value is a pure function of the seed, the
// member's index and the attempt, so a flock made twice from one seed is the same.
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

struct ValleyMember {
  double x = 0;  // lateral position along the track
  float height = 0;
  float depth = 0;
  bool placed = false;
  std::int32_t colour = 0;  // 0 to 7
  std::int32_t large = 0;  // 0 or 1
  std::uint64_t salt = 0;
  std::uint32_t attempt = 0;
  double phase = 0;  // radians
  double rate = 0;  // radians a second
  double kept = 0;  // the flock's step keeps its own value here
  double delay = 0;  // seconds
  float secondHeight = 0;
};

struct ValleyVisitor {
  float timer = 0;  // seconds to the first appearance
  float direction = 0;
  float scale = 0;
};

struct ValleyFlock {
  static constexpr std::size_t kMembers = 110;
  static constexpr std::uint32_t kAttempts = 8;

  std::array<ValleyMember, kMembers> members{};
  ValleyMember special{};
  bool specialActive = false;
  double specialCountdown = 0;
  std::array<ValleyVisitor, 6> visitors{};
  bool flag = false;
  std::int32_t index = -1;
  double secondCountdown = 0;
  // The inputs of the last reset.
  float spread = 0;
  float sign = 0;  // the flock's direction, +1 or -1
  ValleyShape shape;
  std::uint64_t seed = 0;

  // Half the width a member takes along the track and across the valley.
  static float halfWidth(std::int32_t large) { return large != 0 ? 15.2f : 9.1f; }

  static void resetFlock(ValleyFlock& flock, float spread, std::uint64_t seed, float sign, const ValleyShape& shape);
  static ValleyMember spawnOne(int index, std::uint64_t salt, float position, std::uint64_t seed,
                               std::uint32_t attempt, float spread, const ValleyShape& shape);
  // The height chosen for member `index` at (x, depth) nearest `preferred` within [low, high], or -1 when no
  // height fits beside the placed members.
  static float searchPath(const ValleyFlock& flock, int index, double x, float depth, std::int32_t large,
                          float preferred, float low, float high);
  // The height a member of half-width `halfWidth` at `depth` must keep above the valley from `from` to `to`.
  static float clearanceAlong(float depth, float halfWidth, float from, float to, const ValleyShape& shape);
  // How many equal segments `clearanceAlong` cuts that stretch into.
  static int clearanceSegments(float halfWidth, float from, float to);
};

}  // namespace lum
