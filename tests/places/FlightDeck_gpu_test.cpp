// The Flight Deck on the software graphics at 320×240: dark until its bake has something to show, then the
// night deck whose needles move with the music, and the notice of a slow first minute when it is asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol5/FlightDeckEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 240;

class FlightDeckGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    EffectContext context;
    context.device = device_;
    ASSERT_TRUE(place_->create(context)) << "a missing text service only costs the notice";
  }

  void TearDown() override {
    place_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  // Frames at 60 a second, two beats a second, the twelfths of the bands at `levels` in turn; the last picture.
  testing::LinearPicture frames(int count, float level) {
    std::vector<float> bands(192, 0.0f);
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = level * float(1 + i % 7) / 7.0f;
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
        const std::initializer_list<const RenderTarget*> sampled = {
            place_->bake().shownPicture(), place_->bake().bestPicture(), place_->meetsPicture()};
        for (const RenderTarget* read : sampled) {
          if (read != nullptr) reads.push_back(read);
        }
      };
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, *place_, *screen_, {kWidth, kHeight}, options));
    }
    return readHalves(*screen_);
  }

  double beats_ = 0;
  std::shared_ptr<RenderTarget> screen_;
  std::unique_ptr<FlightDeckEffect> place_ = std::make_unique<FlightDeckEffect>();
};

TEST_F(FlightDeckGpuTest, DarkUntilTracedThenANightDeckWhoseNeedlesFollowTheMusic) {
  EXPECT_LT(testing::lumaSpread(frames(1, 0.0f)), 1e-3) << "nothing traced to show yet: the dark picture";
  const testing::LinearPicture silent = frames(24, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3) << "moonlit cloud, the panel and its luminous dials";
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(30, 0.5f);
  EXPECT_GT(place_->gauges().airspeed, 0.3f);
  // The lower half holds the panel: the needles have moved there.
  double moved = 0;
  for (std::size_t i = music.size() / 2; i < music.size(); ++i) moved += std::abs(music[i] - silent[i]);
  EXPECT_GT(moved / double(music.size() / 2), 0.004) << "needles swing up from their rests";
  EXPECT_GT(place_->flight().clock, 0.0) << "the flight clock runs with the beat";
}

}  // namespace
}  // namespace lum
