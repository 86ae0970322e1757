// What the dinosaur takes from a frame's hearing: the thirds of the bands (leftovers in the top third, still
// divided by a third), loudness over the finite samples only, the centroid of the bands' weight, and the
// snapshot's kick strength and upper-middle onset when there is a snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol7/DinosaurInput.h"

namespace lum {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::nanf("");

DinosaurInput inputOf(const std::vector<float>& bands, const std::vector<float>& samples = {},
                      const Heard* heard = nullptr) {
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.wave = samples;
  hearing.heard = heard;
  return DinosaurInput::fromHearing(hearing);
}

TEST(DinosaurInput, SplitsTheBandsIntoThirdsWithLeftoversInTheTopThird) {
  std::vector<float> bands192(192, 0.0f);
  for (std::size_t i = 0; i < 192; ++i) bands192[i] = i < 64 ? 0.3f : i < 128 ? 0.6f : 0.9f;
  struct Case {
    std::vector<float> bands;
    float low, mid, high;
  };
  const Case cases[] = {
      {bands192, 0.3f, 0.6f, 0.9f},
      // Ten bands: a third is three bands; bands 6 to 9 make the top third, divided by 3.
      {{1, 1, 1, 2, 2, 2, 1, 1, 1, 1}, 1, 2, 4.0f / 3},
      {{0.5f, 0.5f}, 0, 0, 0},
      {{}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bands.size() << " bands");
    const DinosaurInput input = inputOf(c.bands);
    EXPECT_NEAR(input.low, c.low, 1e-5);
    EXPECT_NEAR(input.mid, c.mid, 1e-5);
    EXPECT_NEAR(input.high, c.high, 1e-5);
  }
}

TEST(DinosaurInput, TakesLoudnessFromTheFiniteSamplesOnly) {
  struct Case {
    std::vector<float> samples;
    float peak, rms;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{0.1f, -0.5f, 0.1f, 0.1f}, 0.5f, std::sqrt(0.28f / 4)},
      {{0.1f, kInf, 0.1f, kNan, -kInf}, 0.1f, 0.1f},
      {{kNan, kInf}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.samples.size() << " samples");
    const DinosaurInput input = inputOf({}, c.samples);
    EXPECT_NEAR(input.peak, c.peak, 1e-6);
    EXPECT_NEAR(input.rms, c.rms, 1e-6);
  }
}

TEST(DinosaurInput, FindsWhereTheBandsWeightLies) {
  struct Case {
    std::vector<float> bands;
    float centroid;
  };
  const Case cases[] = {
      {{1, 0, 0, 0, 0}, 0},       {{0, 0, 0, 0, 1}, 1},         {{1, 0, 0, 0, 1}, 0.5f},
      {{-3, 0, 0, 0, 1}, 1},      {{kNan, 0, kInf, 0, 1}, 1},   {{0, 0, 0}, 0},
      {{1}, 0},                   {{0.0000001f, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bands.size() << " bands, last " << c.bands.back());
    EXPECT_NEAR(inputOf(c.bands).centroid, c.centroid, 1e-6);
  }
}

TEST(DinosaurInput, TakesTheKickStrengthAndTheUpperMiddleOnsetFromTheSnapshot) {
  Heard heard;
  heard.kickStrength = 0.7f;
  heard.mid = true;
  const DinosaurInput withSnapshot = inputOf({}, {}, &heard);
  EXPECT_FLOAT_EQ(withSnapshot.kickStrength, 0.7f);
  EXPECT_TRUE(withSnapshot.midHighOnset);
  const DinosaurInput without = inputOf({});
  EXPECT_EQ(without.kickStrength, 0.0f);
  EXPECT_FALSE(without.midHighOnset);
}

}  // namespace
}  // namespace lum
