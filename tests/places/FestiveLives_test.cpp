// The festive paintings' row functions driven as the engine drives them, through the records their hearings
// publish: the calendar's doors, the globe's water, the tree's turning, the village's puffs, the kitchen's lights
// and rain, and the toys' governor and picking.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "places/vol8/AdventCalendar.h"
#include "places/vol8/BayWindow.h"
#include "places/vol8/FestiveFrame.h"
#include "places/vol8/KitchenRows.h"
#include "places/vol8/SnowGlobe.h"
#include "places/vol8/ToyShopEffect.h"
#include "places/vol8/ToysGovernor.h"
#include "places/vol8/VillageWorld.h"

namespace lum {
namespace {

// One frame at 60 a second; every loop steps by it, so 60 iterations stand for one second of
// music.
constexpr float kFrame = 1.0f / 60;

TEST(AdventCalendar, OpensADoorABarAndClosesAllOnTheEighthBarAfterTheLast) {
  AdventState state;
  std::array<float, 22> values{};
  const std::vector<float> bands(192, 0.2f);
  const Framing framing;
  AdventHeard heard;
  heard.state = &state;
  heard.loudness = 0.1f;
  float mostShown = 0;
  // Runs 3841 frames, 64 seconds counting both ends, so the beat clock below climbs from 0 to 128
  // beats.
  for (int frame = 0; frame <= 64 * 60; ++frame) {
    // Two beats a second, so frame 90 (1.5 s) gives a clock of 3.0 beats.
    heard.beats = frame * kFrame * 2.0;  // a beat clock at 120 a minute
    // ran is cleared before each call so that the assertion below proves this frame's call used
    // the record. adventHeard is set only around the call so the bare call at the end runs with no
    // record.
    heard.ran = false;
    adventHeard = &heard;
    adventLive(values.data(), 22, bands, kFrame, framing);
    adventHeard = nullptr;
    ASSERT_TRUE(heard.ran);
    mostShown = std::max(mostShown, state.doorsShown);
    // While closing, the shown doors count down to zero (see the next test), so the bound against
    // the target is checked only outside a closing.
    if (!state.closing) {
      ASSERT_LE(state.doorsShown, static_cast<float>(state.doorsTarget) + 1e-4f) << "the drawn doors never pass the target";
    }
  }
  EXPECT_EQ(state.doorsOpened, 24);
  EXPECT_EQ(state.timesAllClosed, 1);
  EXPECT_FLOAT_EQ(mostShown, 24.0f);
  // The first value carries the shown doors as a fraction of 25: 24 doors drawn gives 0.96.
  EXPECT_FLOAT_EQ(values[0], state.doorsShown / 25);
  EXPECT_FLOAT_EQ(values[1], 1.0f) << "the variant of a record that kept the default";
  // Here adventHeard is null again, so the expectation is that nothing steps and the opened count
  // stays at 24.
  adventLive(values.data(), 22, bands, kFrame, framing);
  EXPECT_EQ(state.doorsOpened, 24) << "without its record the calendar stands still";
}

TEST(AdventCalendar, ASectionClosesTheFullCalendarAndSilenceOpensNothing) {
  AdventState state;
  // Starts from a full calendar that has already seen a bar, so a single section frame is enough
  // to start the closing.
  state.doorsTarget = 24, state.doorsShown = 24, state.barSeen = true, state.loudness = 0.1f;
  AdventHeard heard;
  heard.state = &state, heard.loudness = 0.1f, heard.section = true, heard.beats = 1;
  // stepAdvent takes the state and record directly, without the global record that adventLive
  // reads.
  stepAdvent(state, heard, kFrame, 0, 0, 0);
  EXPECT_TRUE(state.closing);
  EXPECT_EQ(state.timesAllClosed, 1);
  heard.section = false, heard.loudness = 0;
  // 600 frames are 10 seconds; at 3.5 doors a second, 24 doors take about 6.9 s, so the closing
  // has finished before the loop ends.
  for (int frame = 0; frame < 600; ++frame) {
    heard.beats = 1 + frame * kFrame * 2.0;
    stepAdvent(state, heard, kFrame, 0, 0, 0);
  }
  EXPECT_FALSE(state.closing) << "the closing completes in silence at 3.5 doors a second";
  EXPECT_EQ(state.doorsShown, 0.0f);
  EXPECT_EQ(state.doorsOpened, 0);
}

// Builds one frame's globe record at the test's frame length with a beat rate of 2.
SnowGlobeHeard globeFrame(SnowGlobe& globe, float loudness, double beats) {
  SnowGlobeHeard heard;
  heard.globe = &globe, heard.dt = kFrame, heard.loudness = loudness, heard.beats = beats, heard.rate = 2;
  return heard;
}

TEST(SnowGlobe, MusicAfterSilenceShakesBeatsTurnAndASectionWhirls) {
  SnowGlobe globe;
  // Set just below a wrap so that the first shake can show 4096 turning into 1.
  globe.shakeNumber = 4096;
  stepSnowGlobe(globe, globeFrame(globe, 0.1f, 0.5));
  EXPECT_EQ(globe.shakes, 1) << "the first music after two seconds of silence shakes it";
  EXPECT_EQ(globe.shakeNumber, 1) << "shake 4096 wraps to 1";
  EXPECT_NEAR(globe.waterSpeed, 1.4f, 0.01f);
  EXPECT_LT(globe.sunk, 0.1f);
  const float before = globe.waterSpeed;
  stepSnowGlobe(globe, globeFrame(globe, 0.1f, 1.01));
  EXPECT_EQ(globe.beatsTurned, 1);
  // Each frame the water speed is multiplied by exp(-dt/2.5), about 0.9934 at 1/60 s, and a loud
  // beat then adds 0.22.
  EXPECT_NEAR(globe.waterSpeed, before * std::exp(-kFrame / 2.5f) + 0.22f, 0.01f) << "a loud beat adds 0.22";
  SnowGlobeHeard section = globeFrame(globe, 0.1f, 1.02);
  section.section = section.sectionOne = true;
  stepSnowGlobe(globe, section);
  // The section sets the speed to 4 before that frame's decay, so the earlier speed no longer
  // counts.
  EXPECT_NEAR(globe.waterSpeed, 4 * std::exp(-kFrame / 2.5f), 0.01f);
  EXPECT_EQ(globe.sectionWhirls, 1);
  // 7200 frames are two minutes. The clock is held at 1.02 beats, so no new beat is crossed while
  // the globe settles.
  for (int frame = 0; frame < 120 * 60; ++frame) stepSnowGlobe(globe, globeFrame(globe, 0, 1.02));
  EXPECT_TRUE(snowGlobeSettled(globe)) << "two minutes of silence stop the water and settle the flakes";
}

TEST(BayTree, TheBeatRateSetsTheTurningPace) {
  const struct {
    double rate;
    float target;
  } cases[] = {{2, 3.14159265f / 4}, {4, 3.14159265f / 2}, {9, 3.14159265f / 2}, {0.2, 3.14159265f / 4}, {0, 3.14159265f / 4}};
  const std::vector<float> bands(192, 0.2f);
  const Framing framing;
  for (const auto& c : cases) {
    std::array<float, 11> values{};
    const BayHeard heard{c.rate, 0};
    bayHeard = &heard;
    // 3600 frames, one minute, give the turning time to reach its target before it is read.
    for (int frame = 0; frame < 60 * 60; ++frame) bayTreeLive(values.data(), 11, bands, kFrame, framing);
    bayHeard = nullptr;
    EXPECT_NEAR(values[1], c.target, 0.01f) << c.rate;
    EXPECT_NEAR(values[0], 0.75f, 0.01f);
  }
  std::array<float, 27> arizona{};
  bayArizonaLive(arizona.data(), 27, bands, kFrame, framing);
  EXPECT_EQ(arizona[0], 0.0f) << "Arizona's value 0 is always 0";
  EXPECT_GT(arizona[9], 0.0f) << "its band lights follow the bands";
}

TEST(VillagePuffs, KicksApartMakeOnePuffAndTheSeventhReusesTheFirstSlot) {
  VillagePuffs puffs;
  // The last arguments add 0.1 and then 0.2, so the kick in the third step falls 0.3 s after the
  // first one. The test expects that kick to make no puff.
  puffs.step(0, true, 1, true, 0.1);
  puffs.step(0, false, 1, true, 0.2);
  puffs.step(0, true, 1, true, 0.1);
  EXPECT_EQ(puffs.made, 1u) << "a kick 0.3 s after the last makes no puff";
  // Six kicks 0.5 apart bring the total to seven. The first slot's age near zero shows that the
  // newest puff took that slot.
  for (int k = 0; k < 6; ++k) puffs.step(45 * k, true, 1, true, 0.5);
  EXPECT_EQ(puffs.made, 7u);
  EXPECT_LT(puffs.slots[0].age, 0.01) << "the seventh puff took the first slot";
  puffs.step(0, true, 1, false, 0.5);
  EXPECT_EQ(puffs.made, 7u) << "no puffs without music";
}

TEST(KitchenLights, PatternsByBeat) {
  const struct {
    std::int32_t pattern, beat;
    std::array<float, 10> lights;
  } cases[] = {
      {6, 3, {0, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      {7, 1, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
      {2, 0, {1, 1, 0, 0, 1, 1, 0, 0, 1, 1}},
      {8, 0, {1, 0.375f, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (std::int32_t light = 0; light < 10; ++light) {
      EXPECT_FLOAT_EQ(kitchenLightPattern(c.pattern, c.beat, light), c.lights[static_cast<std::size_t>(light)])
          << c.pattern << " " << c.beat << " " << light;
    }
  }
}

TEST(KitchenRain, AClockPast4000IsRebasedWithItsStamps) {
  std::array<float, 62> values{};
  // A clock of 4000.5 is over 4000, so the clock and its nonzero stamps all drop by the same 3000,
  // while the zero stamp stays as it is.
  values[1] = 4000.5f, values[2] = 3999.9f, values[3] = 0.3f, values[4] = 3998;
  const std::vector<float> bands(192, 0.0f);
  kitchenRainLive(values.data(), 62, bands, kFrame, Framing{});
  // 4000.5 less 3000, plus one frame of rain clock at 0.22 a second.
  EXPECT_NEAR(values[1], 1000.5f + 0.22f * kFrame, 1e-3f);
  EXPECT_NEAR(values[2], 999.9f, 1e-3f);
  EXPECT_EQ(values[3], 0.0f) << "an empty stamp stays empty";
  EXPECT_NEAR(values[4], 998, 1e-3f);
  EXPECT_NEAR(values[1] - values[2], 0.6f + 0.22f * kFrame, 1e-3f) << "the drop keeps its age";
}

TEST(ToysGovernor, OverloadStepsDownWithAPenaltyAndLevelZeroStays) {
  ToysGovernor governor;
  governor.start(toysGovernorLevels(), 14.5, 9);
  for (int frame = 0; frame < 30; ++frame) governor.step(20, 0.1);  // the first half second measures nothing
  EXPECT_EQ(governor.level(), 9);
  for (int frame = 0; frame < 30; ++frame) governor.step(20, 0.1);
  // 20 ms at level 14 scales to 20 * 9 / 14 = 12.86 ms at level 9. That is under 0.95 * 14.5 =
  // 13.78, so the governor is expected to settle at the level shown.
  EXPECT_EQ(governor.level(), 4) << "20 ms at 14 nominal estimates 12.9 ms at 9 nominal, within 0.95 of the budget";
  EXPECT_GT(governor.penalty(9), 0.95) << "the level left is penalised, the penalty wearing off over two minutes";
  EXPECT_EQ(governor.stepsDown(), 1u);
  // At 29 ms a frame it stays over budget down to level 0. A further 200 frames show it holds
  // there and never steps back up.
  for (int frame = 0; frame < 200; ++frame) governor.step(29, 0.1);
  EXPECT_EQ(governor.level(), 0);
  for (int frame = 0; frame < 200; ++frame) governor.step(29, 0.1);
  EXPECT_EQ(governor.level(), 0);
  EXPECT_EQ(governor.stepsUp(), 0u);
}

TEST(ToyShop, TheMostToysReadFromTheEnvironment) {
  const struct {
    const char* value;
    std::int32_t most;
  } cases[] = {{nullptr, -1}, {"", -1}, {"3", 3}, {"12", 9}, {"0", 0}, {"five", 0}, {"7 toys", 7}};
  for (const auto& c : cases) EXPECT_EQ(toysMostFrom(c.value), c.most) << (c.value ? c.value : "unset");
}

}  // namespace
}  // namespace lum
