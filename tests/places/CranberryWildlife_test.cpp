// The bog's animals and the sparrows' flock on a made-up beat clock: the heron's wading range and its pause in
// quiet, a goose's head lifted by a jump in its bands and held, the bank sparrows kept to their box, the flock's
// flights spaced in time and place and leaving the view.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol8/CranberryWildlife.h"

namespace lum {
namespace {

// One frame at 60 a second.
constexpr double kFrame = 1.0 / 60;
// The view's half-width, about 0.683.
constexpr float kViewHalf = 0.384f * 16 / 9;

// Each frame plays two beats a second with six band levels at 0.5, a kick every 30 frames (once a
// beat) and a presence onset 15 frames after each kick.
WildlifeInput frameAt(int frame, float stir = 0.5f, std::int32_t section = 0) {
  WildlifeInput input;
  input.beats = frame * kFrame * 2;
  input.dt = kFrame;
  input.stir = stir;
  input.levels = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  input.kick = frame % 30 == 0;
  input.presenceOnset = frame % 30 == 15;
  input.section = section;
  input.viewHalf = kViewHalf;
  return input;
}

TEST(CranberryWildlife, TheHeronWadesBetweenItsEndsAndWaitsInQuiet) {
  CranberryWildlife wildlife(5);
  float lowest = 100, highest = -100;
  // Four hundred seconds of wading.
  for (int f = 0; f < 60 * 400; ++f) {
    wildlife.step(frameAt(f));
    lowest = std::min(lowest, wildlife.heron.x);
    highest = std::max(highest, wildlife.heron.x);
  }
  // The heron must never pass −14 or 2 along x, allowing for rounding.
  EXPECT_GE(lowest, -14.0f - 1e-4f);
  EXPECT_LE(highest, 2.0f + 1e-4f);
  EXPECT_GT(wildlife.heron.steps, 40u);
  EXPECT_LT(lowest + 2, highest) << "it walks a good way";

  CranberryWildlife quiet(5);
  // A stir of 0.02 for a minute.
  for (int f = 0; f < 60 * 60; ++f) quiet.step(frameAt(f, 0.02f));
  EXPECT_EQ(quiet.heron.steps, 0u) << "a stir below 0.04 keeps it still";
  // The heron stays exactly where a fresh bog with seed 5 puts it.
  EXPECT_EQ(quiet.heron.x, CranberryWildlife(5).heron.x);
}

TEST(CranberryWildlife, TheHeronLooksAndStrikesOnSections) {
  CranberryWildlife wildlife(6);
  float look = 0, strike = 0;
  for (int f = 0; f < 600; ++f) {
    // The first 300 frames play section 1 and the next 300 section 2; the largest look is taken in
    // the first half and the largest strike in the second.
    wildlife.step(frameAt(f, 0.5f, f < 300 ? 1 : 2));
    (f < 300 ? look : strike) = std::max(f < 300 ? look : strike, f < 300 ? wildlife.heron.look : wildlife.heron.strike);
  }
  EXPECT_GT(look, 0.9f);
  EXPECT_GT(strike, 0.5f);
  EXPECT_GT(wildlife.heron.strikes, 1u);
}

TEST(CranberryWildlife, AGooseLiftsItsHeadOnAJumpAndHoldsIt) {
  CranberryWildlife wildlife(9);
  int f = 0;
  // Twenty seconds of steady bands.
  for (; f < 60 * 20; ++f) wildlife.step(frameAt(f));
  for (const CranberryGoose& goose : wildlife.geese) {
    EXPECT_EQ(goose.alert, 0.0f) << "steady bands never lift a head";
    EXPECT_GT(goose.pecks, 10) << "it grazes on the beat";
  }
  WildlifeInput jump = frameAt(f++);
  // Only level 2 jumps, from 0.5 to 1.0, so goose 1 must lift its head and goose 0 must not.
  jump.levels[2] = 1.0f;  // goose 1's pair
  wildlife.step(jump);
  // The beat on which the head went up, to measure how long it is held.
  const double lifted = jump.beats;
  ASSERT_TRUE(wildlife.geese[1].headUp);
  EXPECT_FALSE(wildlife.geese[0].headUp);
  double downAt = -1;
  // The search runs until the head comes down or 40 s have passed.
  for (; f < 60 * 40 && downAt < 0; ++f) {
    wildlife.step(frameAt(f));
    if (!wildlife.geese[1].headUp) downAt = frameAt(f).beats;
  }
  ASSERT_GT(downAt, 0);
  EXPECT_GE(downAt - lifted, 2.0) << "held up at least beatsFor(2.0) beats (4 at 120 a minute)";
}

TEST(CranberryWildlife, BankSparrowsHopOnTheirCuesInsideTheirBox) {
  CranberryWildlife wildlife(13);
  // Over 300 seconds every bank sparrow must stay within x 1.08 to 1.32 and z 8.5 to 14.
  for (int f = 0; f < 60 * 300; ++f) {
    wildlife.step(frameAt(f));
    for (const CranberryBankSparrow& bird : wildlife.bankSparrows) {
      ASSERT_GE(bird.x, 1.08f - 1e-4f);
      ASSERT_LE(bird.x, 1.32f + 1e-4f);
      ASSERT_GE(bird.z, 8.5f - 1e-4f);
      ASSERT_LE(bird.z, 14.0f + 1e-4f);
    }
  }
  EXPECT_GT(wildlife.sparrowHops, 200u);
  const WildlifeFigures figures = wildlife.figures();
  // Each figure radius must be more than 0.05.
  for (float radius : wildlife.figureRadii) EXPECT_GT(radius, 0.05f);
  EXPECT_NEAR(figures[10].z, 130.6f, 1.0f) << "the heron's centre, far out";
}

TEST(CranberryFlock, FlightsNeedASectionAndTwentyFiveSecondsGrounded) {
  CranberryWildlife silent(21);
  // Two minutes in section 0.
  for (int f = 0; f < 60 * 120; ++f) silent.step(frameAt(f, 0.5f, 0));
  EXPECT_EQ(silent.flock.flocks, 0u) << "a section of 0 never launches";

  CranberryWildlife wildlife(21);
  double groundedSince = 0;
  float lastX = 0;
  bool wasAloft = false;
  // Four minutes in section 1.
  for (int f = 0; f < 60 * 240; ++f) {
    const std::uint64_t before = wildlife.flock.flocks;
    wildlife.step(frameAt(f, 0.5f, 1));
    const double seconds = f * kFrame;
    if (wildlife.flock.flocks != before) {
      // The span is 0.683 · 0.8 · 149 ≈ 81.4, so successive launches must start at least ≈ 20.3
      // apart.
      const float span = kViewHalf * 0.8f * 149;
      if (before == 0) {
        // The first launch comes about 480 frames in.
        EXPECT_NEAR(seconds, 8.0, 0.1) << "the first may come 8 s after the music allows one";
      } else {
        // Each later launch must come at least 25 s after the flock last came down.
        EXPECT_GE(seconds - groundedSince, 25.0 - 0.1);
        EXPECT_GE(std::fabs(wildlife.flock.startX - lastX), 0.25f * span - 1e-3f) << "never within a quarter span";
      }
      lastX = wildlife.flock.startX;
    }
    // The flock comes down on the frame where aloft turns from true to false.
    if (wasAloft && !wildlife.flock.aloft) groundedSince = seconds;
    wasAloft = wildlife.flock.aloft;
  }
  // At least four flights in the four minutes.
  EXPECT_GE(wildlife.flock.flocks, 4u);
}

TEST(CranberryFlock, TheBurstAndTheFlightOutOfView) {
  const std::array<float, 3> origin = {3, 9.5f, 149};
  // A point 2 m straight below the origin, at a speed of 5, must burst straight up at (0, 5, 0).
  const std::array<float, 3> up = CranberryFlock::burstOf({3, 7.5f, 149}, origin, 5);
  EXPECT_EQ(up[0], 0.0f);
  EXPECT_EQ(up[1], 5.0f) << "2 m below the start: straight up";
  EXPECT_EQ(up[2], 0.0f);
  // A point offset 3 and 4 across from the origin must burst with a horizontal speed of 5.
  const std::array<float, 3> out = CranberryFlock::burstOf({6, 7.5f, 153}, origin, 5);
  EXPECT_NEAR(std::hypot(out[0], out[2]), 5.0f, 1e-4f);

  // The flock flies from launch until no bird is left aloft or two minutes pass, with the view
  // half-width changed to narrowTo after the first second.
  const auto flightSeconds = [](float narrowTo) {
    CranberryFlock flock;
    std::uint32_t random = 3;
    flock.launch(0, 1, random);
    int frames = 0;
    while (flock.aloft && frames < 60 * 120) {
      flock.step(kFrame, frames > 60 ? narrowTo : kViewHalf);
      ++frames;
    }
    return frames * kFrame;
  };
  const double wide = flightSeconds(kViewHalf);
  const double narrow = flightSeconds(kViewHalf * 0.4f);
  EXPECT_GT(wide, 2.0);
  EXPECT_LT(wide, 60.0) << "every bird leaves the view";
  EXPECT_LT(narrow, wide) << "a narrower picture loses the flock sooner";

  CranberryFlock flock;
  std::uint32_t random = 3;
  // A launch at 10 with a direction of −1.
  flock.launch(10, -1, random);
  float block[CranberryFlock::kPackedFloats];
  flock.pack(block);
  // In the packed block, float 99 holds a radius while aloft and float 100 the drift.
  EXPECT_GT(block[99], 0.5f) << "aloft: a radius";
  EXPECT_EQ(block[100], -12.7f) << "its drift to the left";
  flock.aloft = false;
  flock.pack(block);
  EXPECT_EQ(block[99], 0.0f) << "grounded: none";
}

}  // namespace
}  // namespace lum
