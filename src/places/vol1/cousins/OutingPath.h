#pragma once
// One cousin's outing: up from the seat, along the row and up an aisle to a door, a while away, back through a
// door and an aisle and down into the seat again, facing the screen. The walk is planned as a timed list of
// turns in place, straight walks (along x, then along z, never diagonally) and one stay away; sampling it
// answers where the person is, which way they face and how they accelerate. Times are seconds on the caller's
// clock; a heading of 0 faces -z.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace lum {

enum class OutingKind : std::int32_t { turn = 0, walk = 1, away = 2 };

struct OutingMove {
  OutingKind kind = OutingKind::turn;
  float fromX = 0;
  float fromZ = 0;
  float toX = 0;
  float toZ = 0;
  float headingFrom = 0;
  float headingTo = 0;
  double start = 0;
  double duration = 0;
};

// The cinema's floor.
struct OutingLayout {
  std::vector<float> rowDepths;  // the z of each row, front (rank 0) to back
  float firstWalkwayZ = 0;       // in front of the first row
  float exitWalkwayZ = 0;        // behind the last row, where the doors are
  std::array<float, 3> aisleX{};
  float doorX = 0;               // the doors are at -doorX and +doorX on the exit walkway
};

struct OutingPose {
  float x = 0;
  float z = 0;
  float heading = 0;
  float accelerationX = 0;
  float accelerationZ = 0;
};

// Where a walk is: carried through the waypoints as they are added.
struct OutingCursor {
  double time = 0;
  float heading = 0;
  float x = 0;
  float z = 0;
};

struct OutingPath {
  static constexpr double kWalkSpeed = 7;      // units a second
  static constexpr double kShortestMove = 0.35;  // seconds

  std::vector<OutingMove> moves;  // the current outing in time order; empty when nobody is out
  std::uint64_t head = 0;         // the head that is out
  float seatX = 0;
  float seatZ = 0;

  // Replaces the moves by a new outing of `head` from its seat at (seatX, rowZ) in row `rank`, starting at
  // `startTime`; its aisles, doors and time away are drawn from `seed`.
  void plan(const OutingLayout& layout, std::uint64_t head, float seatX, float rowZ, std::size_t rank,
            std::uint32_t seed, double startTime);
  // Appends the turns and walks through `waypoints` from the cursor, which ends at the last of them.
  void addMoves(const std::vector<std::pair<float, float>>& waypoints, OutingCursor& cursor);
  // Where the person is at `time`; the seat, facing forward, once the outing is over (which also clears it).
  OutingPose sample(double time);
};

}  // namespace lum
