// The Skating Pond on the software graphics at 240×160 (a shape outside 16:9 and 16:10, so it traces at its own
// size): dark until its bake has something to show, then the dusk pond, whose skaters and learner move and cut
// the ice when the music kicks; the cuts stay in the ice's kept layer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol8/SkatingEffect.h"
#include "render/ComputeFixture.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class SkatingGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  static constexpr PixelSize kScreen{240, 160};
  SkatingGpuTest() : PlaceScreenTest(kScreen) {}

  // `count` frames at 60 a second; with music the bands and the sound are loud and every 30th frame kicks.
  testing::LinearPicture frames(SkatingEffect& place, int count, bool music) {
    const std::vector<float> bands(192, music ? 0.5f : 0.0f);
    std::vector<float> wave(256);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = music ? 0.3f * std::sin(0.2f * float(i)) : 0.0f;
    for (int n = 0; n < count; ++n, ++frame_) {
      Hearing hearing = screenHearing();
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.wave = wave;
      hearing.dt = 1.0 / 60;
      hearing.rate = 2;
      hearing.kick = music && frame_ % 30 == 0;
      place.hear(hearing);
      testing::PlaceFrameOptions options;
      options.reads = [&place](std::vector<const RenderTarget*>& reads) {
        for (const RenderTarget* read : {static_cast<const RenderTarget*>(place.bake().shownPicture()), place.iceLayer()}) {
          if (read != nullptr) reads.push_back(read);
        }
      };
      EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, kScreen, options));
      for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
    }
    return readHalves(*screen_);
  }

  int frame_ = 0;
};

TEST_F(SkatingGpuTest, DuskPondWhoseSkatersCutTheIceWhenTheMusicKicks) {
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture dark = frames(*place, 1, false);
  EXPECT_LT(testing::lumaSpread(dark), 1e-3) << "nothing traced to show yet: the dark picture";
  const testing::LinearPicture silent = frames(*place, 12, false);
  EXPECT_GT(testing::lumaSpread(silent), 0.05) << "sky, village and ice";
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  EXPECT_EQ(statistic(*place, "learner's pushes"), 0);
  const testing::LinearPicture music = frames(*place, 50, true);
  EXPECT_GT(testing::meanDifference(silent, music), 1e-3) << "the figures moved and the ice holds their cuts";
  EXPECT_GT(statistic(*place, "cuts laid in the ice"), 0);
  EXPECT_GT(statistic(*place, "learner's pushes"), 0);
  EXPECT_GT(statistic(*place, "paths traced"), 0);
  EXPECT_GT(statistic(*place, "learner's pixels a frame"), 0);

  // What the pond would trace for the window's next size, having traced 240 by 160.
  struct Resize {
    PixelSize window, traced;
  } resizes[] = {{{120, 80}, {240, 160}},  // smaller, same shape: goes on at the larger size
                 {{239, 158}, {240, 160}},  // within 1 % of the shape
                 {{300, 200}, {300, 200}},  // larger
                 {{240, 120}, {240, 120}}};  // another shape
  for (const Resize& r : resizes) {
    EXPECT_EQ(place->tracedEncoder(FrameEncoder{nullptr, r.window, nullptr}).size, r.traced)
        << r.window.width << "x" << r.window.height;
  }
}

}  // namespace
}  // namespace lum
