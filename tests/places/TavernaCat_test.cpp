// The terrace's cat: its groomings at home, the leap at a plate coming near its head within three seconds (even
// while settling, and from the wall on its way home), the stay away until dared, and its trips.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol3/calderine/TavernaCat.h"

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 30.0;

class Cat : public ::testing::Test {
 protected:
  Cat() {
    for (std::size_t i = 0; i < TavernaUniforms::kSlots; ++i) block_.rows[TavernaUniforms::kLanding + i][3] = -1;
  }

  // A plate thrown at `when` from the terrace's middle that comes to rest at `at` half a second later.
  void plate(double when, TerracePoint at) {
    block_.rows[TavernaUniforms::kLanding] = {at[0], at[1], at[2], float(when)};
    block_.rows[TavernaUniforms::kFlight] = {0.5f, 0.5f, 0, 0.35f};
    block_.rows[TavernaUniforms::kOrigin] = {0.0f, 1.0f, 4.0f, 0.0f};
    block_.rows[TavernaUniforms::kSecond] = {0, 0, 0, -1};
  }

  // Frames until `until`, each asking for a dare as the place does; none comes unless a test dares the cat.
  void runTo(double until) {
    while (time_ + kFrame / 2 < until) {
      time_ += kFrame;
      cat_.dare(false);
      cat_.step({time_, 0, 0}, throws_, block_);
    }
  }

  TavernaCat cat_{5};
  TavernaThrows throws_{0, false};
  TavernaUniforms block_{};
  double time_ = 0;
};

TEST_F(Cat, GroomsAtTwoSecondsThenEveryNineToFourteenForSixSeconds) {
  std::vector<double> starts;
  float last = -1;
  while (time_ < 60) {
    runTo(time_ + kFrame);
    const float groom = block_.rows[83][1];
    if (groom >= 0 && (last < 0 || groom < last)) starts.push_back(time_ - groom);
    if (last >= 0 && groom < 0) {
      EXPECT_NEAR(last, 6.0f, 0.05f) << "a grooming lasts six seconds";
    }
    last = groom;
  }
  ASSERT_GE(starts.size(), 4u);
  EXPECT_NEAR(starts[0], 2.0, 1e-3);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], 9.0 - 1e-3);
    EXPECT_LE(starts[i] - starts[i - 1], 14.0 + 1e-3);
  }
  EXPECT_EQ(cat_.state(), TavernaCat::kHome);
}

// A plate landing by its head two and a half seconds from now sends it off at once; it runs off the terrace and
// stays away until it is dared, a dare it keeps; it then walks home along the wall and settles.
TEST_F(Cat, LeapsAtAPlateAndStaysAwayUntilDared) {
  runTo(1.0);
  plate(3.0, {2.9f, 1.13f, 7.2f});
  runTo(1.0 + kFrame);
  ASSERT_EQ(cat_.state(), TavernaCat::kRunningOff);
  EXPECT_EQ(block_.rows[81][0], 2.9f) << "the rows still show it at home on the leap's first frame";
  runTo(4.0);
  EXPECT_EQ(cat_.state(), TavernaCat::kAway);
  EXPECT_EQ(block_.rows[83][3], 0.0f) << "out of sight";
  runTo(30.0);
  EXPECT_EQ(cat_.state(), TavernaCat::kAway) << "never home without a dare";
  cat_.dare(true);
  cat_.dare(false);
  EXPECT_TRUE(cat_.dared()) << "a dare made while away stands";
  runTo(30.0 + kFrame);
  EXPECT_EQ(cat_.state(), TavernaCat::kComingHome);
  EXPECT_EQ(block_.rows[83][0], 1.0f);
  runTo(30.0 + kFrame + (8.0 - 2.9) / 0.55 + 0.1);
  EXPECT_EQ(cat_.state(), TavernaCat::kSettling);
  runTo(time_ + 1.7);
  EXPECT_EQ(cat_.state(), TavernaCat::kHome);
  EXPECT_FLOAT_EQ(block_.rows[82][0], 1.05f);
}

TEST_F(Cat, LeapsEvenWhileSettlingAndFromTheWallOnItsWayHome) {
  plate(0.2, {2.9f, 1.13f, 7.2f});
  runTo(5.0);
  ASSERT_EQ(cat_.state(), TavernaCat::kAway);
  cat_.dare(true);
  runTo(5.0 + kFrame);
  ASSERT_EQ(cat_.state(), TavernaCat::kComingHome);
  // A plate that will rest by the wall at x 6 just as the cat gets there.
  plate(time_ + (8.0 - 6.0) / 0.55 - 0.5, {6.0f, 1.13f, 7.2f});
  runTo(time_ + 1.0);
  EXPECT_EQ(cat_.state(), TavernaCat::kRunningOff) << "it sees the plate ahead within three seconds";
  EXPECT_GT(block_.rows[81][0], 6.0f);
  runTo(time_ + 8.0);
  EXPECT_EQ(cat_.state(), TavernaCat::kAway) << "never reached home on that trip";
  cat_.dare(true);
  runTo(time_ + kFrame);
  ASSERT_EQ(cat_.state(), TavernaCat::kComingHome);
  runTo(time_ + (8.0 - 2.9) / 0.55 + 0.3);
  ASSERT_EQ(cat_.state(), TavernaCat::kSettling);
  plate(time_ + 1.0, {2.9f, 1.13f, 7.2f});
  runTo(time_ + kFrame);
  EXPECT_EQ(cat_.state(), TavernaCat::kRunningOff) << "in the middle of settling";
  EXPECT_EQ(block_.rows[83][0], 2.0f) << "two trips home";
}

}  // namespace
}  // namespace lum
