/*
 * Checks the sky model. sunAt maps a local hour to the sun's elevation, direction, floodlight and
 * night weights and the sky colours, moonPhase turns a clock in seconds into a phase in [0, 1),
 * and localHour turns a clock into an hour of the day under the TZ zone. The expected values
 * follow a sun at 60 degrees at noon and -60 at midnight that crosses the horizon at 6 and 18. The
 * zone test changes TZ, so tzset is called both inside the block and after it.
 */
#include "places/vol2/HalftimeSky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// Colour ends of the sky: night values for a sun well below the horizon, noon values at the noon
// elevation, compared within 1e-5 per channel.
constexpr SkyColour kNightZenith{0.004f, 0.005f, 0.008f};
constexpr SkyColour kNightHorizon{0.012f, 0.012f, 0.014f};
constexpr SkyColour kNoonZenith{0.1f, 0.24f, 0.6f};
constexpr SkyColour kNoonHorizon{0.55f, 0.65f, 0.8f};
constexpr SkyColour kNoonSunlight{3.2f, 3.0f, 2.7f};

void expectColour(const SkyColour& actual, const SkyColour& expected) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "channel " << i;
}

void expectDirection(const SunState& sun, float x, float y, float z) {
  // Cases list unnormalised components such as (1, 0, -0.2); they are scaled to unit length here.
  const float length = std::hypot(x, y, z);
  EXPECT_NEAR(sun.direction[0], x / length, 1e-5f);
  EXPECT_NEAR(sun.direction[1], y / length, 1e-5f);
  EXPECT_NEAR(sun.direction[2], z / length, 1e-5f);
}

TEST(HalftimeSky, TheHourSetsTheSunTheFloodlightsAndTheNight) {
  // At noon y is sin 60 = 0.866 with z -0.7 before normalising; at 6 the sun lies on +x and at 18
  // on -x. Floodlights are full at sunrise, sunset and midnight, night is 1 only at midnight, and
  // hour 24 matches hour 0.
  struct Case {
    float hour;
    float elevation;
    float x, y, z;
    float floodlights;
    float night;
  } cases[] = {
      {12, 60, 0, 0.8660254f, -0.7f, 0, 0},
      {6, 0, 1, 0, -0.2f, 1, 0},
      {18, 0, -1, 0, -0.2f, 1, 0},
      {0, -60, 0, -0.8660254f, -0.7f, 1, 1},
      {24, -60, 0, -0.8660254f, -0.7f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    const SunState sun = sunAt(c.hour);
    EXPECT_NEAR(sun.elevation, c.elevation, 1e-4f);
    expectDirection(sun, c.x, c.y, c.z);
    EXPECT_NEAR(sun.floodlights, c.floodlights, 1e-6f);
    EXPECT_NEAR(sun.night, c.night, 1e-6f);
  }
}

TEST(HalftimeSky, TheSkysColoursFollowTheSunsHeight) {
  const SunState noon = sunAt(12);
  expectColour(noon.zenith, kNoonZenith);
  expectColour(noon.horizon, kNoonHorizon);
  expectColour(noon.sunlight, kNoonSunlight);

  const SunState midnight = sunAt(0);
  expectColour(midnight.zenith, kNightZenith);
  expectColour(midnight.horizon, kNightHorizon);
  expectColour(midnight.sunlight, {0, 0, 0});

  // At sunrise the sun stands five sixths of the way from -5 to 1 degrees, eased.
  const float t = 25.0f / 36 * (3 - 2 * 5.0f / 6);
  const SunState sunrise = sunAt(6);
  // With s = 5/6 the ease s*s*(3 - 2s) is 25/36 * 4/3, about 0.926; each horizon channel mixes
  // from its low to its high value by it, so red is 0.18 + 0.72 * 0.926, about 0.847.
  expectColour(sunrise.horizon, {0.18f + (0.9f - 0.18f) * t, 0.09f + (0.45f - 0.09f) * t, 0.06f + 0.16f * t});
  // The sunrise sunlight scales a base of (1.6, 0.7, 0.25) by the same weight.
  expectColour(sunrise.sunlight, {1.6f * t, 0.7f * t, 0.25f * t});
}

TEST(HalftimeSky, FloodlightsFadeOutAsTheSunClimbsPastEightDegrees) {
  // 8 degrees: sin(h) = 8/60.
  const float eightDegrees = 6 + std::asin(8.0f / 60) * 12 / 3.14159265f;
  EXPECT_NEAR(sunAt(eightDegrees).floodlights, 0, 1e-4f);
  const float fourDegrees = 6 + std::asin(4.0f / 60) * 12 / 3.14159265f;
  // At 4 degrees, halfway to the 8-degree cutoff, the floodlights read 0.5.
  EXPECT_NEAR(sunAt(fourDegrees).floodlights, 0.5f, 1e-4f);
  // The night begins only below -2 degrees and is whole below -10.
  const float minusSix = 6 - std::asin(6.0f / 60) * 12 / 3.14159265f;
  // -6 degrees is midway between -2 and -10, so the night weight reads 0.5.
  EXPECT_NEAR(sunAt(minusSix).night, 0.5f, 1e-4f);
}

TEST(HalftimeSky, TheMoonsPhaseCountsMeanMonthsFromAKnownNewMoon) {
  constexpr double day = 86400;
  constexpr double newMoon = 947182440;
  // Half a mean month (14.765 days) gives 0.5. Adding 300 whole months keeps the quarter-month
  // phase within 1e-3. A NaN clock must give exactly 0.
  struct Case {
    double clock;
    float phase;
    float tolerance;
  } cases[] = {
      {newMoon, 0, 1e-6f},
      {newMoon + 14.765 * day, 0.5f, 1e-3f},
      {newMoon + 29.530588853 * day * 300 + 7.3826 * day, 0.25f, 1e-3f},
      // Before the known new moon the phase still runs forward from 0 to 1.
      {newMoon - 7.3826 * day, 0.75f, 1e-3f},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    const float phase = moonPhase(c.clock);
    EXPECT_NEAR(phase, c.phase, c.tolerance);
    // Every phase, including the one before the reference and the NaN case, must lie in [0, 1).
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 1);
  }
}

TEST(HalftimeSky, TheLocalHourHonoursTheTimeZone) {
  // 13:30:36.5 UTC is 13 + 0.5 + 36.5/3600 = 13.510139 hours. UTC+5 at 03:00 wraps to 22. A clock
  // just before midnight must give the largest float below 24, and infinity gives 0.
  struct Case {
    const char* zone;
    double clock;
    float hour;
  } cases[] = {
      {"UTC", 0, 0},
      {"UTC", 13 * 3600 + 30 * 60 + 36.5, 13.510139f},
      // POSIX zones count west as positive: "UTC-2" is two hours east of Greenwich.
      {"UTC-2", 13 * 3600, 15},
      {"UTC+5", 3 * 3600, 22},
      {"UTC", 86400 - 0.0001, std::nextafter(24.0f, 0.0f)},
      {"UTC", std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    float hour = -1;
    {
      testing::ScopedEnvironment environment;
      environment.set("TZ", std::string(c.zone));
      // tzset makes the C library reread TZ; without it localHour could use the zone of an earlier
      // case.
      tzset();
      hour = localHour(c.clock);
    }
    // Called again once the block has ended, so later cases and tests see the zone as it then
    // stands.
    tzset();
    EXPECT_NEAR(hour, c.hour, 1e-5f) << c.clock;
    EXPECT_LT(hour, 24);
  }
}

}  // namespace
}  // namespace lum
