// Threadwell's processor side: when a sound event launches a ring, what the ring looks like, and the uniform
// block its shader reads.
#include <gtest/gtest.h>

#include "places/vol1/ThreadwellRings.h"
#include "testing/BlockWords.h"

namespace lum {
namespace {

// Only the time, the onset flag and the pause are set; every other field of the Hearing keeps its
// default.
Hearing onsetAt(double seconds, bool onset = true, bool paused = false) {
  Hearing hearing;
  hearing.seconds = seconds;
  hearing.onset = onset;
  hearing.paused = paused;
  return hearing;
}

class ThreadwellRingsTest : public ::testing::Test {
 protected:
  // With seed(0, true) the time offset is 0 and the first ring gets 5 filaments, which the later
  // cases depend on.
  void SetUp() override { rings_.seed(0, true); }
  ThreadwellRings rings_;
};

// The gap counts from the last ring launched: 10.625 s is 0.625 after the launch at 10.0, but only
// 0.125 after the refused onset at 10.5.
TEST_F(ThreadwellRingsTest, OnsetsCloserThanTheGapLaunchOneRing) {
  EXPECT_TRUE(rings_.listen(onsetAt(10.0), 0.5f));
  EXPECT_FALSE(rings_.listen(onsetAt(10.5), 0.5f));
  EXPECT_TRUE(rings_.listen(onsetAt(10.625), 0.5f));
}

// The least strength that launches lies between 0.179 and 0.18. A paused hearing, or one with no
// onset, launches nothing even at 0.9.
TEST_F(ThreadwellRingsTest, WeakPausedOrAbsentOnsetsLaunchNothing) {
  EXPECT_FALSE(rings_.listen(onsetAt(1.0), 0.179f));
  EXPECT_FALSE(rings_.listen(onsetAt(2.0, true, true), 0.9f));
  EXPECT_FALSE(rings_.listen(onsetAt(3.0, false), 0.9f));
  EXPECT_TRUE(rings_.listen(onsetAt(4.0), 0.18f));
}

// The cases fit strength = 0.34 + 0.22 ln(1 + s), held at 1, and scale = 1.15 + 1.05 strength. For
// s = 1 that is 0.34 + 0.1525 = 0.4925, and 1.15 + 1.05 × 0.4925 = 1.6671.
TEST_F(ThreadwellRingsTest, StrengthScaleFilamentsAndTurn) {
  struct Case {
    float s, strength, scale;
  };
  // Strength grows with the logarithm of the event's size and is held at 1 from 0.22 ln(1 + s) = 0.66 on.
  const Case cases[] = {{0.18f, 0.376414f, 1.545235f}, {1.0f, 0.492493f, 1.667118f}, {20.0f, 1.0f, 2.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    ThreadwellRings rings;
    rings.seed(0, true);
    ASSERT_TRUE(rings.listen(onsetAt(1.0), c.s));
    EXPECT_NEAR(rings.rings()[0].strength, c.strength, 1e-5f);
    EXPECT_NEAR(rings.rings()[0].scale, c.scale, 1e-5f);
  }
  // Filaments cycle 5, 7, 9, 7 with the launch counter, and each ring turns a further 2.3999631
  // rad, about the golden angle.
  const float expectedFilaments[] = {5, 7, 9, 7, 5, 7, 9, 7};
  // Onsets a whole second apart are always clear of the gap.
  for (int n = 0; n < 8; ++n) ASSERT_TRUE(rings_.listen(onsetAt(1.0 * n), 0.5f));
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(rings_.rings()[k].filaments, expectedFilaments[k]) << k;
    EXPECT_FLOAT_EQ(rings_.rings()[k].turn, static_cast<float>(k) * 2.3999631f) << k;
  }
}

// There are eight ring slots, so the ninth launch lands in slot 0. Counter 8 restarts the filament
// cycle at 5, and slot 1 keeps its launch at 1 s.
TEST_F(ThreadwellRingsTest, TheNinthRingReplacesTheOldest) {
  for (int n = 0; n < 9; ++n) ASSERT_TRUE(rings_.listen(onsetAt(1.0 * n), 0.5f));
  EXPECT_EQ(rings_.rings()[0].start, 8.0);
  EXPECT_EQ(rings_.rings()[0].filaments, 5.0f);  // the ninth ring, counter 8
  EXPECT_EQ(rings_.rings()[1].start, 1.0);
}

// A ring started at 4.0 s reads -1 before its start and after it ends at 3.8 s of age. The age
// words of the eight rings sit 4 bytes apart, and scale, strength, filaments and turn follow in
// arrays 32 bytes apart.
TEST_F(ThreadwellRingsTest, AgeFieldsAcrossARingsLife) {
  ASSERT_TRUE(rings_.listen(onsetAt(4.0), 0.5f));
  const struct {
    double seconds;
    float age;
  } cases[] = {{3.0, -1.0f}, {4.0, 0.0f}, {5.5, 1.5f}, {7.8, 3.8f}, {7.81, -1.0f}};
  for (const auto& c : cases) {
    rings_.writeRings(c.seconds, false);
    EXPECT_NEAR(testing::floatAt(rings_.block(), 1576), c.age, 1e-5f) << c.seconds;
    EXPECT_EQ(testing::floatAt(rings_.block(), 1580), -1.0f) << "a ring never launched";
  }
  EXPECT_NEAR(testing::floatAt(rings_.block(), 1608), rings_.rings()[0].scale, 0);
  EXPECT_EQ(testing::floatAt(rings_.block(), 1640), rings_.rings()[0].strength);
  EXPECT_EQ(testing::floatAt(rings_.block(), 1672), 5.0f);
  EXPECT_EQ(testing::floatAt(rings_.block(), 1704), 0.0f);
  EXPECT_EQ(testing::floatAt(rings_.block(), 1676), 7.0f) << "unused rings keep their first look";
}

// copyFrame takes the frame's words and adds the seed's time offset to the time. The second
// argument of writeRings sets the word at byte 88 to 1 or 0.
TEST_F(ThreadwellRingsTest, BlockCopiesTheFrameWithTheTimeOffsetAndFeedbackSwitch) {
  FrameUniforms frame{};
  frame.time = 2.5f;
  frame.width = 256;
  frame.bands[3] = 0.75f;
  ThreadwellRings seeded;
  seeded.seed(12345, false);
  EXPECT_GE(seeded.timeOffset(), 0.0);
  EXPECT_LT(seeded.timeOffset(), 600.0);
  seeded.copyFrame(frame);
  seeded.writeRings(0, true);
  EXPECT_EQ(seeded.block().time, 2.5f + static_cast<float>(seeded.timeOffset()));
  EXPECT_EQ(seeded.block().width, 256.0f);
  EXPECT_EQ(seeded.block().bands[3], 0.75f);
  EXPECT_EQ(testing::floatAt(seeded.block(), 88), 1.0f);
  seeded.writeRings(0, false);
  EXPECT_EQ(testing::floatAt(seeded.block(), 88), 0.0f);

  rings_.copyFrame(frame);
  EXPECT_EQ(rings_.timeOffset(), 0.0);
  EXPECT_EQ(rings_.block().time, 2.5f);
}

TEST(ThreadwellSeed, OneXorshiftStepGivesOffsetAndCounter) {
  // c = 1: one step gives 1 ^ (1 << 13) = 0x2001, then >> 17 leaves it, then ^ (0x2001 << 5) = 0x42021.
  ThreadwellRings rings;
  rings.seed(1, false);
  // The offset is the stepped value scaled by 2^-24 and then by 600 s.
  EXPECT_DOUBLE_EQ(rings.timeOffset(), static_cast<double>(static_cast<float>(0x42021) * 0x1p-24f) * 600.0);
  ASSERT_TRUE(rings.listen(onsetAt(0), 0.5f));
  const std::uint32_t counter = 0x42021u >> 16;  // 4: the first ring has 5 filaments
  EXPECT_EQ(rings.rings()[0].filaments, 5.0f);
  // The counter is 4 here, so the turn is 4 × 2.3999631 rather than 0.
  EXPECT_FLOAT_EQ(rings.rings()[0].turn, static_cast<float>(counter) * 2.3999631f);
}

}  // namespace
}  // namespace lum
