// Frost's music models and the place's hearing stepped by hand: the grow steps a frame earns and their caps, the
// silence that stops the glass, the car and the lights, the crystals a kick seeds at most every sixteen beats,
// when the wiper starts (never on the pacer's first change), the groups' shares near the car and the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <limits>
#include <vector>

#include "effect/Effect.h"
#include "effect/SectionSource.h"
#include "hearing/Hearing.h"
#include "places/vol4/FrostEffect.h"
#include "places/vol4/FrostModels.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// A NaN is one of the bad time steps and bad tunnel depths fed to the hearing and to
// frostGroupShares.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A section source whose number the test sets by hand, so it can play the pacer's changes.
class CountedSections : public SectionSource {
 public:
  std::uint64_t section() override { return number; }
  std::uint64_t number = 0;
};

class FrostHearingTest : public ::testing::Test {
 protected:
  // Each call advances the test's own seconds and beats, two beats a second. bands_ and wave_ are
  // members, so the pointer handed to the hearing stays valid after heard returns.
  Hearing heard(bool sound, double dt = 0.1) {
    Hearing hearing;
    bands_.assign(192, sound ? 0.4f : 0.0f);
    wave_.assign(256, sound ? 0.3f : 0.0f);
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.wave = wave_;
    hearing.dt = dt;
    hearing.seconds = seconds_ += dt;
    hearing.beats = beats_ += 2 * dt;
    hearing.aspect = 16.0f / 9;
    return hearing;
  }

  std::vector<float> bands_;
  std::vector<float> wave_;
  double seconds_ = 0;
  double beats_ = 0;
};

TEST(FrostGrowthTest, AFrameTakesTheStepsItsDriveEarnedNeverMoreThanEight) {
  struct Case {
    double drive, credit, step;
    int taken;
    double creditAfter;
  };
  // At full drive a 0.1 second frame earns six steps on top of any credit, and at most eight are
  // taken. A credit of 5 gives 11, so 8 are taken and 3 owed. A credit of 15 gives 21, so 8 are
  // taken and 13 would be owed, held to 6. Half drive over 1/60 of a second earns 0.5, which stays
  // as credit.
  const Case cases[] = {
      {1.0, 0.0, 0.1, 6, 0.0},      // full drive: sixty a second
      {1.0, 0.5, 0.1, 6, 0.5},
      {1.0, 5.0, 0.1, 8, 3.0},      // a kick's five on top: eight taken, the rest owed
      {1.0, 15.0, 0.1, 8, 6.0},     // what is owed above six is lost
      {0.0, 0.0, 0.1, 0, 0.0},
      {0.5, 0.0, 1.0 / 60, 0, 0.5},
  };
  for (const Case& c : cases) {
    FrostGrowth growth;
    growth.drive = c.drive;
    growth.credit = c.credit;
    EXPECT_EQ(growth.takeSteps(c.step), c.taken) << c.drive << " " << c.credit;
    EXPECT_NEAR(growth.credit, c.creditAfter, 1e-9);
    EXPECT_EQ(growth.grown, c.taken);
  }
  FrostGrowth full;
  full.drive = 1;
  // 3998 plus six steps would pass the cap, so grown stops at kFrostGrownCap.
  full.grown = 3998;
  full.takeSteps(0.1);
  EXPECT_EQ(full.grown, kFrostGrownCap);
}

TEST_F(FrostHearingTest, LongFramesOfLoudMusicGrowSixStepsEachAndNeverPileUpPastEight) {
  FrostEffect place;
  // Thirty loud frames of 0.1 seconds give three seconds of music.
  for (int i = 0; i < 30; ++i) place.hear(heard(true));
  EXPECT_GT(place.growth().drive, 0.99);
  EXPECT_EQ(place.pendingGrowth(), 8) << "steps wait for the next encode, at most eight";
  EXPECT_GT(place.speed(), 0.5);
  EXPECT_GT(place.tunnel(), 0);
}

TEST_F(FrostHearingTest, SilenceStopsTheGlassAndTheCarAndRestsTheLights) {
  FrostEffect quiet;
  for (int i = 0; i < 20; ++i) quiet.hear(heard(false));
  EXPECT_EQ(quiet.growth().drive, 0);
  EXPECT_EQ(quiet.pendingGrowth(), 0);
  EXPECT_EQ(quiet.speed(), 0);
  EXPECT_EQ(quiet.growth().crystalCount, 0);
  // With no sound, every light rests at 0.8.
  for (double light : {quiet.lights().low, quiet.lights().rise, quiet.lights().high, quiet.lights().kick}) {
    EXPECT_DOUBLE_EQ(light, 0.8);
  }
  FrostEffect fading;
  for (int i = 0; i < 10; ++i) fading.hear(heard(true));
  const double moving = fading.speed();
  // Forty silent frames follow ten loud ones: the drive falls to 0 while the car is still moving.
  for (int i = 0; i < 40; ++i) fading.hear(heard(false));
  EXPECT_EQ(fading.growth().drive, 0) << "below 0.02 it snaps to 0";
  EXPECT_LT(fading.speed(), moving) << "the car coasts";
  EXPECT_GT(fading.speed(), 0);
}

TEST_F(FrostHearingTest, AStepThatIsNotAPositiveNumberOrAPausedFrameMovesNothing) {
  // A zero, negative, NaN or infinite time step must leave everything still, even with a kick.
  for (double dt : {0.0, -0.1, kNaN, std::numeric_limits<double>::infinity()}) {
    FrostEffect place;
    Hearing hearing = heard(true, dt);
    hearing.kick = true;
    place.hear(hearing);
    EXPECT_EQ(place.growth().drive, 0) << dt;
    EXPECT_EQ(place.pendingGrowth(), 0) << dt;
    EXPECT_EQ(place.growth().crystalCount, 0) << dt;
  }
  FrostEffect paused;
  Hearing hearing = heard(true);
  hearing.paused = true;
  hearing.kick = true;
  paused.hear(hearing);
  EXPECT_EQ(paused.pendingGrowth(), 0);
  EXPECT_EQ(paused.growth().crystalCount, 0);
}

TEST(FrostGrowthTest, TheFirstKickWithSoundSeedsACrystalAndTheNextWaitsSixteenBeats) {
  std::vector<float> loud(192, 0.4f);
  const FrostBands bands{loud.data(), loud.size()};
  FrostGrowth growth;
  growth.seed = 77;
  // Empty bands stand for silence, so the kick at beat 1.0 seeds nothing and earns no steps.
  growth.step(FrostBands{}, true, false, 1.0, 0.1);
  EXPECT_EQ(growth.crystalCount, 0) << "no crystal in silence";
  growth.step(bands, true, false, 1.5, 0.1);
  ASSERT_EQ(growth.crystalCount, 1);
  EXPECT_TRUE(growth.crystalPending);
  EXPECT_EQ(growth.credit, 5) << "a kick with sound earns five steps, one in silence none";
  const auto [x, y] = growth.crystalPoint;
  const float down = y / kFrostCellsHigh;
  // The allowed half-width grows steadily with depth down the glass, so crystals near the top must
  // sit nearer the middle.
  const float halfSpread = 0.5f * 0.68f * (0.4245356619358063f + 0.5754643678665161f * down);
  EXPECT_GE(down, 0.04f);
  EXPECT_LT(down, 0.78f);
  EXPECT_LE(std::fabs(x / kFrostCellsWide - 0.5f), halfSpread + 1e-4f) << "inside the narrowing glass";
  EXPECT_GE(growth.crystalSize, 60);
  EXPECT_LT(growth.crystalSize, 260);
  double beat = 1.5;
  // Five steps of three beats reach beat 16.5, only fifteen beats after the first crystal at 1.5.
  for (int i = 0; i < 5; ++i) growth.step(bands, true, false, beat += 3, 0.1);
  EXPECT_EQ(growth.crystalCount, 1) << "fifteen beats later";
  // One more beat reaches 17.5, sixteen beats on, and the next kick seeds again.
  growth.step(bands, true, false, beat += 1, 0.1);
  EXPECT_EQ(growth.crystalCount, 2) << "sixteen beats later";
  // Two growths with seed 77 and the same step must place their crystal at the same point.
  FrostGrowth again;
  again.seed = 77;
  again.step(bands, true, false, 1.5, 0.1);
  FrostGrowth first;
  first.seed = 77;
  first.step(bands, true, false, 1.5, 0.1);
  EXPECT_EQ(again.crystalPoint, first.crystalPoint) << "a seed's crystals repeat";
}

TEST(FrostWiperTest, ASectionWipesAFrostedGlassAndAKickAHeavyOne) {
  struct Case {
    double grown;
    int section;
    bool kick, due;
  };
  // With a section change the wipe is due from 700 grown; with a kick alone it is due from 1900.
  const Case cases[] = {
      {699, 1, false, false}, {700, 1, false, true}, {700, 0, true, false},
      {1899, 0, true, false}, {1900, 0, true, true}, {1900, 0, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frostWipeDue(c.grown, c.section, c.kick), c.due) << c.grown << " " << c.section << " " << c.kick;
  }
}

TEST_F(FrostHearingTest, ThePacersFirstChangeLeavesTheGlassAndLaterOnesWipeIt) {
  CountedSections sections;
  EffectContext context;
  context.sectionSource = &sections;
  FrostEffect place;
  ::testing::internal::CaptureStderr();
  // create fails without a render device; its complaint is captured so the output stays quiet.
  EXPECT_FALSE(place.create(context));
  ::testing::internal::GetCapturedStderr();
  // Fifty loud frames while the section number stays 0.
  for (int i = 0; i < 50; ++i) place.hear(heard(true));
  EXPECT_EQ(place.wipeCount(), 0) << "the sound first heard is the pacer's first change";
  // A new section number is a later change and starts a wipe that clears the growth.
  sections.number = 5;
  place.hear(heard(true));
  EXPECT_EQ(place.wipeCount(), 1);
  EXPECT_TRUE(place.wiping());
  EXPECT_EQ(place.growth().grown, 0);
  const FrostViewBlock rising = place.viewBlock(0, 0);
  EXPECT_EQ(rising[6], 1.0f);
  // Twenty frames of 0.1 seconds give two seconds, longer than the 1.9 second wipe.
  for (int i = 0; i < 20; ++i) place.hear(heard(true));
  EXPECT_FALSE(place.wiping()) << "the sweep and its way back take 1.9 seconds";
  EXPECT_EQ(place.viewBlock(0, 0)[4], 0.0f);
}

TEST(FrostShareTest, TheGroupsNearTheCarShareOneAndEvenlyWithoutAPlace) {
  struct Case {
    double tunnel;
    int strongest;
  };
  // Each tunnel depth lists the group expected to have the largest share; at 143.25 the strongest
  // is group 0 again.
  for (const Case& c : {Case{0.0, 0}, Case{0.75, 1}, Case{3.0, 2}, Case{5.25, 3}, Case{143.25, 0}}) {
    const std::array<float, 4> shares = frostGroupShares(c.tunnel);
    EXPECT_NEAR(shares[0] + shares[1] + shares[2] + shares[3], 1.0f, 1e-5f);
    int strongest = 0;
    for (int group = 1; group < 4; ++group) {
      if (shares[std::size_t(group)] > shares[std::size_t(strongest)]) strongest = group;
    }
    EXPECT_EQ(strongest, c.strongest) << c.tunnel;
  }
  // A depth that is not finite splits the share evenly among the four groups.
  for (double tunnel : {kNaN, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(frostGroupShares(tunnel), (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
  }
}

TEST(FrostMaskTest, OnlyAValueBeginningWithOneShowsTheMask) {
  testing::ScopedEnvironment environment;
  // "10" still begins with one and shows the mask; "0" and "yes" do not.
  for (const auto& [value, shown] : {std::pair{"1", 1.0f}, {"10", 1.0f}, {"0", 0.0f}, {"yes", 0.0f}}) {
    environment.set("LUM_FROST_MASK", std::string(value));
    FrostEffect place;
    ::testing::internal::CaptureStderr();
    place.create(EffectContext{});
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(place.viewBlock(0, 0)[1], shown) << value;
  }
}

}  // namespace
}  // namespace lum
