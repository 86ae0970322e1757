// The Filling Station on the software graphics at 320×240: dark until its bake has something to show, then the
// blue hour whose sign and pumps light with the music; and its start in a whole slot of the station clock.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol5/StationEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 240;

class StationGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    EffectContext context;
    context.device = device_;
    ASSERT_TRUE(place_->create(context));
  }

  void TearDown() override {
    place_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  testing::LinearPicture frames(int count, float level) {
    std::vector<float> bands(192, level);
    for (int n = 0; n < count; ++n) {
      beats_ += 2.0 / 60;
      Hearing hearing;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.beats = beats_;
      hearing.dt = 1.0 / 60;
      hearing.aspect = float(kWidth) / float(kHeight);
      place_->hear(hearing);
      testing::PlaceFrameOptions options;
      options.reads = [this](std::vector<const RenderTarget*>& reads) {
        for (const RenderTarget* read :
             std::initializer_list<const RenderTarget*>{place_->bake().shownPicture(), place_->bake().bestPicture()}) {
          if (read != nullptr) reads.push_back(read);
        }
      };
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, *place_, *screen_, {kWidth, kHeight}, options));
    }
    return readHalves(*screen_);
  }

  double beats_ = 0;
  std::shared_ptr<RenderTarget> screen_;
  std::unique_ptr<StationEffect> place_ = std::make_unique<StationEffect>();
};

TEST_F(StationGpuTest, DarkUntilTracedThenABlueHourWhoseSignLightsWithTheMusic) {
  EXPECT_LT(testing::lumaSpread(frames(1, 0.0f)), 1e-3) << "nothing traced to show yet: the dark picture";
  const testing::LinearPicture silent = frames(24, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3);
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(30, 0.5f);
  std::size_t redder = 0;
  for (std::size_t i = 0; i < music.size(); i += 4) {
    if (music[i] > silent[i] + 0.1f && music[i] > music[i + 1] * 1.5f) ++redder;
  }
  EXPECT_GT(redder, music.size() / 4 / 200) << "the neon letters brighten";
  EXPECT_GT(place_->gauges().leftGlass, 0.3f);
  EXPECT_GT(place_->stationClock(), 0.0) << "the station clock runs with the beat";
}

TEST(StationStart, TheClockStartsInAWholeSlot) {
  for (std::uint32_t seed : {0u, 1u, 777u, 0xFFFFFFFFu}) {
    const double start = StationEffect::clockStartFor(seed);
    EXPECT_EQ(std::fmod(start, 16.0), 0.0) << seed;
    EXPECT_GE(start, 0.0);
    EXPECT_LE(start, 4080.0);
  }
}

}  // namespace
}  // namespace lum
