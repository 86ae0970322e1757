// The Orchestra's hall bake schedule: the first sample drawn whole, later ones in bands of about a million
// pixels, Halton jitter and running-average weights, and a new picture size starting again from nothing.
#include <gtest/gtest.h>

#include <vector>

#include "places/vol4/OrchestraBake.h"

namespace lum {
namespace {

// The bands drawn until the bake of a width by height picture finishes.
std::vector<OrchestraBakeBand> bakeWhole(OrchestraBake& bake, std::uint32_t width, std::uint32_t height) {
  std::vector<OrchestraBakeBand> bands;
  OrchestraBakeBand band;
  while (bands.size() < 100000 && bake.nextBand(width, height, band)) {
    bands.push_back(band);
    bake.bandDrawn(band);
  }
  return bands;
}

TEST(OrchestraBake, LaterSamplesTakeAboutAMillionPixelsAFrame) {
  struct Case {
    std::uint32_t width;
    std::uint32_t rows;
  };
  const Case cases[] = {{1920, 520}, {1280, 781}, {320, 3125}, {500000, 2}, {500001, 1}, {4000000, 1}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(OrchestraBake::rowsAFrame(c.width), c.rows) << c.width;
}

TEST(OrchestraBake, FramesToFinishAPicture) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t frames;
  };
  // The first sample whole, then 31 samples of ceil(height / rows) bands each.
  const Case cases[] = {{1920, 1080, 94}, {1280, 720, 32}, {320, 180, 32}, {800, 600, 32}, {3840, 2160, 280}};
  for (const Case& c : cases) {
    OrchestraBake bake;
    const std::vector<OrchestraBakeBand> bands = bakeWhole(bake, c.width, c.height);
    EXPECT_EQ(bands.size(), c.frames) << c.width << "x" << c.height;
    EXPECT_TRUE(bake.finished());
    OrchestraBakeBand band;
    EXPECT_FALSE(bake.nextBand(c.width, c.height, band));
  }
}

TEST(OrchestraBake, EverySampleCoversEveryRowOnceWithItsOwnJitterAndWeight) {
  OrchestraBake bake;
  const std::vector<OrchestraBakeBand> bands = bakeWhole(bake, 1920, 1080);
  ASSERT_FALSE(bands.empty());
  EXPECT_TRUE(bands[0].clears);
  EXPECT_EQ(bands[0].rows, 1080u);
  EXPECT_EQ(bands[0].weight, 1.0f);
  EXPECT_EQ(bands[0].jitterX, 0.0f);
  std::vector<std::uint32_t> rowsOf(OrchestraBake::kSamples, 0);
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const OrchestraBakeBand& band = bands[i];
    EXPECT_EQ(band.firstRow, rowsOf[band.sample]) << i;
    rowsOf[band.sample] += band.rows;
    EXPECT_EQ(band.clears, band.sample == 0);
    EXPECT_FLOAT_EQ(band.weight, 1.0f / float(band.sample + 1));
    EXPECT_GE(band.jitterX, -0.5f);
    EXPECT_LT(band.jitterX, 0.5f);
  }
  for (const std::uint32_t rows : rowsOf) EXPECT_EQ(rows, 1080u);
  // Sample 1 sits at the Halton point (1/2, 1/3), sample 2 at (1/4, 2/3), centred.
  EXPECT_FLOAT_EQ(bands[1].jitterX, 0.0f);
  EXPECT_FLOAT_EQ(bands[1].jitterY, 1.0f / 3 - 0.5f);
  EXPECT_FLOAT_EQ(bands[4].jitterX, -0.25f);
  EXPECT_FLOAT_EQ(bands[4].jitterY, 2.0f / 3 - 0.5f);
}

TEST(OrchestraBake, ANewSizeStartsAgainWithAWholeFirstSample) {
  OrchestraBake bake;
  OrchestraBakeBand band;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(bake.nextBand(1920, 1080, band));
    bake.bandDrawn(band);
  }
  ASSERT_GT(bake.samplesDone, 1u);
  ASSERT_TRUE(bake.nextBand(1280, 720, band));
  EXPECT_EQ(band.sample, 0u);
  EXPECT_EQ(band.firstRow, 0u);
  EXPECT_EQ(band.rows, 720u);
  EXPECT_TRUE(band.clears);
  bake.bandDrawn(band);
  EXPECT_EQ(bake.samplesDone, 1u);
  EXPECT_FALSE(bake.nextBand(0, 720, band));
  // A band that was not drawn leaves the schedule where it was.
  ASSERT_TRUE(bake.nextBand(1280, 720, band));
  ASSERT_TRUE(bake.nextBand(1280, 720, band));
  EXPECT_EQ(band.sample, 1u);
}

}  // namespace
}  // namespace lum
