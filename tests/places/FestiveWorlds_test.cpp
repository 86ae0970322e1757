// The festive paintings whose whole animation lives in their row's values or a world of their own: the cabin's
// wind, acts and clock, the workshop's strokes and tools, and the window seat's held clocks and perches.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "painting/Framing.h"
#include "places/vol8/CabinAir.h"
#include "places/vol8/WindowSeat.h"
#include "places/vol8/WorkshopWorld.h"

namespace lum {
namespace {

// Every step in this file advances one sixtieth of a second, so 60 frames make one second.
constexpr float kFrame = 1.0f / 60;

TEST(CabinAir, SectionsTurnTheWindStartTheActsAndTheClockHoldsInSilence) {
  // The cabin's value block is zeroed before the first step, so each value read below comes only
  // from cabinAirStep.
  std::array<float, 64> v{};
  const std::vector<float> loud(192, 0.05f), quiet(192, 0.0f);
  const Framing framing;
  // One expected wind per second-long section: section n begins on frame 60·(n−1), and its wind is
  // read right after that frame's step.
  const float winds[] = {-0.9f, 1.2f, -0.48f, 0.84f, -1.2f, 0.24f, -0.66f, 0.42f};
  for (int frame = 0; frame < 8 * 60; ++frame) {
    // A section value of 3 is heard only on every 60th frame, and 0 on the frames between.
    const CabinHeard heard{frame % 60 == 0 ? 3 : 0, 1.6f};
    // The heard pointer is set only around this one step and cleared after it, so the steps that
    // follow see no section.
    cabinHeard = &heard;
    cabinAirStep(v.data(), 64, loud, kFrame, framing, -1);
    cabinHeard = nullptr;
    if (frame % 60 == 0) {
      EXPECT_FLOAT_EQ(v[47], winds[frame / 60]) << "section " << frame / 60 + 1;
    }
  }
  EXPECT_EQ(v[37], 1.0f) << "the first act of a sequence is act 1";
  EXPECT_GE(v[29], 4.0f);
  const float clock = v[4];
  // Two minutes of zero bands. The clock at v[4] may run at most about 24 units past its value at
  // the end of the loud part.
  for (int frame = 0; frame < 120 * 60; ++frame) cabinAirStep(v.data(), 64, quiet, kFrame, framing, -1);
  EXPECT_NEAR(v[4], clock + 24, 0.5f) << "the clock runs 24 units into the silence and holds";
  EXPECT_NEAR(v[0], 0.25f, 0.01f) << "the glow settles at 0.25";
}

TEST(CabinAir, ACrossingSeenAlongItsPathHasNoReach) {
  std::array<float, 64> v{};
  const std::vector<float> loud(192, 0.05f);
  Framing framing;
  // The eye stands three times the direction (10.19, 4.25) back from the look point, on the same
  // line and at the same height.
  framing.eye = {29.48f - 10.19f * 3, 1.0f, -5.78f - 4.25f * 3};  // on the path, looking along it
  framing.look = {29.48f, 1.0f, -5.78f};
  framing.focalLength = 28;
  // A first step with no section heard, so the section step below starts from a state cabinAirStep
  // has already set up.
  cabinAirStep(v.data(), 64, loud, kFrame, framing, -1);
  const CabinHeard heard{1, 1.6f};
  cabinHeard = &heard;
  cabinAirStep(v.data(), 64, loud, kFrame, framing, -1);
  cabinHeard = nullptr;
  EXPECT_EQ(std::abs(v[24]), 1.0f) << "reach 0, so a size of 1";
  int frames = 0;
  // Frames are counted until v[23] turns negative, capped at 600 (10 s). The expected 4.573 s is
  // allowed two frames either way.
  for (; v[23] >= 0 && frames < 600; ++frames) cabinAirStep(v.data(), 64, loud, kFrame, framing, -1);
  EXPECT_NEAR(frames * kFrame, 4.5733333f, 2 * kFrame);
}

TEST(WorkshopWorld, StrokesFreezeWithoutABeatClockAndToolsStopWithoutBands) {
  WorkshopWorld world;
  // The beat clock runs at two units a second, because frame·kFrame·2.0 grows by 2 over 60 frames.
  for (int frame = 0; frame < 120; ++frame) world.step(kFrame, frame * kFrame * 2.0, 2, 0.1f, 0.2f, 0.2f, 0.2f, false, 0);
  const float strokeA = world.strokeA, lathe = world.latheAngle;
  EXPECT_GT(world.envelope, 0.3f);
  world.step(kFrame, std::numeric_limits<double>::quiet_NaN(), 2, 0.1f, 0.2f, 0.2f, 0.2f, false, 0);
  EXPECT_EQ(world.strokeA, strokeA) << "a clock that is not finite keeps the strokes";
  EXPECT_NE(world.latheAngle, lathe) << "while the tools turn on";
  // Ten seconds with the last three levels at zero. The beat clock starts again from 4.0, so it
  // stays finite.
  for (int frame = 0; frame < 600; ++frame) world.step(kFrame, 4.0 + frame * kFrame * 2.0, 2, 0.1f, 0, 0, 0, false, 0);
  EXPECT_LT(world.lathe, 0.01f);
  EXPECT_TRUE(world.music) << "the loudness still plays";
  // Sixteen slots for a count of 14, so values[14] can show it was left untouched.
  std::array<float, 16> values{};
  world.writeValues(400, 7, values.data(), 14);
  EXPECT_EQ(values[13], 366.0f) << "days clamped to a year";
  EXPECT_EQ(values[14], 0.0f) << "a count of 14 writes 14 values";
}

TEST(WindowSeat, TheClocksWaitForMusicAndRunTwelveUnitsIntoASilence) {
  std::array<float, 62> v{};
  const std::vector<float> quiet(64, 0.0f), loud(64, 0.05f);
  const Framing framing;
  // Each call starts f at 0, so the clock passed to windowSeatLive starts again from zero on every
  // run.
  const auto run = [&](const std::vector<float>& bands, int frames) {
    for (int f = 0; f < frames; ++f) windowSeatLive(v.data(), 62, {}, 1, bands, f * kFrame * 2.0, true, false, kFrame, framing);
  };
  run(quiet, 120);
  EXPECT_EQ(v[4], 0.0f) << "held until music is first heard";
  run(loud, 600);
  EXPECT_GT(v[4], 1.0f);
  const float clock = v[4];
  // Two hundred seconds of zero bands. The clock at v[4] may gain about 12 units after the loud
  // part and no more.
  run(quiet, 200 * 60);
  EXPECT_NEAR(v[4], clock + 12, 0.4f);
  EXPECT_EQ(v[0], 0.0f) << "the level is 0 while the clocks hold";
}

}  // namespace
}  // namespace lum
