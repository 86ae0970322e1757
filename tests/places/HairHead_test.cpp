// One head of the cousins' hair: where its strands grow, the nodding rhythm's warp, its styles, the look-away's
// timing, the quarter events, and the step that moves the hair (its time step, lengths, skull and inertia).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "places/vol1/cousins/HairHead.h"

namespace lum {
namespace {

// Sets the style from the seed before calling grow(), the same order the first test uses. It
// returns the head by value, so each caller gets its own grown copy to advance.
HairHead grownHead(std::uint32_t seed) {
  HairHead head;
  head.style = hairStyleFromSeed(seed);
  head.grow();
  return head;
}

// Measures straight-line distance over x, y and z only, ignoring the t field. Tests compare it
// with exact zero, and equal points give exactly 0 because every difference is 0.
float distance(const HairPoint& a, const HairPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Pins the heights of the first and last roots and checks that strands 0 and 1 sit at opposite
// azimuths. Every strand's total length must be near 6, and below the equator each segment must
// hang straight down by one segment length.
TEST(HairHead, StrandsGrowFromTheCrownToTheNapeAndHangStraightBelowTheEquator) {
  HairHead head;
  head.style = hairStyleFromSeed(7);
  head.grow();
  struct Row {
    int strand;
    float y;
  };
  // Strand 0 is nearest the crown and strand 1439 lowest, toward the nape. Both heights are held
  // to 1e-5.
  for (const Row& row : {Row{0, 0.999535f}, Row{1439, -0.339535f}})
    EXPECT_NEAR(head.roots[row.strand].y, row.y, 1e-5f) << row.strand;
  // Azimuth is measured around the vertical axis from +x toward +z. atan2 answers in [-pi, pi], so
  // strand 1 is compared by absolute value because it may land on either +pi or -pi.
  const auto azimuth = [&](int i) { return std::atan2(head.roots[i].z, head.roots[i].x); };
  EXPECT_NEAR(azimuth(0), 0.0f, 1e-6f);
  EXPECT_NEAR(std::abs(azimuth(1)), std::numbers::pi_v<float>, 1e-6f) << "strand 1 lies opposite strand 0";
  int straightDown = 0;
  for (int i = 0; i < HairHead::kStrands; ++i) {
    const float length = head.segmentLengths[i];
    // A strand's length is its segment length times kSegments, and it must lie within 0.361 of 6.
    // Strands may therefore range from about 5.639 to 6.361 long.
    EXPECT_NEAR(length * HairHead::kSegments, 6.0f, 0.361f) << i;
    const HairPoint* rest = &head.restPoints[i * HairHead::kPointsPerStrand];
    for (int k = 1; k < HairHead::kPointsPerStrand; ++k) {
      // Point k carries t = k/24, so t runs from 0 at the root to 1 at index 24, which later code
      // treats as the tip.
      EXPECT_FLOAT_EQ(rest[k].t, k / 24.0f);
      // Only segments that start at or below the equator (y <= 0) are held to hanging straight.
      // Points above it are skipped.
      if (rest[k - 1].y > 0) continue;
      ++straightDown;
      // Hanging straight means x is exactly unchanged and y drops by the segment length. ASSERT
      // ends the test at the first bad point.
      ASSERT_FLOAT_EQ(rest[k].x, rest[k - 1].x) << i << " " << k;
      ASSERT_NEAR(rest[k].y, rest[k - 1].y - length, 1e-5f) << i << " " << k;
    }
  }
  // This requires on average more than 10 straight-down segments per strand over 1440 strands, so
  // the checks above cannot pass vacuously.
  EXPECT_GT(straightDown, 1440 * 10);
}

// Runs 40 frames at a sixtieth under loud levels, with a sideways acceleration of 30 and a pitch
// of 0.2. Each root must then sit on its placed root, every point must be finite and at least
// 1.015 from the placed centre, and each segment must stay within 0.015 of its rest length.
TEST(HairHead, SettledHairKeepsItsLengthsAndStaysOutsideTheSkull) {
  HairHead head = grownHead(11);
  const HairLevels loud{1, 1, 0};
  HairPose pose;
  pose.accelerationX = 30;
  pose.pitch = 0.2f;
  // Both clock arguments move with the frame count, a sixtieth apart each frame, matching dt.
  for (int frame = 0; frame < 40; ++frame) head.advance(1.0 / 60, frame / 60.0, frame / 60.0, loud, pose);
  // Placing the origin through the head's current placement gives the centre that the skull
  // distances are measured from.
  const HairPoint centre = head.placed({0, 0, 0, 0});
  for (int i = 0; i < HairHead::kStrands; ++i) {
    const HairPoint* strand = &head.points[i * HairHead::kPointsPerStrand];
    const HairPoint root = head.placed(head.roots[i]);
    ASSERT_LT(distance(strand[0], root), 1e-5f) << i;
    for (int k = 1; k < HairHead::kPointsPerStrand; ++k) {
      ASSERT_TRUE(std::isfinite(strand[k].x) && std::isfinite(strand[k].y) && std::isfinite(strand[k].z));
      // The 1e-4 allowance lets float rounding at the skull's boundary pass.
      ASSERT_GE(distance(strand[k], centre), 1.015f - 1e-4f) << i << " " << k;
    }
    // The skull pushes points out after the lengths are kept, by at most the skull's margin.
    for (int k = 1; k < HairHead::kPointsPerStrand; ++k)
      ASSERT_NEAR(distance(strand[k], strand[k - 1]), head.segmentLengths[i], 0.015f) << i << " " << k;
  }
}

TEST(HairHead, WarpTableIsTheInverseOfALopsidedPhaseWithItsWarpHeldToRange) {
  // Each table comes from a fresh head, so only the warp differs, and buildWarp runs without
  // grow().
  const auto tableFor = [](double warp) {
    HairHead head;
    head.style.warp = warp;
    head.buildWarp();
    return head.warpTable;
  };
  const std::vector<double> none = tableFor(0);
  ASSERT_EQ(none.size(), 257u);
  for (int i = 0; i <= 256; ++i) EXPECT_NEAR(none[i], i / 256.0, 1e-12) << i;
  EXPECT_EQ(tableFor(-0.5), none) << "a negative warp counts as none";
  EXPECT_EQ(tableFor(NAN), none) << "an unreadable warp counts as none";
  // A warp of 2 yields exactly the table for 0.95, so the warp is held at 0.95 before the table is
  // built.
  EXPECT_EQ(tableFor(2), tableFor(0.95));
  const std::vector<double> lopsided = tableFor(0.35);
  EXPECT_EQ(lopsided.front(), 0.0);
  EXPECT_EQ(lopsided.back(), 1.0);
  // Every one of the 256 steps must rise, so no two phases map to the same entry.
  for (int i = 1; i <= 256; ++i) ASSERT_GT(lopsided[i], lopsided[i - 1]) << i;
  EXPECT_LT(lopsided[128], 0.45) << "the nod hurries through one half of its cycle";
}

// Uses four seeds, including 0 and the largest 32-bit value, and walks 200 style changes from
// each. Checked ranges: rate in {0.25, 0.5, 1}; nodAmount within 35% of 0.133; warp 0.21 to 0.49;
// turnAmount within 50% of 0.34; phase within 0.06; strength within 0.3 of 1.
TEST(HairHead, StylesStayInTheirRangesAndEveryNewStyleChangesTheRate) {
  for (std::uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
    HairStyle style = hairStyleFromSeed(seed);
    for (std::uint32_t quarter = 0; quarter < 200; ++quarter) {
      EXPECT_TRUE(style.rate == 0.25 || style.rate == 0.5 || style.rate == 1.0) << seed;
      EXPECT_NEAR(style.nodAmount, 0.133f, 0.35f * 0.133f + 1e-6f);
      EXPECT_NEAR(style.warp, 0.35, 0.4 * 0.35 + 1e-9);
      EXPECT_NEAR(style.turnAmount, 0.34f, 0.5f * 0.34f + 1e-6f);
      EXPECT_LE(std::abs(style.phase), 0.06);
      EXPECT_NEAR(style.strength, 1.0f, 0.3f + 1e-6f);
      // next(quarter) must always pick a different rate and keep the seed, so each change lands on
      // one of the other two rates.
      const HairStyle next = style.next(quarter);
      ASSERT_NE(next.rate, style.rate) << seed << " " << quarter;
      EXPECT_EQ(next.seed, seed);
      style = next;
    }
  }
}

// Fixes lookStart at 0.25 and sets the clock to 0.25 plus the row's offset. Turning away takes 12
// units (amount 0.5 at 6), and turning back takes 1.5 (0.5 at 0.75). Holding ends at 16 with a
// turnBack of 0.6, still holds at 50 with 0.59, and ends at 96 whatever the turnBack.
TEST(HairHead, LookAwayTurnsAwayOverTwelveHoldsSixteenToNinetySixAndTurnsBackOverOneAndAHalf) {
  struct Row {
    HairLook from;
    double at;  // clock units since the state began
    float turnBack;
    HairLook to;
    float amount;
  };
  const Row rows[] = {
      {HairLook::turningAway, 6, 0, HairLook::turningAway, 0.5f},
      {HairLook::turningAway, 12, 0, HairLook::holding, 1},
      {HairLook::holding, 15.9, 1, HairLook::holding, 1},
      {HairLook::holding, 16, 0.6f, HairLook::turningBack, 1},
      {HairLook::holding, 50, 0.59f, HairLook::holding, 1},
      {HairLook::holding, 96, 0, HairLook::turningBack, 1},
      {HairLook::turningBack, 0.75, 0, HairLook::turningBack, 0.5f},
      {HairLook::turningBack, 1.5, 0, HairLook::idle, 0},
  };
  for (const Row& row : rows) {
    HairHead head;
    head.look = row.from;
    // A turningBack head given amount 0 still reads 0.5 halfway, so the amount comes from the
    // elapsed time, not from the value it held.
    head.lookAmount = row.from == HairLook::holding ? 1 : 0;
    // With lookStart at 0.25, each row's offset is the elapsed time since the state began, not the
    // absolute clock.
    head.lookStart = 0.25;
    head.updateStyleAndLook(0.25 + row.at, row.turnBack);
    EXPECT_EQ(head.look, row.to) << int(row.from) << " at " << row.at;
    EXPECT_NEAR(head.lookAmount, row.amount, 1e-6f) << int(row.from) << " at " << row.at;
  }
}

// With the look fully held, sway leaves nod and turn at exactly zero. placeHead with an empty pose
// must then give a matrix equal, entry by entry in the listed order, to a rotation about x by the
// lookPitch of 0.5.
TEST(HairHead, AFullLookAwayStopsTheNodAndHoldsTheHeadInItsPosture) {
  HairHead head;
  head.style = hairStyleFromSeed(3);
  head.look = HairLook::holding;
  head.lookAmount = 1;
  head.lookPitch = 0.5f;
  const HairLevels loud{1, 1, 0};
  head.sway(2.3, 1.1, loud);
  EXPECT_EQ(head.nodAngle, 0.0f);
  EXPECT_EQ(head.turnAngle, 0.0f);
  head.placeHead(HairPose{});
  const float expected[9] = {1, 0, 0, 0, std::cos(0.5f), -std::sin(0.5f), 0, std::sin(0.5f), std::cos(0.5f)};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(head.matrix[i], expected[i], 1e-6f) << i;
}

// Walks a head's clock quarter by quarter (the turn-back level always high, so look-aways end at 16 units) and
// counts what starts.
struct QuarterCounts {
  // Counts each step from idle to turningAway.
  int lookAways = 0;
  // Counts each step that moves blendStart to a new value of 0 or more.
  int styleChanges = 0;
};

// Calls updateStyleAndLook at 0.5 and 2.5 into each 4-unit quarter, with turnBack always 1. A
// blendStart of -1 means no blend has begun, so only non-negative changes count as style changes.
QuarterCounts walkQuarters(bool busy, int quarters) {
  HairHead head;
  head.style = hairStyleFromSeed(21);
  head.busy = busy;
  QuarterCounts counts;
  for (int q = 0; q < quarters; ++q) {
    for (double within : {0.5, 2.5}) {
      const HairLook before = head.look;
      const double blendBefore = head.blendStart;
      head.updateStyleAndLook(4.0 * q + within, 1);
      if (before == HairLook::idle && head.look == HairLook::turningAway) ++counts.lookAways;
      if (head.blendStart != blendBefore && head.blendStart >= 0) ++counts.styleChanges;
    }
  }
  return counts;
}

// Over 4000 quarters from seed 21, a free head looks away at least once and a busy head never
// does. The busy head still changes style more than 100 times.
TEST(HairHead, ABusyHeadNeverLooksAwayButStillChangesStyle) {
  const QuarterCounts free = walkQuarters(false, 4000);
  const QuarterCounts busy = walkQuarters(true, 4000);
  EXPECT_GT(free.lookAways, 0);
  EXPECT_EQ(busy.lookAways, 0);
  EXPECT_GT(busy.styleChanges, 100);
}

// For quarters 1 to 299, a head whose first call lands mid-quarter starts neither a blend nor a
// look-away. A twin that first saw the previous quarter does fire for some of the same quarters,
// so events fire only on a quarter change after an earlier quarter was seen.
TEST(HairHead, TheFirstQuarterSeenNeverStartsAnEvent) {
  int firedAfterAnEarlierQuarter = 0;
  for (int q = 1; q < 300; ++q) {
    HairHead first;
    first.style = hairStyleFromSeed(5);
    first.updateStyleAndLook(4.0 * q + 1, 1);
    EXPECT_EQ(first.blendStart, -1.0) << q;
    EXPECT_EQ(first.look, HairLook::idle) << q;
    HairHead later;
    later.style = hairStyleFromSeed(5);
    later.updateStyleAndLook(4.0 * (q - 1) + 1, 1);
    later.updateStyleAndLook(4.0 * q + 1, 1);
    if (later.blendStart >= 0 || later.look != HairLook::idle) ++firedAfterAnEarlierQuarter;
  }
  EXPECT_GT(firedAfterAnEarlierQuarter, 0) << "the same quarters do fire once an earlier one has been seen";
}

TEST(HairHead, LongFramesStepByAThirtiethAStillFrameOnlyMovesTheHeadAndNoClockMovesNothing) {
  const HairLevels loud{1, 1, 0};
  const HairHead grown = grownHead(9);
  struct Row {
    double dt;
    double same;  // a dt that must give the same hair
  };
  // Each row compares its dt with 1/30. The 0.1 and 1.0 rows show longer frames are stepped as a
  // thirtieth, and the third row shows equal inputs give bit-identical hair.
  for (const Row& row : {Row{0.1, 1.0 / 30}, Row{1.0, 1.0 / 30}, Row{1.0 / 30, 1.0 / 30}}) {
    HairHead a = grown;
    HairHead b = grown;
    a.advance(row.dt, 2, 2, loud, HairPose{});
    b.advance(row.same, 2, 2, loud, HairPose{});
    // Equality here is exact: a distance of 0, with no tolerance.
    for (int p = 0; p < HairHead::kPoints; ++p) ASSERT_EQ(distance(a.points[p], b.points[p]), 0.0f) << row.dt;
  }
  HairHead shorter = grown;
  HairHead thirtieth = grown;
  shorter.advance(1.0 / 60, 2, 2, loud, HairPose{});
  thirtieth.advance(1.0 / 30, 2, 2, loud, HairPose{});
  // Point 24 is the tip of the first strand, and there a sixtieth must differ from a thirtieth.
  EXPECT_GT(distance(shorter.points[24], thirtieth.points[24]), 0.0f);

  HairHead still = grown;
  still.advance(0, 2, 2, loud, HairPose{});
  // A zero step must not move even the first root.
  EXPECT_EQ(still.points.front().x, grown.points.front().x);
  for (int p = 0; p < HairHead::kPoints; ++p) ASSERT_EQ(distance(still.points[p], grown.points[p]), 0.0f);
  // With a zero step, clocks of 2 still drive the nod, so nodAngle is nonzero and the matrix
  // differs from the grown head's.
  EXPECT_NE(still.nodAngle, 0.0f);
  EXPECT_NE(still.matrix, grown.matrix) << "the head still nods in a frame of no time";

  HairHead unreadable = still;
  // NaN in dt and both clocks must leave the still head's points and matrix exactly as they were,
  // not filled with NaN.
  unreadable.advance(NAN, NAN, NAN, loud, HairPose{});
  for (int p = 0; p < HairHead::kPoints; ++p) ASSERT_EQ(distance(unreadable.points[p], still.points[p]), 0.0f);
  EXPECT_EQ(unreadable.matrix, still.matrix) << "an unreadable clock leaves the head as it was";
}

// Runs six frames at a sixtieth under calm levels and zero clocks with a steady acceleration of
// 40. The mean tip shift from an unaccelerated run must point against the acceleration: more than
// 0.01 along it, with sideways drift under a fifth of that.
TEST(HairHead, TheBodysAccelerationLeavesTheHairBehind) {
  struct Row {
    float heading;
    float ax;
    float az;
    float behindX;  // the way the tips are left behind
    float behindZ;
  };
  const float quarterTurn = std::numbers::pi_v<float> / 2;
  // At a quarter-turn heading, an acceleration of 40 along x leaves the tips toward -z rather than
  // -x, so the heading turns the acceleration before it acts.
  const Row rows[] = {{0, 40, 0, -1, 0}, {0, 0, 40, 0, -1}, {quarterTurn, 40, 0, 0, -1}};
  const HairHead grown = grownHead(4);
  const HairLevels calm{0, 0, 0};
  const auto tipsAfter = [&](const HairPose& pose) {
    HairHead head = grown;
    for (int frame = 0; frame < 6; ++frame) head.advance(1.0 / 60, 0, 0, calm, pose);
    double x = 0, z = 0;
    for (int i = 0; i < HairHead::kStrands; ++i) {
      // Index i*25+24 is the tip of strand i, at 25 points a strand.
      x += head.points[i * 25 + 24].x;
      z += head.points[i * 25 + 24].z;
    }
    return std::pair{x / HairHead::kStrands, z / HairHead::kStrands};
  };
  const auto [stillX, stillZ] = tipsAfter(HairPose{});
  for (const Row& row : rows) {
    HairPose pose;
    pose.heading = row.heading;
    pose.accelerationX = row.ax;
    pose.accelerationZ = row.az;
    const auto [x, z] = tipsAfter(pose);
    // along projects the tip shift onto the expected direction, and across takes the perpendicular
    // part in the x-z plane.
    const double along = (x - stillX) * row.behindX + (z - stillZ) * row.behindZ;
    const double across = (x - stillX) * row.behindZ - (z - stillZ) * row.behindX;
    EXPECT_GT(along, 0.01) << row.heading << " " << row.ax << " " << row.az;
    EXPECT_LT(std::abs(across), along * 0.2) << row.heading << " " << row.ax << " " << row.az;
  }
}

}  // namespace
}  // namespace lum
