// Terminal B's suitcases: the lanes' ends, the traits' shares, the first cases placed apart, walking with the
// beat while keeping the gap to the case ahead, arrivals that wait for a clear entry, and the buffer the live
// passes read: sorted lanes, placements whose inverses undo them, leashes whose strap meets its loop and clip,
// and the buffer's exact bounds with leashes everywhere or the cases left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "places/vol5/TerminalCases.h"

namespace lum::testing {
namespace {

// kAcross squared is 1/1.16, matching the 1.16 in the lane point below. The upright pose's x and z
// entries are 1 and 0.4 over √1.16.
constexpr float kAcross = 0.9284767f;
// Passed as the clock where a test sets `beatRate` itself instead of letting `step` measure it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Buffer = std::vector<std::uint8_t>;

// Reads the float at a byte offset with memcpy, so an unaligned offset needs no cast of the byte
// pointer.
float floatAt(const Buffer& buffer, std::size_t byte) {
  float value = 0;
  std::memcpy(&value, buffer.data() + byte, sizeof value);
  return value;
}

// Zeroes the whole buffer first and wraps it in a fixed-extent span, as `pack` requires. It
// returns pack's result, which the tests compare with the buffer's section offsets.
std::size_t packed(const TerminalCases& cases, Buffer& buffer, double clock, bool everywhere, bool out) {
  buffer.assign(TerminalCases::kBufferBytes, 0);
  return cases.pack(std::span<std::uint8_t, TerminalCases::kBufferBytes>(buffer.data(), buffer.size()), clock,
                    everywhere, out);
}

// The traits come from the seed, then lane, position, handle and size are overwritten. The size
// drawn by `pickTraits` is therefore lost unless passed again.
TerminalCase caseAt(int lane, float position, std::uint32_t seed, int handle = 0, float size = 1) {
  TerminalCase c;
  c.pickTraits(seed);
  c.active = 1;
  c.lane = lane;
  c.position = position;
  c.handle = handle;
  c.size = size;
  return c;
}

TEST(TerminalCasesTest, TheLanesEndsInTheirSinglePrecision) {
  // Every lane spans the same 67.745 (for example 15.901 + 51.844). Only the offsets differ,
  // spaced by 0.64 or 0.6.
  const float ends[10][2] = {{-51.844f, 15.901f}, {-51.204f, 16.541f}, {-50.564f, 17.181f}, {-46.484f, 21.261f},
                             {-45.884f, 21.861f}, {-45.284f, 22.461f}, {-44.684f, 23.061f}, {-44.084f, 23.661f},
                             {-43.484f, 24.261f}, {-42.884f, 24.861f}};
  for (int k = 0; k < 10; ++k) {
    const TerminalLane& lane = TerminalCases::lanes()[std::size_t(k)];
    EXPECT_NEAR(lane.low, ends[k][0], 1e-3) << k;
    EXPECT_NEAR(lane.high, ends[k][1], 1e-3) << k;
    // Even lanes run forward and enter at `low`; odd lanes run backward and enter at `high`.
    EXPECT_EQ(lane.direction, k % 2 == 0 ? 1.0f : -1.0f) << k;
    EXPECT_EQ(lane.entry(), k % 2 == 0 ? lane.low : lane.high) << k;
  }
}

TEST(TerminalCasesTest, TraitsFallInTheirRangesAndShares) {
  constexpr int kDraws = 20000;
  int looks[8] = {}, handles[3] = {}, tall = 0;
  for (std::uint32_t n = 0; n < kDraws; ++n) {
    TerminalCase c;
    c.pickTraits(n);
    // Speed falls in [0.88, 1.12) and size in [0.8, 1.08). Across 20,000 draws the shares below
    // must land within 0.015 of their targets.
    ASSERT_LT(c.look, 8u);
    ASSERT_GE(c.speed, 0.88f);
    ASSERT_LT(c.speed, 1.12f);
    ASSERT_GE(c.size, 0.8f);
    ASSERT_LT(c.size, 1.08f);
    ASSERT_EQ(c.seed, n);
    ++looks[c.look];
    ++handles[c.handle];
    tall += c.tall;
  }
  const struct {
    double share, expected;
  } shares[] = {{double(looks[0]) / kDraws, 0.64}, {double(looks[1]) / kDraws, 0.12}, {double(looks[7]) / kDraws, 0.04},
                {double(handles[0]) / kDraws, 0.45}, {double(handles[2]) / kDraws, 0.2}, {double(tall) / kDraws, 0.75}};
  for (const auto& s : shares) EXPECT_NEAR(s.share, s.expected, 0.015) << s.expected;
}

TEST(TerminalCasesTest, TheFirstCasesStandApartOnTheirLanesAndRepeatForASeed) {
  TerminalCases cases, again, other;
  cases.fill(0);
  again.fill(0);
  other.fill(77);
  // `fill` starts 84 cases afoot and counts each as having come in, with seeds 0 to 83 in slot
  // order.
  EXPECT_EQ(cases.afoot(), 84);
  EXPECT_EQ(cases.comeIn, 84u);
  int same = 0;
  for (int i = 0; i < 84; ++i) {
    const TerminalCase& c = cases.slots[std::size_t(i)];
    const TerminalLane& lane = TerminalCases::lanes()[std::size_t(c.lane)];
    EXPECT_GE(c.position, lane.low);
    EXPECT_LE(c.position, lane.high);
    EXPECT_EQ(c.seed, std::uint32_t(i));
    for (int j = 0; j < i; ++j) {
      const TerminalCase& d = cases.slots[std::size_t(j)];
      if (d.lane == c.lane) {
        // Cases on one lane stand at least 1.9 apart, the same gap the walking test keeps.
        EXPECT_GE(std::fabs(d.position - c.position), 1.9f) << i << " and " << j;
      }
    }
    EXPECT_EQ(c.position, again.slots[std::size_t(i)].position);
    same += c.position == other.slots[std::size_t(i)].position ? 1 : 0;
  }
  // A different seed may match a few positions by chance, so up to four are allowed.
  EXPECT_LT(same, 5) << "another seed places other cases";
}

TEST(TerminalCasesTest, ACaseWalksItsShareOfTheStrideButNoCloserThanTheGap) {
  struct Case {
    int lane;
    float ahead;  // where the case ahead stands, beyond the gap; NaN: nobody ahead
    float moved;
  } cases[] = {
      {0, 0.5f, 0.5f},       // the gap is shorter than the stride's share
      {0, -0.9f, 0.0f},      // already too close: it waits
      {0, 2.0f, 0.7f},       // room enough: its whole share
      {1, 0.5f, 0.5f},       // an odd lane walks the other way
      {0, NAN, 0.7f},
  };
  for (const Case& c : cases) {
    TerminalCases lanes;
    const float d = TerminalCases::lanes()[std::size_t(c.lane)].direction;
    lanes.slots[0] = caseAt(c.lane, 0, 1);
    lanes.slots[0].speed = 0.7f;
    // The case ahead stands at d × (ahead + 1.9). After keeping the 1.9 gap, `ahead` is the free
    // room. The move is the smaller of 0.7 and that room, never below zero: −0.9 gives 0.
    if (!std::isnan(c.ahead)) lanes.slots[1] = caseAt(c.lane, d * (c.ahead + 1.9f), 2);
    lanes.walk = 1;
    lanes.beatRate = 1 / 0.72;  // a stride of 1/0.72 beats in a second: the case wants 0.7
    // Arrivals need 0.4 beats since the last one, so zero keeps new cases from taking slot 1.
    lanes.sinceArrival = 0;     // nobody comes in
    lanes.step(1, true, kNaN, 1.0);
    EXPECT_NEAR(d * lanes.slots[0].position, c.moved, 1e-5) << c.lane << " " << c.ahead;
  }
}

TEST(TerminalCasesTest, AtOneHundredTwentyBeatsAMinuteACaseWalksOnePointFourFourASecond) {
  TerminalCases cases;
  cases.slots[0] = caseAt(0, 0, 1);
  cases.slots[0].speed = 1;
  cases.walk = 1;
  // The clock, in beats, advances 2/60 per 1/60 s frame, which is two beats a second. After 600
  // frames `beatRate` has settled at 2.
  for (int frame = 0; frame <= 600; ++frame) cases.step(1, true, frame * 2.0 / 60, 1.0 / 60);
  const float before = cases.slots[0].position;
  cases.step(1, true, 601 * 2.0 / 60, 1.0 / 60);
  // Consistent with the walking test: speed × beatRate × 0.72 is 1 × 2 × 0.72 = 1.44, as 0.7 ×
  // (1/0.72) × 0.72 gave 0.7.
  EXPECT_NEAR((cases.slots[0].position - before) * 60, 1.44f, 1e-3);
  EXPECT_NEAR(cases.beatRate, 2.0, 1e-6);
}

TEST(TerminalCasesTest, TheMusicsLevelAsksForCasesAndSilenceLetsThemStand) {
  struct Case {
    float level;
    bool playing;
    int wanted;
  } wants[] = {{1, true, 140}, {0.04f, true, 66}, {0, true, 63}, {3, true, 140}, {0.03f, false, 0}, {1, false, 0}};
  // The wanted count runs from 63 at silence to 140 at level 1 and is capped there (level 3 still
  // asks 140). Without playing the answer is zero.
  for (const Case& c : wants) EXPECT_EQ(TerminalCases::casesWanted(c.level, c.playing), c.wanted) << c.level;

  TerminalCases cases;
  cases.fill(0);
  cases.beatRate = 2;
  cases.walk = 1;
  for (int frame = 0; frame < 600; ++frame) cases.step(0.0f, false, frame * 2.0 / 60, 1.0 / 60);
  // Ten seconds not playing let `walk` run down before the snapshot. The next second must then
  // move nothing and bring nobody in.
  const TerminalCases still = cases;
  for (int frame = 600; frame < 660; ++frame) cases.step(0.0f, false, frame * 2.0 / 60, 1.0 / 60);
  EXPECT_LT(cases.walk, 1e-6);
  EXPECT_EQ(cases.comeIn, still.comeIn) << "nobody comes in while the place stands still";
  EXPECT_NEAR(cases.slots[0].position, still.slots[0].position, 1e-4) << "the cases stand where they stopped";
}

TEST(TerminalCasesTest, ArrivalsComeInAtAClearEntryAndWaitWhenEveryEntryIsTaken) {
  TerminalCases blocked;
  // One case at each of the ten entries, with walk 0 and a tiny step, so no entry clears.
  for (int k = 0; k < 10; ++k) blocked.slots[std::size_t(k)] = caseAt(k, TerminalCases::lanes()[std::size_t(k)].entry(), 5);
  blocked.beatRate = 2;
  blocked.walk = 0;
  blocked.step(1, true, kNaN, 1e-6);  // the cases barely move
  EXPECT_EQ(blocked.comeIn, 0u) << "all ten entries are taken";
  EXPECT_EQ(blocked.afoot(), 10);

  TerminalCases open;
  open.beatRate = 2;
  open.walk = 1;
  // 0.39 then 0.4 brackets the threshold. The tiny step adds almost nothing, so the threshold is
  // 0.4 beats. The arrival takes slot 0 with seed 0 and resets the count.
  open.sinceArrival = 0.39;
  open.step(1, true, kNaN, 1e-6);
  EXPECT_EQ(open.comeIn, 0u) << "0.4 beats of walking between arrivals";
  open.sinceArrival = 0.4;
  open.step(1, true, kNaN, 1e-6);
  ASSERT_EQ(open.comeIn, 1u);
  const TerminalCase& c = open.slots[0];
  EXPECT_NEAR(c.position, TerminalCases::lanes()[std::size_t(c.lane)].entry(), 1e-4);
  EXPECT_EQ(c.seed, 0u);
  EXPECT_NEAR(open.sinceArrival, 0.0, 1e-5);
}

TEST(TerminalCasesTest, APlacementsInverseUndoesItForEveryWayOfTravelling) {
  const float lanePoint[3] = {-0.4f * (1.5f / kAcross - 11) / 1.16f, 0.0f, (1.5f / kAcross - 11) / 1.16f};
  const TerminalFrame upright = caseAt(0, 0, 3).pose(0);
  EXPECT_NEAR(upright[0][3], lanePoint[0], 1e-5);
  EXPECT_NEAR(upright[2][3], lanePoint[2], 1e-5);
  EXPECT_NEAR(upright[0][0], 0.9284767f, 1e-6);
  EXPECT_NEAR(upright[2][0], 0.3713907f, 1e-6);

  TerminalCases cases;
  cases.slots[0] = caseAt(0, 0, 3, 0);
  cases.slots[1] = caseAt(3, -10, 4, 1, 1.05f);
  cases.slots[2] = caseAt(6, 5, 6, 2, 0.9f);
  Buffer buffer;
  packed(cases, buffer, 3.3, false, false);
  // Lanes 0, 3 and 6 are already in lane order, so the packed records keep slot order.
  const std::size_t sortedSlot[3] = {0, 1, 2};  // lanes 0, 3, 6
  for (std::size_t k = 0; k < 3; ++k) {
    const TerminalCase& c = cases.slots[sortedSlot[k]];
    const TerminalFrame m = c.pose(3.3);
    const float own[3] = {0.1f, 0.7f, -0.05f};
    float world[3];
    // A point in the case's own frame is carried to the world by the pose. The packed record's
    // first three 16-byte rows must carry it back, as the inverse.
    for (std::size_t r = 0; r < 3; ++r) world[r] = m[r][0] * own[0] + m[r][1] * own[1] + m[r][2] * own[2] + m[r][3];
    const std::size_t at = TerminalCases::kCaseRecords + 64 * k;
    for (std::size_t r = 0; r < 3; ++r) {
      const float back = floatAt(buffer, at + 16 * r) * world[0] + floatAt(buffer, at + 16 * r + 4) * world[1] +
                         floatAt(buffer, at + 16 * r + 8) * world[2] + floatAt(buffer, at + 16 * r + 12);
      EXPECT_NEAR(back, own[r], 1e-4) << "handle " << c.handle << " row " << r;
    }
    // At byte 48 the record holds the position, at 52 the reach, and at 60 `tall` plus 2 for
    // handle 2.
    EXPECT_EQ(floatAt(buffer, at + 48), c.position);
    EXPECT_GT(floatAt(buffer, at + 52), 0.2f) << "the reach covers the case's half length";
    EXPECT_LT(floatAt(buffer, at + 52), 1.2f);
    EXPECT_EQ(floatAt(buffer, at + 60), float(c.tall) + (c.handle == 2 ? 2.0f : 0.0f));
  }
}

TEST(TerminalCasesTest, TheLaneIndexNamesEachLanesSortedRun) {
  TerminalCases cases;
  cases.fill(0);
  Buffer buffer;
  packed(cases, buffer, 0, false, false);
  EXPECT_EQ(floatAt(buffer, TerminalCases::kCounts), 84.0f);
  float next = 0;
  for (std::size_t lane = 0; lane < 10; ++lane) {
    // Each lane's 16-byte index entry holds the first record, the count and the lane's value. The
    // runs must follow one another without gaps and be sorted by position.
    const float first = floatAt(buffer, 16 * lane), count = floatAt(buffer, 16 * lane + 4);
    EXPECT_EQ(floatAt(buffer, 16 * lane + 8), TerminalCases::lanes()[lane].value);
    if (count == 0) continue;
    EXPECT_EQ(first, next) << lane;
    for (int k = 1; k < int(count); ++k) {
      const std::size_t at = TerminalCases::kCaseRecords + 64 * std::size_t(first + float(k));
      EXPECT_LE(floatAt(buffer, at - 64 + 48), floatAt(buffer, at + 48)) << "lane " << lane << " in order";
    }
    next = first + count;
  }
  EXPECT_EQ(next, 84.0f);
}

TEST(TerminalCasesTest, TheBuffersBoundsWithLeashesEverywhereFewLeashesOrNoCases) {
  TerminalCases full;
  for (std::size_t i = 0; i < 140; ++i) {
    // 14 cases per lane, two apart from −40, with every handle kind. With leashes everywhere, that
    // fills the buffer exactly.
    full.slots[i] = caseAt(int(i % 10), -40.0f + 2.0f * float(i / 10), std::uint32_t(i), int(i % 3));
  }
  Buffer buffer;
  EXPECT_EQ(packed(full, buffer, 1.5, true, false), TerminalCases::kBufferBytes) << "exactly full";
  EXPECT_EQ(floatAt(buffer, TerminalCases::kCounts + 4), 140.0f);
  // 140 leashes × 41 segments = 5740.
  EXPECT_EQ(floatAt(buffer, TerminalCases::kCounts + 8), 5740.0f);

  // Leaving the cases out stops packing at the segment section, with empty lanes and a zero case
  // count.
  EXPECT_EQ(packed(full, buffer, 1.5, true, true), std::size_t(TerminalCases::kSegmentRecords));
  for (std::size_t lane = 0; lane < 10; ++lane) EXPECT_EQ(floatAt(buffer, 16 * lane + 4), 0.0f) << lane;
  EXPECT_EQ(floatAt(buffer, TerminalCases::kCounts), 0.0f);

  int leashes = 0;
  // 100 batches of 140 fresh trait draws make 14,000 cases. No pack holds more than eight leashes,
  // and the total must fall within 30 of 70.
  for (std::uint32_t batch = 0; batch < 100; ++batch) {
    for (std::size_t i = 0; i < 140; ++i) full.slots[i].pickTraits(batch * 140 + std::uint32_t(i));
    packed(full, buffer, 0, false, false);
    const float count = floatAt(buffer, TerminalCases::kCounts + 4);
    ASSERT_LE(count, 8.0f);
    leashes += int(count);
  }
  EXPECT_NEAR(leashes, 70, 30) << "about one case in 200 of 14,000";
}

TEST(TerminalCasesTest, AStrapJoinsItsHandLoopToItsClipAndLiesInsideItsBox) {
  TerminalCases cases;
  cases.slots[0] = caseAt(2, 3, 11, 1);
  cases.slots[1] = caseAt(5, -8, 12, 2);
  Buffer buffer;
  // The clocks include NaN, and the strap's joins must hold for each of them.
  for (double clock : {0.0, 0.37, 2.9, kNaN}) {
    packed(cases, buffer, clock, true, false);
    for (std::size_t leash = 0; leash < 2; ++leash) {
      // A 32-byte leash record holds its box's low corner at 0 to 8, the first segment at 12, the
      // high corner at 16 to 24 and the segment count, 41, at 28.
      const std::size_t record = TerminalCases::kLeashRecords + 32 * leash;
      const std::size_t first = std::size_t(floatAt(buffer, record + 12));
      EXPECT_EQ(floatAt(buffer, record + 28), 41.0f);
      const auto point = [&](std::size_t segment, std::size_t end, std::size_t axis) {
        // A segment record is 32 bytes, two 16-byte ends; the point is end `end`, coordinate
        // `axis`.
        return floatAt(buffer, TerminalCases::kSegmentRecords + 32 * (first + segment) + 16 * end + 4 * axis);
      };
      for (std::size_t axis = 0; axis < 3; ++axis) {
        // Segments 0 to 26 form the loop and clip; segment 26 is marked 20 at byte 28 below. The
        // strap runs from segment 27 to 40 and must start where segment 0 starts and end where
        // segment 10 starts.
        EXPECT_NEAR(point(27, 0, axis), point(0, 0, axis), 1e-4) << "the strap starts at the loop's foot";
        EXPECT_NEAR(point(40, 1, axis), point(10, 0, axis), 1e-4) << "and ends at the clip's ring";
        for (std::size_t s = 0; s < 41; ++s) {
          EXPECT_GE(point(s, 0, axis), floatAt(buffer, record + 4 * axis)) << s;
          EXPECT_LE(point(s, 0, axis), floatAt(buffer, record + 16 + 4 * axis)) << s;
        }
      }
      EXPECT_EQ(floatAt(buffer, TerminalCases::kSegmentRecords + 32 * (first + 26) + 28), 20.0f) << "the clip's pin";
    }
  }
}

TEST(TerminalCasesTest, TheStrapsFrameCarriesItsEndsToTheSwayedHandAndClip) {
  const TerminalFrame traveller = {{{0.9f, 0, -0.36f, 2}, {0, 1, 0, 0}, {0.36f, 0, 0.9f, -3}}};
  // With zero hand and clip sway, the strap's frame is the traveller's own.
  const TerminalFrame rest = terminalLeashFrame(traveller, {0, 0, 0}, {0, 0, 0});
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(rest[r][c], traveller[r][c], 1e-5) << r << c;
  }
  const TerminalPoint hand = {0.05f, -0.01f, 0}, clip = {0.02f, 0.027f, 0.06f};
  const TerminalFrame strap = terminalLeashFrame(traveller, hand, clip);
  const auto place = [](const TerminalFrame& m, TerminalPoint p) {
    TerminalPoint out{};
    for (std::size_t r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
    return out;
  };
  const TerminalPoint start = place(strap, {0.03f, 0.81f, 0}), end = place(strap, {0.60114f, 0.261666f, 0});
  // The strap's rest ends move by the hand's and the clip's offsets: 0.03 + 0.05 = 0.08 and 0.81 −
  // 0.01 = 0.8 at the start, 0.60114 + 0.02 = 0.62114 at the end.
  const TerminalPoint wantStart = place(traveller, {0.08f, 0.8f, 0}), wantEnd = place(traveller, {0.62114f, 0.288666f, 0.06f});
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(start[i], wantStart[i], 1e-5);
    EXPECT_NEAR(end[i], wantEnd[i], 1e-5);
  }
}

TEST(TerminalCasesTest, TheStrapSagsMoreTheCloserItsEndsCome) {
  const TerminalPoint span = {0.60114f - 0.03f, 0.261666f - 0.81f, 0};
  const struct {
    float stretch;
    int sag;
  } cases[] = {{1.0f, 8}, {0.25f, 15}, {0.1f, 15}, {3.0f, 0}, {0.0f, 15}};
  for (const auto& c : cases) {
    // The clip offset is span × (stretch − 1), so the ends lie stretch × span apart. Stretch 1
    // gives 8, a quarter or less gives 15 and triple gives 0.
    const TerminalPoint clip = {span[0] * (c.stretch - 1), span[1] * (c.stretch - 1), 0};
    EXPECT_EQ(terminalLeashSag({0, 0, 0}, clip), c.sag) << c.stretch;
  }
}

}  // namespace
}  // namespace lum::testing
