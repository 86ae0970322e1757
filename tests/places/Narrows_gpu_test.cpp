// The Narrows drawn on the software graphics at 160×90 in a screen pass, read back and compared: a picture with
// something in it, the meters lit by music and dark in silence, and the bridge ahead growing as the ship comes
// and shading the sky as it passes under.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol5/NarrowsEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

using Picture = std::vector<float>;

// The spread of the picture's brightness: the largest minus the smallest red, green and blue summed.
class NarrowsGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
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

  // Frames at 60 a second at a beat count, with every band at `level`; answers the last picture.
  Picture frames(int count, double beats, float level) {
    std::vector<float> bands(192, level);
    for (int n = 0; n < count; ++n) {
      Hearing hearing;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.beats = beats;
      hearing.dt = 1.0 / 60;
      hearing.aspect = float(kWidth) / float(kHeight);
      hearing.width = kWidth;
      hearing.height = kHeight;
      place_->hear(hearing);
    }
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *place_, *screen_, {kWidth, kHeight}, [] { return nullptr; }));
    return readHalves(*screen_);
  }

  std::shared_ptr<RenderTarget> screen_;
  std::unique_ptr<NarrowsEffect> place_ = std::make_unique<NarrowsEffect>();
};

TEST_F(NarrowsGpuTest, MusicLightsTheCablesThatSilenceLeavesDark) {
  const Picture music = frames(10, 100, 0.5f);
  EXPECT_GT(testing::lumaSpread(music), 0.5) << "sky, hills, water, bridge and bow";
  for (std::size_t i = 0; i < music.size(); ++i) ASSERT_TRUE(std::isfinite(music[i])) << i;
  const Picture silent = frames(60, 100, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3);
  double lit = 0;
  for (std::size_t i = 0; i < music.size(); i += 4) lit += std::max(0.0f, music[i] - silent[i]);
  EXPECT_GT(lit, 1.0) << "the lit meters add light where the silent picture has none";
  EXPECT_GT(testing::meanDifference(music, silent), 0.002);
}

TEST_F(NarrowsGpuTest, TheBridgeAheadGrowsAsTheShipComesAndDimsTheSkyUnderIt) {
  const Picture far = frames(1, 16, 0.3f);
  const Picture near = frames(1, 118, 0.3f);
  const Picture under = frames(1, 128, 0.3f);
  EXPECT_GT(testing::meanDifference(far, near), 0.003);
  // The top rows: open dusk sky far away, dimmer in the bridge's shade right under it.
  const auto topMean = [](const Picture& picture) {
    double sum = 0;
    for (std::size_t i = 0; i < std::size_t(kWidth) * 8 * 4; i += 4) {
      sum += picture[i] + picture[i + 1] + picture[i + 2];
    }
    return sum / (kWidth * 8);
  };
  EXPECT_GT(testing::meanDifference(near, under), 0.003);
  EXPECT_LT(topMean(under), 0.8 * topMean(far));
}

}  // namespace
}  // namespace lum
