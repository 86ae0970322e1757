// The terrace's throws: which slot a plate takes, when the beats and the kicks throw, the height the melody
// gives, the even balance of empty drums, the amphora throw's one path, and where and when a plate is dangerous.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "places/vol3/calderine/TavernaThrows.h"

namespace lum {
namespace {

class Throws : public ::testing::Test {
 protected:
  Throws() {
    for (std::size_t i = 0; i < TavernaUniforms::kSlots; ++i) block_.rows[TavernaUniforms::kLanding + i][3] = -1;
  }

  ThrowMoment at(double time, float pitch = -1) { return {time, pitch, 0.5f}; }

  TavernaUniforms block_{};
};

TEST_F(Throws, SixteenThrowsFillTheSlotsInOrderAndTheSeventeenthTakesTheOldest) {
  TavernaThrows throws(7, false);
  for (std::size_t n = 0; n < 16; ++n) EXPECT_EQ(throws.throwPlate(false, at(double(n)), block_), n);
  EXPECT_EQ(throws.throwPlate(false, at(16.0), block_), 0u);
  EXPECT_EQ(block_.rows[TavernaUniforms::kLanding][3], 16.0f);
  EXPECT_EQ(throws.counter(), 7u + 17u);
  EXPECT_EQ(block_.rows[TavernaUniforms::kFlight][2], float((7 + 16) % 997)) << "the variety is the throw number";
}

TEST_F(Throws, TheBeatsThrowOnEachNewPairAndNotWhenTheyRunBack) {
  TavernaThrows throws(1, false);
  const double beats[] = {0.5, 1.9, 2.0, 3.9, 2.1, 0.3, 3.9, 4.0, 4.1};
  const std::uint32_t thrown[] = {0, 0, 1, 1, 1, 1, 1, 2, 2};
  for (std::size_t i = 0; i < std::size(beats); ++i) {
    throws.hear(beats[i], false, 0, at(0.1 * double(i)), block_);
    EXPECT_EQ(throws.counter() - 1, thrown[i]) << beats[i];
  }
}

TEST_F(Throws, AKickThrowsOnlyWhenNothingFliesAndTheLastThrowIsOld) {
  TavernaThrows throws(0, false);
  throws.hear(0, true, 2.0f, at(0.0), block_);
  ASSERT_EQ(throws.counter(), 1u) << "the first kick comes long after no throw at all";
  const double second = block_.rows[TavernaUniforms::kFlight][0] + 0.1;
  throws.hear(0, true, 2.0f, at(second), block_);
  ASSERT_EQ(throws.counter(), 2u);
  EXPECT_EQ(block_.rows[TavernaUniforms::kFlight + 1][3], 1.3f) << "a lob";
  const double landed = second + block_.rows[TavernaUniforms::kFlight + 1][0];
  EXPECT_TRUE(throws.plateInFlight(landed - 0.05, block_));
  throws.hear(0, true, 2.0f, at(landed - 0.05), block_);
  EXPECT_EQ(throws.counter(), 2u) << "still flying";
  throws.hear(0, true, 1.5f, at(landed + 0.1), block_);
  EXPECT_EQ(throws.counter(), 2u) << "a kick of 1.5 is not strong enough";
  throws.hear(0, true, 2.0f, at(landed + 0.1), block_);
  EXPECT_EQ(throws.counter(), 3u);
}

// Height on the wall: from a draw without a melody, the highest of the kind from a pitch of 80 up.
TEST_F(Throws, APitchOf80OrAboveThrowsHighest) {
  for (std::uint32_t counter = 0; counter < 40; ++counter) {
    TavernaThrows throws(counter, false);
    throws.throwPlate(false, at(0, 95.0f), block_);
    const bool left = block_.rows[TavernaUniforms::kThrower][0] == 0.0f;
    const bool amphora = block_.rows[TavernaUniforms::kLanding][2] == 7.2f;
    if (amphora) continue;
    EXPECT_NEAR(block_.rows[TavernaUniforms::kLanding][1], left ? 2.2f : 2.1f, 0.04f + 1e-5f) << counter;
  }
}

TEST_F(Throws, EmptyDrumsBalanceEvenlyAndTheThrowIsLogged) {
  TavernaThrows throws(3, true);
  ::testing::internal::CaptureStderr();
  throws.throwPlate(false, at(2.5, 60.0f), block_);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("throw 2.50 side ", 0), 0u) << said;
  EXPECT_NE(said.find(" drums 0.50 pitch 60.0 height "), std::string::npos) << said;
}

// A counter whose first throw turns at the amphora: it flies from the centre, never bounces, ends at the
// amphora and breaks it at or before its landing; no second amphora throw comes while the break is pending.
TEST_F(Throws, TheAmphoraThrowBreaksItOnceAndNeverBounces) {
  bool found = false;
  for (std::uint32_t counter = 0; counter < 2000 && !found; ++counter) {
    TavernaUniforms block = block_;
    TavernaThrows throws(counter, false);
    const std::size_t slot = throws.throwPlate(false, at(10.0), block);
    if (block.rows[TavernaUniforms::kLanding + slot][2] != 7.2f) continue;
    found = true;
    EXPECT_EQ(block.rows[TavernaUniforms::kLanding + slot][0], 3.65f);
    EXPECT_EQ(block.rows[TavernaUniforms::kLanding + slot][1], 1.28f);
    EXPECT_EQ(block.rows[TavernaUniforms::kOrigin + slot][3], 0.0f) << "never bounces back";
    EXPECT_EQ(block.rows[TavernaUniforms::kThrower + slot][0], 1.0f);
    const float flight = block.rows[TavernaUniforms::kFlight + slot][0];
    ASSERT_GE(throws.amphora().pending, 10.0);
    EXPECT_LE(throws.amphora().pending, 10.0 + flight + 1e-6);
    for (int n = 0; n < 300; ++n) {
      const std::size_t next = throws.throwPlate(false, at(11.0 + n), block);
      EXPECT_NE(block.rows[TavernaUniforms::kLanding + next][2], 7.2f) << "a break is pending";
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(Throws, APlateIsDangerousAlongItsFlightAndWhereItsShardsRest) {
  TavernaThrows throws(11, false);
  const std::size_t slot = throws.throwPlate(false, at(5.0), block_);
  const float flight = block_.rows[TavernaUniforms::kFlight + slot][0];
  const TerracePoint midway = platePosition(block_, slot, 0.5f * flight);
  EXPECT_TRUE(throws.danger(midway, 5.0f + 0.5f * flight, block_));
  EXPECT_FALSE(throws.danger(midway, 4.9f, block_)) << "before the throw";
  EXPECT_FALSE(throws.danger({midway[0] + 3.0f, midway[1], midway[2]}, 5.0f + 0.5f * flight, block_));
}

// Shards that come to rest (at the wall, or at the terrace's edge after a bounce) keep their place dangerous
// for 0.8 s, within 1.4 of where they lie.
TEST_F(Throws, ShardsAreDangerousWhereTheyRestForALittleWhile) {
  int rests = 0;
  for (std::uint32_t counter = 0; counter < 60; ++counter) {
    TavernaUniforms block = block_;
    TavernaThrows throws(counter, false);
    const std::size_t slot = throws.throwPlate(false, at(5.0), block);
    const auto& second = block.rows[TavernaUniforms::kSecond + slot];
    const bool back = block.rows[TavernaUniforms::kOrigin + slot][3] > 0.5f;
    if (second[3] < 0 && back) continue;
    ++rests;
    const float rested = second[3] >= 0 ? second[3] : block.rows[TavernaUniforms::kFlight + slot][0];
    const auto& rest = second[3] >= 0 ? second : block.rows[TavernaUniforms::kLanding + slot];
    const TerracePoint near = {rest[0] - 1.0f, rest[1], rest[2]};
    EXPECT_TRUE(throws.danger(near, 5.0f + rested + 0.4f, block)) << counter;
    EXPECT_FALSE(throws.danger(near, 5.0f + rested + 0.9f, block)) << counter;
  }
  EXPECT_GT(rests, 0);
}

}  // namespace
}  // namespace lum
