// The hearth on the software graphics, pinned to its lower tier with a tiny gas box so the warm-up costs little:
// the fire is shown after its warm-up, its flames stand out from the dark room, music changes the picture, a
// paused place runs no steps, and the statistics count what was made and heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol8/WoodFireEffect.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;
// The lower tier's box spanned by a few cells: the same room, a fraction of the work.
constexpr std::array<WoodFireTierShape, 2> kTinyTiers{
    {{{12, 9, 8}, 0.7f / 12, 1024, 1'166'400}, kWoodFireTiers[1]}};

class WoodFireGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  WoodFireGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  std::unique_ptr<WoodFireEffect> open() {
    auto place = std::make_unique<WoodFireEffect>(kTinyTiers);
    ::testing::internal::CaptureStderr();
    const bool made = place->create(context_);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made) << said;
    EXPECT_EQ(said.find("cannot"), std::string::npos) << said;
    return made ? std::move(place) : nullptr;
  }

  testing::LinearPicture frame(WoodFireEffect& place, bool music, bool paused = false) {
    ++frames_;
    std::fill(std::begin(uniforms_.bands), std::end(uniforms_.bands), music ? 0.4f + 0.2f * float(frames_ % 3) : 0.0f);
    heard_.kickStrength = 0.9f;
    heard_.mid = music && frames_ % 4 == 1;
    heard_.midStrength = 0.8f;
    Hearing hearing = screenHearing();
    hearing.bands = uniforms_.bands;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.kick = music && frames_ % 3 == 0;
    hearing.dt = 0.2;
    hearing.paused = paused;
    place.hear(hearing);
    // The live screen pass reads what the place kept for it; this one is told.
    testing::PlaceFrameOptions options;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      for (const RenderTarget* picture : place.composed()) reads.push_back(picture);
    };
    EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, size_, options));
    return readHalves(*screen_);
  }

  int frames_ = 0;
};

double luma(const testing::LinearPicture& picture, std::uint32_t x, std::uint32_t y) {
  const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
  return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
}

TEST_F(WoodFireGpuTest, TheFireWarmsThenBurnsBrighterThanTheRoomAndMusicChangesIt) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_WOODFIRE_TIER", "lower");
  std::unique_ptr<WoodFireEffect> withMusic = open(), inSilence = open();
  ASSERT_TRUE(withMusic && inSilence);
  testing::LinearPicture heard, quiet;
  for (int i = 0; i < 15; ++i) {
    heard = frame(*withMusic, true);
    quiet = frame(*inSilence, false);
  }
  EXPECT_TRUE(refusals().empty()) << said();
  ASSERT_TRUE(withMusic->judge().settled);
  EXPECT_EQ(withMusic->view().fade, 1.0f);
  ASSERT_EQ(heard.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_GT(testing::lumaSpread(quiet), 0.02) << "a fire in a dark room is far from uniform";
  EXPECT_GT(testing::meanDifference(heard, quiet), 0.002) << "music breathes on the fire";

  double brightest = 0;
  for (std::uint32_t y = kHeight / 4; y < kHeight * 3 / 4; ++y) {
    for (std::uint32_t x = kWidth / 3; x < kWidth * 2 / 3; ++x) brightest = std::max(brightest, luma(quiet, x, y));
  }
  const double corners = (luma(quiet, 2, 2) + luma(quiet, kWidth - 3, 2) + luma(quiet, 2, kHeight - 3) +
                          luma(quiet, kWidth - 3, kHeight - 3)) / 4;
  EXPECT_GT(brightest, 4 * corners + 0.05) << "the flames outshine the room's corners";

  const double stepsBefore = statistic(*withMusic, "steps");
  EXPECT_GE(stepsBefore, 600.0) << "the warm-up's ten frames of sixty";
  frame(*withMusic, true, true);
  EXPECT_EQ(statistic(*withMusic, "steps"), stepsBefore) << "a paused, settled place runs no steps";
  EXPECT_EQ(statistic(*withMusic, "tier finer"), 0.0);
  EXPECT_GT(statistic(*withMusic, "kicks"), 0.0);
  EXPECT_EQ(statistic(*inSilence, "kicks"), 0.0);
  EXPECT_GT(statistic(*withMusic, "pops"), 0.0);
  EXPECT_DOUBLE_EQ(statistic(*withMusic, "gas MB"), double(WoodFireGasBox::bytesFor(12, 9, 8)) / (1024.0 * 1024.0));
}

}  // namespace
}  // namespace lum
