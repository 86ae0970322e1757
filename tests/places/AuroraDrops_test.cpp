// Rain's drops on the processor: what drives each part of the music, the cleaning of what the place hands in,
// the longest step, the wrap from the bottom back to the top, a kick's swell and fall, the stand-still of a
// paused frame and the drops' soft colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/common/BandCentroid.h"
#include "places/common/OklabColour.h"
#include "places/vol3/AuroraDrops.h"

namespace lum {
namespace {

// Non-finite values are used to check how the drops clean what they are handed.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each case names the part to read with partInput and the value that part should be driven with.
TEST(AuroraDrops, EachPartFollowsItsOwnMeasureOfTheCleanedInput) {
  struct Case {
    const char* name;
    AuroraInput input;
    std::size_t part;
    float driven;
  };
  AuroraInput kick;
  kick.kick = 1;
  AuroraInput weakOnset;
  // The comma operator sets both fields in one statement.
  weakOnset.onset = 1, weakOnset.onsetStrength = 0.2f;
  AuroraInput strongOnset;
  strongOnset.onset = 1, strongOnset.onsetStrength = 0.9f;
  AuroraInput strengthWithoutOnset;
  strengthWithoutOnset.onsetStrength = 0.2f;
  AuroraInput broken;
  // Every field of broken is non-finite, and one input serves several cases, each reading a
  // different part.
  broken.level = kNaN, broken.low = kInf, broken.middle = -kInf, broken.high = kNaN, broken.kickStrength = kInf;
  broken.hatStrength = kNaN, broken.onsetStrength = kNaN;
  AuroraInput huge;
  huge.hatStrength = 1e30f;
  const std::vector<Case> cases{
      {"a kick frame drives the kick flag's part with 1", kick, 0, 1.0f},
      {"an onset of strength 0.2 drives the onset part with 0.6", weakOnset, 3, 0.6f},
      {"a strong onset drives the onset part with its strength", strongOnset, 3, 0.9f},
      {"a strength without an onset event drives the onset part as it is", strengthWithoutOnset, 3, 0.2f},
      {"a level that is not a number is quiet", broken, 4, 0.0f},
      {"an endless low band is taken as the middle", broken, 5, 0.5f},
      {"a minus endless middle band is taken as the middle", broken, 6, 0.5f},
      {"a high band that is not a number is taken as the middle", broken, 7, 0.5f},
      {"an endless kick strength is quiet", broken, 1, 0.0f},
      {"a hat strength past all reason is held to 65536", huge, 2, 65536.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh AuroraDrops for each case keeps an earlier case's input from carrying over.
    AuroraDrops drops(7);
    drops.setInput(c.input);
    EXPECT_FLOAT_EQ(drops.partInput(c.part), c.driven);
  }
}

TEST(AuroraDrops, AStepIsCutToAFiftiethOfASecondAndNoneIsTakenWhilePaused) {
  // A 0.4 step and a kLongestStep step must leave equal clocks, because the longer step is cut. A
  // zero or negative step must leave the clock at 0.
  AuroraDrops cut(11), whole(11), paused(11);
  cut.step(0.4f);
  whole.step(AuroraDrops::kLongestStep);
  paused.step(0.0f);
  paused.step(-1.0f);
  EXPECT_DOUBLE_EQ(cut.clock(), whole.clock());
  EXPECT_DOUBLE_EQ(paused.clock(), 0.0);
  // A never-stepped set with the same seed gives the starting positions, since equal seeds are
  // expected to give equal drops.
  const AuroraDrops still(11);
  for (std::size_t i = 0; i < AuroraDrops::kDrops; ++i) {
    EXPECT_EQ(cut.drops()[i].position[1], whole.drops()[i].position[1]) << i;
    // Quiet, a drop falls 0.4 × 0.9 of its pace a second, for the cut step only.
    const float fallen = still.drops()[i].position[1] - 0.05f * 0.36f * still.drops()[i].pace;
    // The fall is wrapped because a drop near the bottom can pass -1.
    EXPECT_NEAR(cut.drops()[i].position[1], wrapCoordinate(fallen), 1e-5f) << i;
    EXPECT_EQ(paused.drops()[i].position[1], still.drops()[i].position[1]) << i;
  }
}

TEST(AuroraDrops, ADropLeavingTheBottomComesBackAtTheTop) {
  struct Case {
    float before;
    float after;
  };
  // The range is [-1, 1) with period 2: -1.001 comes back at 0.999, 1.0 becomes -1.0, and -2.5
  // becomes -0.5.
  const std::vector<Case> cases{{-1.0f, -1.0f}, {-1.001f, 0.999f}, {1.0f, -1.0f}, {0.25f, 0.25f},
                                {0.999f, 0.999f}, {-2.5f, -0.5f}};
  for (const Case& c : cases) EXPECT_NEAR(wrapCoordinate(c.before), c.after, 1e-5f) << c.before;
}

TEST(AuroraDrops, AKickSwellsItsDropsToFiveAndAHalfTimesTheirSizeAndTheSwellFallsAway) {
  AuroraDrops drops(5);
  std::vector<AuroraInstance> calm(AuroraDrops::kDrops), swollen(AuroraDrops::kDrops), after(AuroraDrops::kDrops);
  // calm is filled before any step, swollen right after the kick, and the final check compares the
  // two per drop.
  drops.fill(calm.data(), calm.size(), 1.0f);
  AuroraInput kick;
  kick.kick = 1;
  drops.setInput(kick);
  drops.step(1 / 60.0f);
  EXPECT_FLOAT_EQ(drops.partLevel(0), 1.0f);
  drops.fill(swollen.data(), swollen.size(), 1.0f);
  drops.setInput({});
  drops.step(1 / 60.0f);
  // After a quiet 1/60 s step the level decays by exp(-0.0758), about 0.927.
  EXPECT_NEAR(drops.partLevel(0), std::exp(-1 / 60.0f / 0.22f), 1e-5f);
  // fill writes no more than the room it is given and answers the count it wrote.
  EXPECT_EQ(drops.fill(after.data(), 3, 1.0f), 3u) << "no more than the room given";
  for (std::size_t i = 0; i < AuroraDrops::kDrops; ++i) {
    const float expected = drops.drops()[i].part == 0 ? 5.4f : 1.0f;
    EXPECT_NEAR(swollen[i].size / calm[i].size, expected, 1e-4f) << i;
  }
}

TEST(AuroraDrops, DrawnDropsAreStretchedByTheAspectAndBrightenWithTheCentroid) {
  AuroraDrops drops(9);
  struct Case {
    float centroid;
    float aspect;
    float brightness;
    float stretch;
  };
  // The expected brightnesses fit 0.35 + 0.45 × centroid clamped to [0, 1], with NaN taken as 0.5.
  // An aspect of 1.6 stretches x by 1.6, while aspects of 0 and -2 leave x unstretched.
  const std::vector<Case> cases{{kNaN, 1.6f, 0.575f, 1.6f}, {1.0f, 0.0f, 0.8f, 1.0f}, {-3.0f, -2.0f, 0.35f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.centroid);
    AuroraInput input;
    input.centroid = c.centroid;
    drops.setInput(input);
    AuroraInstance first;
    ASSERT_EQ(drops.fill(&first, 1, c.aspect), 1u);
    EXPECT_FLOAT_EQ(first.brightness, c.brightness);
    EXPECT_FLOAT_EQ(first.x, drops.drops()[0].position[0] * c.stretch);
  }
}

TEST(AuroraDrops, EveryDropHasItsOwnSoftColourOfOneLightness) {
  const AuroraDrops drops(3);
  std::size_t parts[AuroraDrops::kParts] = {};
  for (const AuroraDrop& drop : drops.drops()) {
    const LinearRgb colour{drop.color[0], drop.color[1], drop.color[2]};
    EXPECT_TRUE(inGamut(colour));
    const std::array<float, 3> lab = linearSrgbToOklab(colour);
    // Every drop has Oklab lightness 0.74 within 2e-3 and chroma above 0.03, so the colours differ
    // by hue only.
    EXPECT_NEAR(lab[0], 0.74f, 2e-3f);
    EXPECT_GT(std::hypot(lab[1], lab[2]), 0.03f) << "a colour, not a grey";
    EXPECT_GE(drop.position[0], -1.0f);
    EXPECT_LT(drop.position[0], 1.0f);
    ++parts[drop.part];
  }
  for (std::size_t count : parts) EXPECT_GT(count, 0u) << "every part has drops";
}

TEST(BandCentroid, WeighsTheBandsOrSaysMiddleWhenThereIsNothingToWeigh) {
  struct Case {
    const char* name;
    std::vector<float> bands;
    float centroid;
  };
  // The result is the weighted mean band index divided by (count - 1). For {-5, 0, 1}, the
  // negative band weighs nothing, so all the weight sits at index 2 and 2 / 2 = 1. Fewer than two
  // bands, or no weight, answers 0.5.
  const std::vector<Case> cases{
      {"no bands", {}, 0.5f},
      {"one band", {3.0f}, 0.5f},
      {"silence", {0, 0, 0}, 0.5f},
      {"all in the lowest", {2, 0, 0, 0, 0}, 0.0f},
      {"all in the highest", {0, 0, 0, 0, 2}, 1.0f},
      {"even", {1, 1, 1}, 0.5f},
      {"a negative level weighs nothing", {-5, 0, 1}, 1.0f},
      {"a level that is not a number weighs nothing", {kNaN, 1, 0}, 0.5f},
      {"an endless level", {kInf, 0, 0}, 0.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(bandCentroid(c.bands), c.centroid) << c.name;
}

}  // namespace
}  // namespace lum
