// The Coach on the software graphics at 320×240 (a shape outside 16:9 and 16:10, so it traces at its own size):
// dark until its bake has something to show, then a dusk picture whose windows light with the music; and the
// picture of what each pixel meets drawn again only when the size or the shape changes.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol5/CoachEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 240;

class CoachGpuTest : public testing::DeviceTest {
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

  // Frames at 60 a second, two beats a second, every band at `level`, each drawn at `size`; the last picture.
  testing::LinearPicture frames(int count, float level, PixelSize size = {kWidth, kHeight}) {
    std::vector<float> bands(192, level);
    for (int n = 0; n < count; ++n) {
      beats_ += 2.0 / 60;
      Hearing hearing;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.beats = beats_;
      hearing.dt = 1.0 / 60;
      hearing.aspect = float(size.width) / float(size.height);
      hearing.width = size.width;
      hearing.height = size.height;
      place_->hear(hearing);
      testing::PlaceFrameOptions options;
      options.encoded = size;
      options.reads = [this](std::vector<const RenderTarget*>& reads) {
        const std::initializer_list<const RenderTarget*> sampled = {place_->bake().shownPicture(),
                                                                     place_->meetsPicture()};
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
  std::unique_ptr<CoachEffect> place_ = std::make_unique<CoachEffect>();
};

TEST_F(CoachGpuTest, DarkUntilTracedThenADuskWhoseWindowsLightWithTheMusic) {
  const testing::LinearPicture first = frames(1, 0.0f);
  EXPECT_LT(testing::lumaSpread(first), 1e-3) << "nothing traced to show yet: the dark picture";
  const testing::LinearPicture silent = frames(24, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3) << "sky, coach and road";
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(24, 0.6f);
  std::size_t warmer = 0, cooler = 0;
  for (std::size_t i = 0; i < music.size(); i += 4) {
    if (music[i] > silent[i] + 0.15f) ++warmer;
    if (silent[i] > music[i] + 0.15f) ++cooler;
  }
  EXPECT_GT(warmer, music.size() / 4 / 100) << "lit windows";
  EXPECT_LT(cooler, warmer / 4);
  EXPECT_GT(place_->motion().metresGone, 0.0) << "two beats a second move the coach";
}

TEST_F(CoachGpuTest, TheMeetsPictureIsDrawnAgainOnlyForANewSizeOrShape) {
  frames(3, 0.0f);
  EXPECT_EQ(place_->meetsDrawn(), 1u);
  frames(2, 0.0f, {160, 120});
  EXPECT_EQ(place_->meetsDrawn(), 2u) << "a new size";
  frames(2, 0.0f, {160, 90});
  EXPECT_EQ(place_->meetsDrawn(), 3u) << "a new size and shape";
  frames(2, 0.0f, {160, 90});
  EXPECT_EQ(place_->meetsDrawn(), 3u) << "unchanged";
}

}  // namespace
}  // namespace lum
