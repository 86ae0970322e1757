// A cousin's outing: the turns and walks through waypoints (corners, short walks, half turns), whole outings
// from each kind of row, and where the person is when sampled before, during and after.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "places/vol1/cousins/OutingPath.h"

namespace lum {
namespace {

// Headings are in radians, and 0 faces −z, the way a seat faces, so a half turn reads kPi.
constexpr float kPi = std::numbers::pi_v<float>;

// Three rows at z 10, 14 and 18, the first walkway at z 8 before them, and the exit walkway at z
// 21 past the last row. Aisles are at x −6, 0 and 6; away moves are checked against the absolute
// door x, so the doors are at ±9.
OutingLayout cinema() {
  OutingLayout layout;
  layout.rowDepths = {10, 14, 18};
  layout.firstWalkwayZ = 8;
  layout.exitWalkwayZ = 21;
  layout.aisleX = {-6, 0, 6};
  layout.doorX = 9;
  return layout;
}

TEST(OutingPath, WaypointsBecomeTurnsAndWalksAlongXThenZ) {
  struct Move {
    OutingKind kind;
    float toX;
    float toZ;
    float heading;
    double duration;
  };
  struct Row {
    const char* name;
    float toX;
    float toZ;
    std::vector<Move> moves;
  };
  const Row rows[] = {
      {"straight ahead and short", 0, -0.5f, {{OutingKind::walk, 0, -0.5f, 0, 0.35}}},
      {"straight ahead", 0, -7, {{OutingKind::walk, 0, -7, 0, 1.0}}},
      {"half a turn", 0, 7, {{OutingKind::turn, 0, 0, kPi, 0.8}, {OutingKind::walk, 0, 7, kPi, 1.0}}},
      {"round a corner",
       3.5f,
       -7,
       {{OutingKind::turn, 0, 0, -kPi / 2, 0.4},
        {OutingKind::walk, 3.5f, 0, -kPi / 2, 0.5},
        {OutingKind::turn, 3.5f, 0, 0, 0.4},
        {OutingKind::walk, 3.5f, -7, 0, 1.0}}},
      {"where it already is", 0, 0, {}},
  };
  for (const Row& row : rows) {
    OutingPath path;
    OutingCursor cursor{5, 0, 0, 0};
    path.addMoves({{row.toX, row.toZ}}, cursor);
    ASSERT_EQ(path.moves.size(), row.moves.size()) << row.name;
    // Starts are absolute: each move begins where the one before ends, and the first begins at the
    // cursor's time of 5.
    double time = 5;
    for (std::size_t i = 0; i < row.moves.size(); ++i) {
      const OutingMove& m = path.moves[i];
      EXPECT_EQ(m.kind, row.moves[i].kind) << row.name << " " << i;
      EXPECT_NEAR(m.toX, row.moves[i].toX, 1e-6f) << row.name << " " << i;
      EXPECT_NEAR(m.toZ, row.moves[i].toZ, 1e-6f) << row.name << " " << i;
      EXPECT_NEAR(m.headingTo, row.moves[i].heading, 1e-6f) << row.name << " " << i;
      EXPECT_NEAR(m.duration, row.moves[i].duration, 1e-6) << row.name << " " << i;
      EXPECT_NEAR(m.start, time, 1e-9) << row.name << " " << i;
      time += m.duration;
    }
    // addMoves leaves the cursor at the end time and place of its last move, so a later call
    // carries on from there.
    EXPECT_NEAR(cursor.time, time, 1e-9) << row.name;
    EXPECT_EQ(cursor.x, row.toX);
    EXPECT_EQ(cursor.z, row.toZ);
  }
}

TEST(OutingPath, AnOutingLeavesByADoorAndComesBackToTheSeatFacingTheScreen) {
  const OutingLayout layout = cinema();
  struct Row {
    std::size_t rank;
    float seatX;
    int walksOut;  // to the walkway, (along it to the aisle), (up the aisle), to the door
  };
  // The seats in ranks 0 and 1 take four walks out; the seat in rank 2 takes only two.
  const Row rows[] = {{0, 2, 4}, {1, -3, 4}, {2, 4, 2}};
  for (const Row& row : rows) {
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
      OutingPath path;
      const float rowZ = layout.rowDepths[row.rank];
      // The head 5 is kept in path.head and the outing starts at time 30; every seed must meet the
      // same rules.
      path.plan(layout, 5, row.seatX, rowZ, row.rank, seed, 30);
      ASSERT_FALSE(path.moves.empty());
      EXPECT_EQ(path.head, 5u);
      float x = row.seatX, z = rowZ;
      double time = 30;
      // Seated means heading 0, so the first move turns from 0; the last must end at a multiple of
      // 2π, which the cosine check accepts.
      float heading = 0;
      int aways = 0, walksOut = 0;
      bool backThroughADoor = false;
      for (const OutingMove& m : path.moves) {
        EXPECT_NEAR(m.start, time, 1e-9) << row.rank << " " << seed;
        // The away move stands at a door on the exit walkway and lasts from 15 s to under 40 s.
        // The next move is only checked to start at either door.
        if (m.kind == OutingKind::away) {
          ++aways;
          EXPECT_NEAR(std::abs(m.fromX), layout.doorX, 1e-6f);
          EXPECT_EQ(m.fromZ, layout.exitWalkwayZ);
          EXPECT_GE(m.duration, 15.0);
          EXPECT_LT(m.duration, 40.0);
          backThroughADoor = true;
        } else {
          // The way back starts at either door; every other move starts where the last one ended.
          EXPECT_NEAR(backThroughADoor ? std::abs(m.fromX) : m.fromX, backThroughADoor ? layout.doorX : x, 1e-6f);
          EXPECT_NEAR(m.fromZ, backThroughADoor ? layout.exitWalkwayZ : z, 1e-6f);
          backThroughADoor = false;
          EXPECT_NEAR(m.headingFrom, heading, 1e-6f);
          if (m.kind == OutingKind::walk) {
            EXPECT_TRUE(m.fromX == m.toX || m.fromZ == m.toZ) << "never diagonally";
            // Only walks before the away move count as walks out.
            if (aways == 0) ++walksOut;
          }
          heading = m.headingTo;
          x = m.toX;
          z = m.toZ;
        }
        time += m.duration;
      }
      EXPECT_EQ(aways, 1);
      EXPECT_EQ(walksOut, row.walksOut) << row.rank << " " << row.seatX;
      EXPECT_EQ(x, row.seatX);
      EXPECT_EQ(z, rowZ);
      EXPECT_NEAR(std::cos(heading), 1.0f, 1e-6f) << "seated facing the screen";
    }
  }
  // With a default-constructed layout, plan leaves moves empty.
  OutingPath empty;
  empty.plan(OutingLayout{}, 1, 0, 0, 0, 3, 0);
  EXPECT_TRUE(empty.moves.empty());
}

TEST(OutingPath, SamplingFollowsTheEasedWalkAndEndsBackInTheSeat) {
  OutingPath path;
  path.seatX = 1;
  path.seatZ = 2;
  OutingCursor cursor{10, 0, 1, 2};
  path.addMoves({{1, -5}}, cursor);  // one walk of 1 s along -z
  struct Row {
    double time;
    float z;
    float accelerationZ;
  };
  // At u = 0.25, 0.103515625 and 5.625 are 6u⁵ − 15u⁴ + 10u³ and its second derivative. Times the
  // walk's −7 over its 1 s, they give the expected z and acceleration. At u = 0.5 the person is
  // halfway, at −1.5, with no acceleration; before the start the pose stays put.
  const Row rows[] = {{9, 2, 0}, {10, 2, 0}, {10.25, 2 - 7 * 0.103515625f, -7 * 5.625f}, {10.5, -1.5f, 0}};
  for (const Row& row : rows) {
    const OutingPose pose = path.sample(row.time);
    EXPECT_EQ(pose.x, 1.0f) << row.time;
    EXPECT_NEAR(pose.z, row.z, 1e-5f) << row.time;
    EXPECT_NEAR(pose.accelerationZ, row.accelerationZ, 1e-4f) << row.time;
    EXPECT_EQ(pose.accelerationX, 0.0f);
    EXPECT_EQ(pose.heading, 0.0f);
  }
  // Once the walk has ended, sample drops the finished moves and reports the seat (1, 2), not z −5
  // where the walk stopped.
  const OutingPose after = path.sample(11);
  EXPECT_TRUE(path.moves.empty()) << "the outing is over";
  EXPECT_EQ(after.x, 1.0f);
  EXPECT_EQ(after.z, 2.0f);
}

}  // namespace
}  // namespace lum
