/*
 * Plans one head's walk out of its seat, through the door and back again, as a list of timed
 * moves, and samples a pose from it at any time. `plan` turns the seed into aisle, door side and
 * time away, then builds the way out and the way back as waypoints. `addMoves` turns the waypoints
 * into turns and axis-aligned walks, with a cursor carrying time, place and heading between them.
 * `sample` finds the move covering a time and eases along it, and clears the list once the last
 * move has ended.
 */
#include "places/vol1/cousins/OutingPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kSame = 0.0001f;

// One step of the outing's number stream, answering its draw in [0, 1).
double outingDraw(std::uint32_t& x) {
  // A linear congruential step wrapping at 2^32, then a shift-xor that folds high bits down. The
  // low 16 bits over 65,536 give at most 65,535 / 65,536.
  x = x * 1664525u + 1013904223u;
  x ^= x >> 11;
  return static_cast<double>(x & 0xFFFFu) / 65536.0;
}

// The turn from `heading` to `to`, the short way round; exactly half a turn stays as it is.
double turnBetween(double heading, double to) {
  // fmod keeps the sign of its first argument, so this gives (-2π, 2π), which is folded into [-π,
  // π]; exactly π is not above π and stays.
  double delta = std::fmod(to - heading, 2 * kPi);
  if (delta > kPi) delta -= 2 * kPi;
  if (delta < -kPi) delta += 2 * kPi;
  return delta;
}

// A half turn takes 0.8 and a quarter turn 0.4, never less than kShortestMove.
double turnDuration(double delta) { return std::max(OutingPath::kShortestMove, std::abs(delta) / kPi * 0.8); }

// Goes from 0 to 1 with zero speed and zero acceleration at both ends; u = 0.5 gives 0.5.
double smoother(double u) { return u * u * u * (10 - 15 * u + 6 * u * u); }

// A turn in place at the cursor by `delta`, which moves the cursor's time and heading on.
OutingMove turnAt(OutingCursor& cursor, double delta) {
  OutingMove turn;
  turn.kind = OutingKind::turn;
  turn.fromX = turn.toX = cursor.x;
  turn.fromZ = turn.toZ = cursor.z;
  turn.headingFrom = cursor.heading;
  turn.headingTo = static_cast<float>(cursor.heading + delta);
  turn.start = cursor.time;
  turn.duration = turnDuration(delta);
  cursor.time += turn.duration;
  cursor.heading = turn.headingTo;
  return turn;
}

}  // namespace

void OutingPath::addMoves(const std::vector<std::pair<float, float>>& waypoints, OutingCursor& cursor) {
  for (const auto& [wx, wz] : waypoints) {
    // A diagonal leg goes along x first, then along z: from (2, 5) to (4, 8) it walks to (4, 5),
    // then to (4, 8).
    if (std::abs(wx - cursor.x) > kSame && std::abs(wz - cursor.z) > kSame) addMoves({{wx, cursor.z}}, cursor);
    // Legs are axis-aligned, so this sum is the leg's length.
    const double distance = std::abs(wx - cursor.x) + std::abs(wz - cursor.z);
    if (distance < kSame) continue;
    // In double, so that exactly half a turn stays π rather than rounding past it to -π.
    const double facing = std::atan2(static_cast<double>(cursor.x) - wx, static_cast<double>(cursor.z) - wz);
    const double delta = turnBetween(cursor.heading, facing);
    // Turns too small to see are skipped.
    if (std::abs(delta) >= kSame) moves.push_back(turnAt(cursor, delta));
    OutingMove walk;
    walk.kind = OutingKind::walk;
    walk.fromX = cursor.x;
    walk.fromZ = cursor.z;
    walk.toX = wx;
    walk.toZ = wz;
    walk.headingFrom = walk.headingTo = cursor.heading;
    walk.start = cursor.time;
    walk.duration = std::max(kShortestMove, distance / kWalkSpeed);
    moves.push_back(walk);
    cursor.time += walk.duration;
    cursor.x = wx;
    cursor.z = wz;
  }
}

void OutingPath::plan(const OutingLayout& layout, std::uint64_t headIndex, float seat, float rowZ,
                      std::size_t rank, std::uint32_t seed, double startTime) {
  moves.clear();
  head = headIndex;
  seatX = seat;
  seatZ = rowZ;
  // With no rows there are no moves, and sample() returns the seat.
  if (layout.rowDepths.empty()) return;
  std::uint32_t x = seed;
  // Draws happen in a fixed order: aisle out, side out, time away, side back, aisle back. The seed
  // alone sets them all.
  const auto aisle = [&] { return layout.aisleX[std::min(static_cast<int>(std::floor(3 * outingDraw(x))), 2)]; };
  const auto side = [&] { return outingDraw(x) < 0.5 ? -1.0f : 1.0f; };
  const float aisleOut = aisle();
  const float sideOut = side();
  // 15 to 40 away.
  const double away = 15 + 25 * outingDraw(x);
  const float sideBack = side();
  const float aisleBack = aisle();

  const std::size_t last = layout.rowDepths.size() - 1;
  // The first row uses the first walkway, middle rows the midpoint to the next row, and the last
  // row the exit walkway itself. With depths {10, 14, 18}, rank 1 walks at 16.
  float walkway = layout.exitWalkwayZ;
  if (rank == 0)
    walkway = layout.firstWalkwayZ;
  else if (rank < last)
    walkway = (layout.rowDepths[rank] + layout.rowDepths[rank + 1]) / 2;
  const float exitZ = layout.exitWalkwayZ;

  std::vector<std::pair<float, float>> wayOut{{seat, walkway}};
  std::vector<std::pair<float, float>> wayBack;
  // The last row has no aisle legs and walks straight along the exit walkway.
  if (rank < last) {
    wayOut.insert(wayOut.end(), {{aisleOut, walkway}, {aisleOut, exitZ}});
    wayBack = {{aisleBack, exitZ}, {aisleBack, walkway}, {seat, walkway}};
  } else {
    wayBack = {{seat, walkway}};
  }
  wayOut.emplace_back(sideOut * layout.doorX, exitZ);
  wayBack.emplace_back(seat, rowZ);

  // Starts seated, heading 0.
  OutingCursor cursor{startTime, 0, seat, rowZ};
  addMoves(wayOut, cursor);
  OutingMove stay;
  stay.kind = OutingKind::away;
  stay.fromX = stay.toX = cursor.x;
  stay.fromZ = stay.toZ = cursor.z;
  stay.headingFrom = stay.headingTo = cursor.heading;
  stay.start = cursor.time;
  stay.duration = away;
  moves.push_back(stay);
  cursor.time += away;
  // Comes back through a door the second draw chose, which may be the other one. No move covers
  // the jump: the away move holds the leaving door's place.
  cursor.x = sideBack * layout.doorX;
  cursor.z = exitZ;
  addMoves(wayBack, cursor);
  const double forward = turnBetween(cursor.heading, 0);
  if (std::abs(forward) >= kSame) moves.push_back(turnAt(cursor, forward));
}

OutingPose OutingPath::sample(double time) {
  const OutingPose seated{seatX, seatZ, 0, 0, 0};
  if (moves.empty()) return seated;
  // Clearing ends the outing; later calls return the seat at once.
  if (time >= moves.back().start + moves.back().duration) {
    moves.clear();
    return seated;
  }
  // The last move starting at or before `time`. Before the first start the first move is used,
  // with u clamped to 0.
  auto current = std::upper_bound(moves.begin(), moves.end(), time,
                                   [](double t, const OutingMove& m) { return t < m.start; });
  const OutingMove& m = current == moves.begin() ? moves.front() : *(current - 1);
  if (m.kind == OutingKind::away) return {m.fromX, m.fromZ, m.headingFrom, 0, 0};
  const double u = std::clamp((time - m.start) / m.duration, 0.0, 1.0);
  const double eased = smoother(u);
  if (m.kind == OutingKind::turn)
    return {m.fromX, m.fromZ, static_cast<float>(m.headingFrom + eased * (m.headingTo - m.headingFrom)), 0, 0};
  // The second time derivative of the eased walk: 60u(1 - u)(1 - 2u) over the duration squared. It
  // is zero at the start, midpoint and end, forward in the first half and braking in the second.
  // Times the leg it is the walker's acceleration.
  const double pull = 60 * u * (1 - u) * (1 - 2 * u) / (m.duration * m.duration);
  return {static_cast<float>(m.fromX + eased * (m.toX - m.fromX)),
          static_cast<float>(m.fromZ + eased * (m.toZ - m.fromZ)), m.headingFrom,
          static_cast<float>(pull * (m.toX - m.fromX)), static_cast<float>(pull * (m.toZ - m.fromZ))};
}

}  // namespace lum
