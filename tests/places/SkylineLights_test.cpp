// The Skyline's lights: the levels rise at a capped rate and fall with a time constant, their hold marks wait
// half a second before sinking, events fill a ring of twelve with the kinds' scales, and only events younger
// than two seconds reach the shaders and the flash.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "places/vol4/SkylineLights.h"

namespace lum {
namespace {

TEST(SkylineLights, LevelsRiseAtMostThreeASecondAndFallWithATenthsTimeConstant) {
  struct Case {
    const char* what;
    float from;
    float input;
    double dt;
    float expected;
  };
  // Rises are capped at 3 a second, so a 0.1 s step allows at most 0.3. A fall after 0.3 s leaves
  // e^-1 of the level, a 0.3 s time constant. From 0.9, an input of 5 counts as 1, and the rise of
  // 0.1 is under the cap.
  const Case cases[] = {
      {"a small rise is reached at once", 0.2f, 0.21f, 0.1, 0.21f},
      {"a large rise is capped", 0.0f, 1.0f, 0.1, 0.3f},
      {"an input above 1 counts as 1", 0.9f, 5.0f, 0.1, 1.0f},
      {"a fall eases over 0.3 s", 1.0f, 0.0f, 0.3, float(std::exp(-1.0))},
      {"a negative step changes nothing", 0.5f, 0.0f, -1.0, 0.5f},
      {"a NaN input counts as silence", 0.5f, NAN, 0.3, 0.5f * float(std::exp(-1.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkylineLights lights;
    lights.levels = {c.from, c.from, c.from, c.from};
    // All three event flags are false, so only the levels move.
    lights.step({c.input, c.input, c.input, c.input}, false, false, false, c.dt);
    for (const float level : lights.levels) EXPECT_NEAR(level, c.expected, 1e-5);
  }
}

TEST(SkylineLights, AHoldMarkWaitsHalfASecondThenSinksNoLowerThanItsLevel) {
  SkylineLights lights;
  // The rise of 0.3 is exactly the cap for 0.1 s, and the hold mark takes the new level.
  lights.step({0.3f, 0, 0, 0}, false, false, false, 0.1);
  EXPECT_FLOAT_EQ(lights.holds[0], 0.3f);
  for (int i = 0; i < 4; ++i) lights.step({0, 0, 0, 0}, false, false, false, 0.1);
  EXPECT_FLOAT_EQ(lights.holds[0], 0.3f) << "held for half a second";
  // This 0.2 s step carries the mark past its wait and lowers it by 0.12.
  lights.step({0, 0, 0, 0}, false, false, false, 0.2);
  EXPECT_NEAR(lights.holds[0], 0.3f - 0.12f, 1e-6);
  // Two more seconds bring the sinking mark down to the level, and it goes no lower.
  for (int i = 0; i < 20; ++i) lights.step({0, 0, 0, 0}, false, false, false, 0.1);
  EXPECT_FLOAT_EQ(lights.holds[0], lights.levels[0]);
}

TEST(SkylineLights, TheGlowEasesTowardTheSoundLevel) {
  SkylineLights lights;
  lights.levels[3] = 1.0f;
  lights.step({0, 0, 0, 1.0f}, false, false, false, 1.5);
  // With the sound level at 1, a 1.5 s step leaves the glow at 0.15 less 0.1 * e^-1.
  EXPECT_NEAR(lights.glow, 0.15f - 0.1f * std::exp(-1.0f), 1e-6);
}

TEST(SkylineLights, EventsTakeTheirKindsScalesAndFillARingOfTwelve) {
  struct Case {
    const char* what;
    bool kick, onset, hat;
    std::vector<std::pair<float, float>> made;  // scale, level, newest last
  };
  // Each kind has its own scale and level: kick 0.03/1.0, onset 0.025/0.8, hat 0.01/0.6. An onset
  // together with a kick adds nothing, while a hat adds its own event after the kick.
  const Case cases[] = {
      {"a kick", true, false, false, {{0.03f, 1.0f}}},
      {"a new sound", false, true, false, {{0.025f, 0.8f}}},
      {"a hat", false, false, true, {{0.01f, 0.6f}}},
      {"kick and onset make one kick", true, true, false, {{0.03f, 1.0f}}},
      {"all three make a kick and a hat", true, true, true, {{0.03f, 1.0f}, {0.01f, 0.6f}}},
      {"nothing", false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkylineLights lights;
    lights.step({0, 0, 0, 0}, c.kick, c.onset, c.hat, 0.02);
    ASSERT_EQ(lights.eventCount, c.made.size());
    SkylineEventRows rows;
    ASSERT_EQ(lights.recent(rows), c.made.size());
    for (std::size_t i = 0; i < c.made.size(); ++i) {
      // recent() writes the newest event first, so the i-th made, counted from the oldest, is at
      // row size-1-i. Its columns are age, seed of the event's running number, scale and level.
      const auto& row = rows[c.made.size() - 1 - i];
      EXPECT_EQ(row[0], 0.0f);
      EXPECT_EQ(row[1], float(skylineEventSeed(std::uint32_t(i))));
      EXPECT_EQ(row[2], c.made[i].first);
      EXPECT_EQ(row[3], c.made[i].second);
    }
  }
}

TEST(SkylineLights, ThirteenKicksLeaveTwelveEventsTheOldestOverwritten) {
  SkylineLights lights;
  // eventCount counts every event ever made, 13, while the ring keeps only 12.
  for (int i = 0; i < 13; ++i) lights.step({0, 0, 0, 0}, true, false, false, 0.01);
  EXPECT_EQ(lights.eventCount, 13u);
  SkylineEventRows rows;
  ASSERT_EQ(lights.recent(rows), 12u);
  EXPECT_EQ(rows[0][1], float(skylineEventSeed(12))) << "newest first";
  EXPECT_EQ(rows[0][0], 0.0f);
  EXPECT_EQ(rows[11][1], float(skylineEventSeed(1))) << "the first kick is gone";
  // The oldest kept event, number 1, is eleven 0.01 s steps old: 0.11.
  EXPECT_NEAR(rows[11][0], 0.11f, 1e-6);
}

TEST(SkylineLights, EventsTwoSecondsOldReachNeitherTheShadersNorTheFlash) {
  SkylineLights lights;
  // A step of 0 s makes the kick at age 0. After 1.999 s it is still under two seconds.
  lights.step({0, 0, 0, 0}, true, false, false, 0.0);
  lights.step({0, 0, 0, 0}, false, false, false, 1.999);
  SkylineEventRows rows;
  EXPECT_EQ(lights.recent(rows), 1u);
  EXPECT_GT(lights.flash(), 0.0f);
  // At an age of exactly 2.0 the event is dropped from both recent() and flash().
  lights.step({0, 0, 0, 0}, false, false, false, 0.001);
  EXPECT_EQ(lights.recent(rows), 0u);
  EXPECT_EQ(lights.flash(), 0.0f);
  // recent() zeroes the rows past the events it returns.
  for (const auto& row : rows) EXPECT_EQ(row[0], 0.0f) << "rows beyond the events are zero";
}

TEST(SkylineLights, AKickRipplesUpOverAFifthOfASecondToAFlashOfAtMostItsScale) {
  // The envelope is 0 at age 0 and still 0 at 0.0125 s. Its peak lies between 0.18 and 0.24 s,
  // with a height between 0.6 and 1.
  EXPECT_EQ(flashEnvelope(0.0f), 0.0f) << "no pulse has begun";
  EXPECT_EQ(flashEnvelope(0.0125f), 0.0f);
  float peak = 0;
  float peakAge = 0;
  for (float age = 0; age < 1.0f; age += 0.001f) {
    if (flashEnvelope(age) > peak) {
      peak = flashEnvelope(age);
      peakAge = age;
    }
  }
  EXPECT_GT(peakAge, 0.18f);
  EXPECT_LT(peakAge, 0.24f);
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.6f);
  EXPECT_LT(flashEnvelope(1.9f), 0.01f);
  SkylineLights lights;
  lights.step({0, 0, 0, 0}, true, false, false, 0.0);
  lights.step({0, 0, 0, 0}, false, false, false, peakAge);
  // A kick's flash is its scale times the envelope at the kick's age.
  EXPECT_NEAR(lights.flash(), 0.03f * peak, 1e-6);
}

TEST(SkylineLights, EventSeedsAreTwentyFourBitsAndSpread) {
  std::set<std::uint32_t> seen;
  // A thousand running numbers give a thousand different seeds, each under 2^24.
  for (std::uint32_t n = 0; n < 1000; ++n) {
    const std::uint32_t seed = skylineEventSeed(n);
    EXPECT_LT(seed, 1u << 24);
    seen.insert(seed);
  }
  EXPECT_EQ(seen.size(), 1000u);
  // The mixing worked out by hand for the first event.
  std::uint32_t x = 5369127u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  // The mixed word is folded to 24 bits by xoring its top 16 bits into its low 24.
  EXPECT_EQ(skylineEventSeed(0), (x & 0xFFFFFFu) ^ (x >> 16));
}

}  // namespace
}  // namespace lum
