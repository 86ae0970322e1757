// The long water: the jet's height, the beat's ramps and run, the wanderers staying near home, and the splashes
// that keep apart, away from the jet and out of the last one's quadrant.
#include "painting/scenes/LongWaterScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "testing/ShippedFraming.h"
#include "painting/ThingPlace.h"
#include "painting/LampGroups.h"

namespace lum {
namespace {

// One frame at 60 frames a second, the step every loop here advances by.
constexpr float kFrame = 1.0f / 60.0f;

// Marks a framing thing present and shown and gives it its place and size.
void placeThing(Framing& framing, int index, float x, float z, float width, float depth, float height) {
  FramingThing& t = framing.things[static_cast<std::size_t>(index)];
  t.present = 1, t.shown = 1, t.x = x, t.z = z, t.width = width, t.depth = depth, t.height = height;
}

// Thing 0 is the 12 by 24 basin centred at z -6, and thing 1 is the 0.6-wide jet 2 units from the
// basin's centre in z. Thing 4 is a 1 by 20 strip at x 4.
Framing water() {
  Framing framing;
  framing.eye = {0, 3, 12}, framing.look = {0, 0, -6}, framing.focalLength = 24;
  placeThing(framing, 0, 0, -6, 12, 24, 0.1f);
  placeThing(framing, 1, 0, -4, 0.6f, 0.6f, 1.0f);
  placeThing(framing, 4, 4, -6, 1, 20, 0.3f);
  return framing;
}

// Keeps the 35-value row between frames, as the scene would between calls, and records the time of
// each frame on which value 31 changed; the tests read each such change as a splash.
struct Life {
  std::array<float, 35> v{};
  Framing framing = water();
  double beat = 0;
  float time = 0;
  std::vector<float> splashes;
  // Beats at two a second with a loud attack at the start of every `attackEvery` seconds.
  void run(float seconds, float attackEvery = 0.5f, bool beats = true) {
    // The 1e-6 slack keeps the summed float times from running one extra frame past the end.
    for (float end = time + seconds; time < end - 1e-6f; time += kFrame) {
      // Adding 2 beats a second times kFrame each frame gives two beats a second.
      if (beats) beat += 2.0 * kFrame;
      // The first 0.05 s of each period is loud, with every band at 0.9; the rest of the period is
      // at 0.1.
      const bool attack = std::fmod(time, attackEvery) < 0.05f;
      const std::vector<float> bands(96, attack ? 0.9f : 0.1f);
      const float before = v[31];
      // No wave, one channel, 96 equal bands, the beat, the beats flag as the beat-live flag, and
      // no onset.
      longWaterLifeLive(v.data(), 35, {}, 1, bands, beat, beats, false, kFrame, framing);
      if (v[31] != before) splashes.push_back(time);
    }
  }
};

TEST(LongWaterScene, SplashesKeepFourSecondsApart) {
  Life life;
  life.run(60.0f);
  ASSERT_GE(life.splashes.size(), 3u) << "strong attacks splash";
  // kFrame of slack allows for splashes landing on the frame grid.
  EXPECT_GE(life.splashes.front(), 4.0f - kFrame);
  for (std::size_t i = 1; i < life.splashes.size(); ++i) {
    EXPECT_GE(life.splashes[i] - life.splashes[i - 1], 4.0f - kFrame);
  }
  // Hiding the basin, with shown at 0, must stop all splashes while everything else runs as
  // before.
  life.framing.things[0].shown = 0;
  const std::size_t before = life.splashes.size();
  life.run(20.0f);
  EXPECT_EQ(life.splashes.size(), before) << "no water shown, no splash";
}

TEST(LongWaterScene, TheSplashAvoidsTheJetAndTheLastQuadrant) {
  const Framing framing = water();
  for (std::uint32_t n = 1; n < 200; ++n) {
    for (int last = 0; last < 4; ++last) {
      const std::array<float, 2> at = longWaterSplashPlace(n, last, framing);
      // Quadrant index: 1 for a positive first coordinate, plus 2 for a positive second one.
      const int quadrant = (at[0] > 0 ? 1 : 0) + (at[1] > 0 ? 2 : 0);
      EXPECT_NE(quadrant, last) << n;
      // Places are measured from the basin's centre, which puts the jet at (0, 2). A splash must
      // clear the jet's half-width of 0.3 plus 1.5.
      EXPECT_GT(std::hypot(at[0] - 0.0f, at[1] - 2.0f), 0.3f + 1.5f - 1e-4f) << n;
    }
  }
  Framing covered = water();
  covered.things[1].width = 40.0f;  // the jet keeps every candidate out
  // With the basin 12 by 24, mx is 0.5 × (6 − 2.11) = 1.945 and mz is 0.5 × (12 − 2.11) = 4.945.
  const float mx = 0.5f * (0.5f * 12 - 2.11f), mz = 0.5f * (0.5f * 24 - 2.11f);
  for (int last = 0; last < 4; ++last) {
    const std::array<float, 2> at = longWaterSplashPlace(7, last, covered);
    EXPECT_FLOAT_EQ(std::abs(at[0]), mx) << "the middle of a quadrant";
    EXPECT_FLOAT_EQ(std::abs(at[1]), mz);
    EXPECT_NE((at[0] > 0 ? 1 : 0) + (at[1] > 0 ? 2 : 0), last) << "other than the last one's";
  }
}

TEST(LongWaterScene, TheBeatDrivesTheRampsAndTheRunAndTheyRestWithoutIt) {
  Life life;
  life.run(10.0f);
  EXPECT_GT(life.v[3], 0.0f) << "the run began with the beats";
  // v[3] counts beats: two a second for ten seconds gives 20.
  EXPECT_NEAR(life.v[3], 20.0f, 1.0f) << "two beats a second for ten seconds";
  EXPECT_EQ(life.v[10], 1.0f);
  const float run = life.v[3], bar = life.v[27];
  // The last argument false runs six seconds with the beat held and not live.
  life.run(6.0f, 0.5f, false);
  EXPECT_EQ(life.v[3], run) << "without beats the run holds";
  EXPECT_EQ(life.v[27], bar) << "and the bar counter does not advance";
  EXPECT_EQ(life.v[0], 0.0f);
  EXPECT_EQ(life.v[1], 0.0f);
  EXPECT_EQ(life.v[10], 0.0f);

  // With v[26] at 0.1 and a beat of 0.95, the beat jumps 0.85 in one frame. The run gains only
  // 0.5, going from 10 to 10.5.
  std::array<float, 35> skip{};
  skip[3] = 10.0f, skip[26] = 0.1f;
  longWaterLifeLive(skip.data(), 35, {}, 1, std::vector<float>(96, 0.5f), 0.95, true, false, kFrame, water());
  EXPECT_NEAR(skip[3], 10.5f, 1e-5f) << "a frame skipping more than half a beat counts half";
}

TEST(LongWaterScene, WanderersStayNearHome) {
  Life life;
  // Attacks only once every 30 seconds over two minutes, so the wanderers move mostly on their
  // own.
  life.run(120.0f, 30.0f);
  for (int i = 0; i < 3; ++i) {
    // Wanderer i keeps its two coordinates at 11 + 5i and 12 + 5i, bounded by 1.6 and 3.5
    // respectively.
    EXPECT_LT(std::abs(life.v[11 + 5 * static_cast<std::size_t>(i)]), 1.6f) << "wanderer " << i;
    EXPECT_LT(std::abs(life.v[12 + 5 * static_cast<std::size_t>(i)]), 3.5f) << "wanderer " << i;
  }
  EXPECT_NE(life.v[11], 0.0f) << "they did paddle";
  EXPECT_EQ(longWaterWanderersBox(life.framing, 1.6f, 0.0f).ok, 1);
}

TEST(LongWaterScene, TheJetRisesBetweenAThirdAndMostOfItsPeak) {
  struct Case {
    float level;  // of a peak of 1
    float height;
  };
  // The peak v[1] is held at 1. Level 0.25 gives no height and 0.9 gives full height, while 0.575,
  // midway between them, gives half.
  for (const Case& c : {Case{0.25f, 0.0f}, Case{0.575f, 0.5f}, Case{0.9f, 1.0f}}) {
    std::array<float, 2> v{0.0f, 1.0f};
    // 120 frames, two seconds, give the height time to settle at its target.
    for (int frame = 0; frame < 120; ++frame) {
      longWaterJetLive(v.data(), 2, std::vector<float>(96, c.level), kFrame, Framing{});
      // The peak is put back to 1 after every call, so only the level varies.
      v[1] = 1.0f;
    }
    EXPECT_NEAR(v[0], c.height, 0.01f) << c.level;
  }
}

// The shipped garden: the jet rises at the middle of the basin, the three ducks' homes (beside the bank, thing 4)
// and the two swans lie on the water, and a summer morning lights no lamps.
TEST(LongWaterScene, TheShippedGardenKeepsItsLifeOnTheWater) {
  const Framing framing = testing::shippedFraming("longwater");
  const FramingThing &water = framing.things[0], &jet = framing.things[1], &bank = framing.things[4];
  ASSERT_EQ(water.present, 1);
  EXPECT_NEAR(jet.x, water.x, 0.01f) << "the fountain is at the basin's middle";
  EXPECT_NEAR(jet.z, water.z, 0.01f);
  const auto onWater = [&water](float x, float z) {
    return std::abs(x - water.x) < 0.5f * water.width - 0.3f && std::abs(z - water.z) < 0.5f * water.depth - 0.3f;
  };
  const ThingPlace bankPlace = thingPlace(framing, 4);
  // 0.017453292 turns the bank's turn in degrees into radians, to rotate bank-local offsets into
  // the garden.
  const float c = std::cos(bankPlace.turn * 0.017453292f), s = std::sin(bankPlace.turn * 0.017453292f);
  for (const float back : {3.931f, 7.556f, 12.221f}) {
    // Each duck's home lies 1.65 beyond the bank's half-width on its negative-x side, and back
    // from its positive-z edge.
    const float x = -0.5f * bank.width - 1.65f, z = 0.5f * bank.depth - back;
    EXPECT_TRUE(onWater(bankPlace.x + x * c - z * s, bankPlace.z + x * s + z * c)) << "a duck's home " << back;
  }
  for (std::uint32_t swan : {6u, 7u}) {
    const ThingPlace place = thingPlace(framing, swan);
    EXPECT_TRUE(onWater(place.x, place.z)) << "swan " << swan;
  }
  EXPECT_EQ(longWaterLifeBox(framing, 1.6f, 0.0f).ok, 1);
  EXPECT_EQ(longWaterWanderersBox(framing, 1.6f, 0.0f).ok, 1);
  EXPECT_EQ(longWaterJetBox(framing, 1.6f, 0.0f).ok, 1);
  // Every lamp group of the framing has a name.
  EXPECT_EQ(lampGroupNames(framing).size(), framing.groups.size());
}

}  // namespace
}  // namespace lum
