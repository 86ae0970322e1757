/*
 * Checks how stick views become strokes. budgetSegments shares at most 1008 segments among the
 * sticks, stickDepth and stickFade place each stick along a flight of depths and dim it near the
 * flight's ends and the room's edges, and stickColour gives its colour. SticksDrawing smears each
 * stick between its last two views into strokes and hands them out in runs of up to 84. Every
 * build takes the frame's length, loudness, pause flag and room width.
 */
#include "places/vol2/SticksStrokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace lum {
namespace {

constexpr float kWidth = 16;

SticksFrame frameOf(float t, float loudness = 0) {
  SticksFrame f;
  f.t = t;
  f.loudness = loudness;
  f.roomWidth = kWidth;
  return f;
}

// A known stick centred at (x, y), with its unit axis at angle radians.
StickView stickAt(float x, float y, float angle = 0) {
  StickView v;
  v.known = true;
  v.x = x;
  v.y = y;
  v.axisX = std::cos(angle);
  v.axisY = std::sin(angle);
  return v;
}

int total(const std::vector<int>& segments) { return std::accumulate(segments.begin(), segments.end(), 0); }

// 1008 is 42 for each of 24 sticks. Under that nothing changes; over it, each ask above 4 is cut
// in proportion, so every 84 becomes 42.
TEST(SticksStrokeBudget, TrimsFastSticksInProportionToTheirExcess) {
  struct Case {
    std::vector<int> asked;
    std::vector<int> given;
  } cases[] = {
      {std::vector<int>(24, 84), std::vector<int>(24, 42)},
      {std::vector<int>(24, 4), std::vector<int>(24, 4)},
      {std::vector<int>(24, 42), std::vector<int>(24, 42)},  // exactly the budget
  };
  std::vector<int> half(24, 4);
  for (int i = 0; i < 12; ++i) half[std::size_t(i)] = 84;
  std::vector<int> halfGiven(24, 4);
  for (int i = 0; i < 12; ++i) halfGiven[std::size_t(i)] = 80;  // 4 + 80 × 912 / 960
  for (Case& c : cases) {
    budgetSegments(c.asked);
    EXPECT_EQ(c.asked, c.given);
  }
  budgetSegments(half);
  EXPECT_EQ(half, halfGiven);
  EXPECT_EQ(total(half), 1008);
  // An ask of 1, below 4, is kept whole, and a larger ask still gets more.
  std::vector<int> uneven(24, 84);
  uneven[3] = 1;
  uneven[7] = 10;
  budgetSegments(uneven);
  EXPECT_LE(total(uneven), 1008);
  EXPECT_EQ(uneven[3], 1);
  EXPECT_GT(uneven[0], uneven[7]);
}

// Twenty-four depths step by 2.5 from 5.25 to 62.75, and travel subtracts and wraps by 60. Stick 0
// after travelling 2 is back at 63.25. Stick 12 after 1e6, which leaves 40 over, ends at 35.25 −
// 40 + 60 = 55.25.
TEST(SticksDepth, EvenlySpacedAndComingBackAtTheFarEnd) {
  struct Case {
    int index;
    int count;
    double travelled;
    float depth;
  } cases[] = {{0, 24, 0, 5.25f},    {23, 24, 0, 62.75f}, {0, 24, 2, 63.25f}, {0, 1, 0, 34},
               {0, 0, 0, 34},        {5, 24, 120, 17.75f}, {12, 24, 1e6, 55.25f}};
  for (const Case& c : cases) EXPECT_NEAR(stickDepth(c.index, c.count, c.travelled), c.depth, 1e-4) << c.index;
}

// Fade is 1 mid-flight in the room's middle and 0 at depths 4 and 64 or on the edges. It is half
// at depth 5.2 or 59.5, or at x 10 / 24.
TEST(SticksLook, FadesAtTheEndsOfTheFlightAndAtTheRoomsEdges) {
  struct Case {
    float z;
    float x;
    float y;
    float fade;
  } cases[] = {{34, 8, 5, 1}, {4, 8, 5, 0}, {64, 8, 5, 0}, {5.2f, 8, 5, 0.5f}, {34, 0, 5, 0}, {34, 8, 10, 0},
               {59.5f, 8, 5, 0.5f}, {34, 10.0f / 24, 5, 0.5f}};
  for (const Case& c : cases) EXPECT_NEAR(stickFade(c.z, c.x, c.y, kWidth), c.fade, 1e-5) << c.z << " " << c.x;

  // The hue comes back round after 45 s at Oklab lightness 0.8, and the next index has a clearly
  // different colour.
  const LinearRgb first = stickColour(0, 0);
  const LinearRgb later = stickColour(45, 0);
  EXPECT_NEAR(first.red, later.red, 1e-4) << "the hue goes round in 45 s";
  EXPECT_NEAR(linearSrgbToOklab(first)[0], 0.8f, 1e-3);
  const LinearRgb neighbour = stickColour(0, 1);
  EXPECT_GT(std::fabs(neighbour.red - first.red) + std::fabs(neighbour.blue - first.blue), 0.05f);
}

// The first build has no earlier view to smear from, so it gives one stroke; the next build at
// rest gives four. Half length on the picture is 1.5625 × 10 / depth.
TEST(SticksDrawing, AStickAtRestIsOneStrokeAtFirstThenFour) {
  SticksDrawing drawing;
  const std::vector<StickView> sticks{stickAt(8, 5)};
  drawing.build(sticks, frameOf(1 / 60.0f));
  ASSERT_EQ(drawing.strokes().size(), 1u);
  const StickStroke& only = drawing.strokes()[0];
  const LinearRgb colour = stickColour(0, 0);
  EXPECT_FLOAT_EQ(only.red, colour.red) << "full colour: the middle of the room, depth 34";
  EXPECT_FLOAT_EQ(only.x, 8);
  EXPECT_FLOAT_EQ(only.halfLength, 1.5625f * 10 / 34);
  EXPECT_EQ(drawing.block().strokeCount, 1);
  EXPECT_FLOAT_EQ(drawing.block().fade, std::exp(-1 / 60.0f));
  drawing.build(sticks, frameOf(1 / 60.0f));
  ASSERT_EQ(drawing.strokes().size(), 4u);
  EXPECT_FLOAT_EQ(drawing.strokes()[3].red, colour.red) << "four strokes of weight 4 / 4";
}

// A quarter turn moves the ends far enough for ⌈16 × π/2 × 0.4596⌉ = 12 segments, where 0.4596 is
// the half length on the picture. A jump made by wrapping gives a single stroke.
TEST(SticksDrawing, TurningInPlaceSmearsAndAWrapDoesNot) {
  struct Case {
    StickView before;
    StickView after;
    std::size_t strokes;
  } cases[] = {
      {stickAt(8, 5, 0), stickAt(8, 5, 1.5707964f), 12},  // ⌈16 × π/2 × 0.4596⌉
      {stickAt(0.2f, 5), stickAt(15.8f, 5), 1},
      {stickAt(8, 9.9f), stickAt(8, 0.1f), 1},
      {stickAt(8, 5), stickAt(9, 5), 8},  // a unit at depth 34, spread 1.5: 0.44 on the picture
  };
  for (const Case& c : cases) {
    SticksDrawing drawing;
    drawing.build(std::vector<StickView>{c.before}, frameOf(1 / 60.0f));
    drawing.build(std::vector<StickView>{c.after}, frameOf(1 / 60.0f));
    EXPECT_EQ(drawing.strokes().size(), c.strokes) << c.after.x << " " << c.after.y;
  }
  SticksDrawing turning;
  turning.build(std::vector<StickView>{cases[0].before}, frameOf(1 / 60.0f));
  turning.build(std::vector<StickView>{cases[0].after}, frameOf(1 / 60.0f));
  const float half = 1.5625f * 10 / 34;
  // Each of the 12 segments carries a twelfth of the sweep, with its colour scaled by 4 / 12.
  EXPECT_NEAR(turning.strokes()[0].sweep, 1.5707964f * half / 12, 1e-5) << "the sweep is shared by the segments";
  EXPECT_NEAR(turning.strokes()[0].red * 12 / 4, stickColour(0, 0).red, 1e-6);
}

TEST(SticksDrawing, AReversedStickTakesItsNewAxisHalfway) {
  SticksDrawing drawing;
  drawing.build(std::vector<StickView>{stickAt(8, 5, 0)}, frameOf(1 / 60.0f));
  drawing.build(std::vector<StickView>{stickAt(8, 5, 3.14159265f)}, frameOf(1 / 60.0f));
  // The axis turns through the angle rather than straight across, so the halfway segment points at
  // −x and each axis stays unit length.
  ASSERT_EQ(drawing.strokes().size(), 24u);  // ⌈16 × π × 0.4596⌉
  const StickStroke& halfway = drawing.strokes()[12];
  EXPECT_NEAR(halfway.axisX, -1, 1e-5);
  EXPECT_NEAR(halfway.axisY, 0, 1e-5);
  const StickStroke& quarter = drawing.strokes()[6];
  EXPECT_NEAR(std::hypot(quarter.axisX, quarter.axisY), 1, 1e-5);
}

TEST(SticksDrawing, FlightFollowsLoudnessAndAPauseEndsTheSmear) {
  SticksDrawing drawing;
  std::vector<StickView> sticks;
  for (int i = 0; i < 24; ++i) sticks.push_back(stickAt(1.7f + 0.5f * float(i), 2 + 0.25f * float(i), 0.3f * float(i)));
  for (int frame = 0; frame < 600; ++frame) drawing.build(sticks, frameOf(1 / 60.0f, 1));
  // After 600 frames at full loudness, flightStep is 4 units over 60 frames divided by 10, and the
  // sticks have travelled more than 30.
  EXPECT_NEAR(drawing.block().flightStep, 4.0f / 60 / 10, 1e-4) << "four units a second at full loudness";
  EXPECT_GT(drawing.travelled(), 30);
  EXPECT_EQ(drawing.block().strokeCount, 84);
  EXPECT_GT(drawing.strokes().size(), 24u);

  SticksFrame paused = frameOf(0, 1);
  paused.paused = true;
  drawing.build(sticks, paused);
  // A pause stops the flight, and the next frame starts afresh with one stroke per stick.
  EXPECT_EQ(drawing.block().flightStep, 0);
  drawing.build(sticks, frameOf(1 / 60.0f, 1));
  EXPECT_EQ(drawing.strokes().size(), 24u) << "the first frame after a pause is not smeared";

  SticksUniforms run{};
  run.halfLength = 9;
  // fillRun copies strokes from the given start into the run, keeping its other fields, and
  // returns 0 past the end.
  EXPECT_EQ(drawing.fillRun(run, 0), 24);
  EXPECT_EQ(run.strokeCount, 24);
  EXPECT_EQ(run.halfLength, 9) << "the run keeps its header";
  EXPECT_EQ(drawing.fillRun(run, 24), 0);
}

TEST(SticksDrawing, TwentyFourFastSticksFillTheBudgetInTwelveRuns) {
  SticksDrawing drawing;
  std::vector<StickView> sticks;
  for (int i = 0; i < 24; ++i) sticks.push_back(stickAt(2 + 0.5f * float(i), 5, 0));
  drawing.build(sticks, frameOf(1 / 60.0f));
  // Moving two units up with a reversed axis asks far more than 84 segments per stick. The budget
  // therefore keeps the total within 1008, and the twelfth run takes what is left after 11 × 84.
  for (StickView& s : sticks) s.y = 7;  // two units up: far more than 84 segments asked by the near sticks
  for (int i = 0; i < 24; ++i) sticks[std::size_t(i)].axisX = -1;
  drawing.build(sticks, frameOf(1 / 60.0f));
  EXPECT_LE(drawing.strokes().size(), 1008u);
  EXPECT_GT(drawing.strokes().size(), 900u);
  SticksUniforms run{};
  EXPECT_EQ(drawing.fillRun(run, 11 * 84), int(drawing.strokes().size()) - 11 * 84);
}

}  // namespace
}  // namespace lum
