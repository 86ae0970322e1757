// Worley on the processor: the walk through the distance weights, and the warp field's jumps, easing and creep.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/WorleyEffect.h"
#include "places/vol1/WorleyField.h"

namespace lum {
namespace {

TEST(WorleyWalk, HeldOrdersGiveTheirCombinationsAndBlendsEaseBetween) {
  struct Case {
    double order;
    std::array<float, 3> weights;
  };
  // LUM_WORLEY_ORDER n holds the walk at n × 0.25.
  for (const Case& c : {Case{0 * 0.25, {1, 0, 0}}, Case{1 * 0.25, {-1, 1, 0}}, Case{6 * 0.25, {0, -1, 1}},
                        Case{3 * 0.25, {-1, 0, 1}}, Case{0.125, {0, 0.5f, 0}}, Case{0.875, {0, 0, 0.5f}}}) {
    // Held orders 0, 1, 3 and 6 give fixed weight sets. At 0.125, midway between 0 and 0.25, the
    // weights are the average of {1,0,0} and {-1,1,0}, which is {0,0.5,0}.
    const std::array<float, 3> weights = worleyWeights(c.order);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(weights[i], c.weights[i], 1e-6) << c.order << " weight " << i;
  }
}

TEST(WorleyNoise, HashAndNoiseStayWithinZeroToOneAndAgreeOnTheLattice) {
  // Two hundred points along a line with non-integer steps check the hash within [0,1) and the
  // noise within [0,1].
  for (int i = 0; i < 200; ++i) {
    const float x = 0.37f * i, y = 1.3f - 0.21f * i, z = 0.05f * i;
    const float h = worleyHash(x, y, z);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
    const float n = worleyNoise(x, y, z);
    EXPECT_GE(n, 0.0f);
    EXPECT_LE(n, 1.0f);
  }
  EXPECT_FLOAT_EQ(worleyNoise(3, -2, 5), worleyHash(3, -2, 5)) << "on a lattice point the noise is its hash";
}

class WorleyFieldTest : public ::testing::Test {
 protected:
  std::unique_ptr<WorleyField> field_ = std::make_unique<WorleyField>();
  // Every test starts from a new field and a flat spectrum of 1024 bins at 0.002.
  std::vector<float> spectrum_ = std::vector<float>(1024, 0.002f);
};

TEST_F(WorleyFieldTest, TheFirstStepJumpsAndEasesInOverATenthOfASecond) {
  field_->step(spectrum_, 1.0 / 60, 1.3f, 0.25f, false);
  EXPECT_EQ(field_->blend(), 0.0f) << "the first step is a jump";
  EXPECT_NEAR(field_->to(5, 7), 0.02f + 0.85f * 0.44f, 1e-6) << "each cell rises by its bin's strength";
  // Eight more steps put 8/60 ≈ 0.133 s after the jump, past the 0.12 s ease; seven would reach
  // only 0.117 s.
  for (int i = 0; i < 8; ++i) field_->step(spectrum_, 1.0 / 60, 1.3f, 0.25f, false);
  EXPECT_FLOAT_EQ(field_->blend(), 1.0f) << "the ease takes 0.12 seconds";
  field_->step(spectrum_, 1.0 / 60, 1.3f, 0.25f, false);
  // An onset sets blend back to 0 and jumps again, so after three jumps cell (5, 7) has risen
  // three times.
  field_->step(spectrum_, 1.0 / 60, 1.3f, 0.25f, true);
  EXPECT_EQ(field_->blend(), 0.0f);
  field_->step(spectrum_, 1.0 / 60, 1.3f, 0.25f, true);
  EXPECT_EQ(field_->blend(), 0.0f) << "an onset on the next frame restarts the ease";
  EXPECT_NEAR(field_->to(5, 7), 3 * (0.02f + 0.85f * 0.44f), 1e-5);
  EXPECT_GT(field_->maxWarp(), 0.3f);
  // The largest warp stays within 1.3 × √2, where 1.3 is the step's third argument.
  EXPECT_LE(field_->maxWarp(), 1.3f * std::sqrt(2.0f) + 1e-5f);
}

TEST_F(WorleyFieldTest, SilenceOnlyCreepsAndStoppedTimeRecomputesTheSameWarp) {
  field_->step({}, 1.0 / 60, 1.3f, 0.25f, false);
  EXPECT_NEAR(field_->to(3, 3), 0.02f, 1e-7) << "without a spectrum a jump rises by 0.02 only";
  for (int i = 0; i < 60; ++i) field_->step({}, 1.0 / 60, 1.3f, 0.25f, false);
  // Sixty-one steps of 1/60 s make 61/60 s, so the creep grows at 0.015 per second.
  EXPECT_NEAR(field_->creep(), 61 * 0.015 / 60, 1e-9);
  const auto warp = field_->warp();
  // A step of 0 s with no onset must recompute exactly the same warp.
  field_->step({}, 0.0, 1.3f, 0.25f, false);
  EXPECT_EQ(field_->warp(), warp);
  EXPECT_NE(warp[0], field_->warp()[2]) << "neighbouring cells differ";
}

TEST_F(WorleyFieldTest, TheSameSoundMakesTheSameField) {
  WorleyField other;
  for (int i = 0; i < 5; ++i) {
    // Both fields get the same spectrum, the same times and an onset on the fourth step, and must
    // end with equal warps.
    field_->step(spectrum_, 1.0 / 60, 1.3f, 0.25f, i == 3);
    other.step(spectrum_, 1.0 / 60, 1.3f, 0.25f, i == 3);
  }
  EXPECT_EQ(field_->warp(), other.warp());
}

}  // namespace
}  // namespace lum
