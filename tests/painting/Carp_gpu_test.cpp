// The Carp Streamer drawn on the software graphics: the tiles of what moves drawn over the kept print give the
// same picture as the whole print drawn in one pass, the music moves it, and its statistics follow the wind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "painting/CarpEffect.h"
#include "places/PlaceScreenTest.h"
#include "testing/CountingNew.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;

class CarpGpuTest : public PlaceScreenTest<DeviceTest> {
 protected:
  CarpGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  std::unique_ptr<CarpEffect> open(bool whole) {
    if (whole) setenv("LUM_CARP_WHOLE", "0", 1);
    context_.launch = 11;
    std::string said;
    std::unique_ptr<CarpEffect> place = openPlace<CarpEffect>(said);
    unsetenv("LUM_CARP_WHOLE");
    EXPECT_EQ(said.find(CarpEffect::kTag), std::string::npos) << said;
    return place;
  }

  // Hears `frames` frames at 60 a second, loud (a tone, a new sound every twentieth frame) or silent, each
  // frame's buffers given back as a finished frame gives them.
  void hear(CarpEffect& place, int frames, bool loud) {
    for (int n = 0; n < frames; ++n) {
      Hearing hearing = screenHearing();
      hearing.wave = loud ? tone_ : silence_;
      hearing.onset = loud && n % 20 == 0;
      hearing.beats = loud ? n / 30.0 : 0.0;
      hearing.dt = 1.0 / 60;
      place.hear(hearing);
      if (n + 1 < frames) {
        for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
      }
    }
  }

  // `encoded` is the size the place's passes are handed; empty: the screen's.
  LinearPicture draw(CarpEffect& place, PixelSize encoded = {}) {
    PlaceFrameOptions options;
    options.encoded = encoded;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      for (const auto& stage : place.keptStages()) {
        if (stage) reads.push_back(stage.get());
      }
    };
    EXPECT_TRUE(drawPlaceFrame(device(), place, *screen_, size_, options));
    for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  const std::vector<float> silence_ = std::vector<float>(800, 0.0f);
  const std::vector<float> tone_ = [] {
    std::vector<float> wave(800);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 0.3f * std::sin(0.05f * float(i));
    return wave;
  }();
};

TEST_F(CarpGpuTest, TheTilesOverTheKeptPrintMatchTheWholePrint) {
  std::unique_ptr<CarpEffect> tiled = open(false), whole = open(true);
  ASSERT_TRUE(tiled && whole);
  EXPECT_FALSE(tiled->drawsWhole());
  EXPECT_TRUE(whole->drawsWhole()) << "set to 0 still counts as set";
  EXPECT_EQ(statistic(*tiled, "moving share"), 1.0) << "before the first frame";

  hear(*tiled, 40, true);
  hear(*whole, 40, true);
  EXPECT_EQ(tiled->frameWatchers().size(), 2u);
  EXPECT_EQ(whole->frameWatchers().size(), 1u);
  const LinearPicture first = draw(*tiled);
  const LinearPicture one = draw(*whole);
  EXPECT_LT(meanDifference(first, one), 2e-3) << "the first frame draws the kept print and its moving tiles";
  EXPECT_GT(lumaSpread(one), 0.5) << "a print, not a flat colour";
  const double share = statistic(*tiled, "moving share");
  EXPECT_GT(share, 0.0);
  EXPECT_LT(share, 1.0);
  EXPECT_EQ(statistic(*whole, "moving share"), 1.0);

  // The next frame copies the kept print where nothing moves.
  hear(*tiled, 1, true);
  hear(*whole, 1, true);
  EXPECT_LT(meanDifference(draw(*tiled), draw(*whole)), 2e-3);
  EXPECT_GT(statistic(*tiled, "gusts sent"), 0.0);
  EXPECT_GT(statistic(*tiled, "walkers sent"), 0.0);

  // No room for the kept print: one line, the whole print drawn instead, and the next frame keeps it again.
  hear(*tiled, 1, true);
  hear(*whole, 1, true);
  ::testing::internal::CaptureStderr();
  const LinearPicture refused = draw(*tiled, {40000, 40000});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no room for the Carp Streamer's kept print (stage 1 of 3), 40000x40000"), std::string::npos)
      << said;
  EXPECT_LT(meanDifference(refused, draw(*whole)), 2e-3);
  hear(*tiled, 1, true);
  hear(*whole, 1, true);
  EXPECT_LT(meanDifference(draw(*tiled), draw(*whole)), 2e-3);
}

TEST_F(CarpGpuTest, TheMusicsWindMovesThePrintAndSilenceStillsIt) {
  std::unique_ptr<CarpEffect> loud = open(false), quiet = open(false);
  ASSERT_TRUE(loud && quiet);
  hear(*loud, 90, true);
  hear(*quiet, 90, false);
  const LinearPicture music = draw(*loud), silence = draw(*quiet);
  EXPECT_GT(meanDifference(music, silence), 1e-3) << "the streamers fill and stream out in the music's wind";
  EXPECT_GT(statistic(*loud, "wind"), statistic(*quiet, "wind"));
  EXPECT_NEAR(statistic(*quiet, "wind"), 0.22, 1e-6);
  EXPECT_EQ(statistic(*quiet, "gusts sent"), 0.0);

  // A steady frame of music allocates nothing; a paused one holds the scene and sends the same block again.
  {
    CountingNew counting;
    hear(*loud, 1, true);
    EXPECT_EQ(counting.count(), 0u);
  }
  auto before = std::make_unique<CarpSceneBlock>(loud->scene().block);
  Hearing paused = screenHearing();
  paused.paused = true;
  paused.dt = 1.0 / 60;
  paused.onset = true;
  loud->hear(paused);
  EXPECT_EQ(std::memcmp(before.get(), &loud->scene().block, sizeof *before), 0);
  EXPECT_EQ(loud->frameWatchers().size(), 2u) << "both buffers still go to the frame";
}

}  // namespace
}  // namespace lum::testing
