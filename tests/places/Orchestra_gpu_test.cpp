// The Orchestra on the software graphics at 160x90: the hall shows from the first frame, the players' meters
// light and the same frame differs from silence, a new picture size restarts the bake without a dark frame, and
// the bake's 32 samples settle into an average close to its first; the box the hall is seen from frames the view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/OrchestraEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

class OrchestraGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  OrchestraGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // One frame of 1/30 s heard, loud in every band or silent, encoded at `size` and shown on the screen.
  testing::LinearPicture frame(OrchestraEffect& place, bool music, PixelSize size = {kWidth, kHeight}) {
    for (float& band : uniforms_.bands) band = music ? 0.6f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.bands = uniforms_.bands;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.dt = 1.0 / 30;
    hearing.beats = (beats_ += 0.06);
    hearing.width = size.width;
    hearing.height = size.height;
    place.hear(hearing);
    testing::PlaceFrameOptions options;
    options.encoded = size;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      for (const RenderTarget* hall : place.hallPictures()) {
        if (hall) reads.push_back(hall);
      }
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  double beats_ = 0;
};

TEST_F(OrchestraGpuTest, TheHallShowsFromTheFirstFrameAndTheMetersLightWithTheMusic) {
  std::unique_ptr<OrchestraEffect> silent = openPlace<OrchestraEffect>();
  std::unique_ptr<OrchestraEffect> playing = openPlace<OrchestraEffect>();
  ASSERT_TRUE(silent && playing);
  const testing::LinearPicture first = frame(*silent, false);
  EXPECT_TRUE(silent->hasHall());
  EXPECT_GT(testing::lumaSpread(first), 0.3) << "the hall, not the dark picture";
  testing::LinearPicture quiet, loud;
  for (int i = 0; i < 5; ++i) {
    quiet = frame(*silent, false);
    beats_ -= 0.06;
    loud = frame(*playing, true);
  }
  EXPECT_GT(playing->stage().play, 0.3);
  EXPECT_GT(testing::meanDifference(quiet, loud), 0.01);
  // The lit lamps are green at the foot of every meter: the loud picture holds far greener pixels.
  const auto greenest = [](const testing::LinearPicture& picture) {
    double most = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4) most = std::max(most, double(picture[i + 1] - picture[i]));
    return most;
  };
  EXPECT_GT(greenest(loud), greenest(quiet) + 0.2);
}

// The view is from a box: its velvet ledge runs low across the foot of the picture and its curtain hangs at the
// left edge, both far redder than the stage's boards, front and walls they stand before (points from -1 to 1).
TEST_F(OrchestraGpuTest, TheBoxSeatsLedgeAndCurtainFrameTheView) {
  std::unique_ptr<OrchestraEffect> place = openPlace<OrchestraEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture picture = frame(*place, false);
  struct Seen {
    const char* what;
    float x, y;
  };
  const Seen velvet[] = {
      {"the ledge at the foot, in the middle", 0.0f, -0.95f},
      {"the ledge at the foot, right of the middle", 0.5f, -0.9f},
      {"the curtain at the left edge", -0.97f, 0.3f},
  };
  for (const Seen& seen : velvet) {
    const testing::LinearPixel p = testing::pixelAtClip(picture, kWidth, kHeight, seen.x, seen.y);
    EXPECT_GT(p.r, 0.01f) << seen.what;
    EXPECT_GT(p.r, 4.0f * p.g) << seen.what;
    EXPECT_GT(p.r, 2.5f * p.b) << seen.what;
  }
}

TEST_F(OrchestraGpuTest, ANewSizeRestartsTheBakeWithItsFirstSampleWhole) {
  std::unique_ptr<OrchestraEffect> place = openPlace<OrchestraEffect>();
  ASSERT_TRUE(place);
  for (int i = 0; i < 3; ++i) frame(*place, false);
  ASSERT_EQ(place->bake().samplesDone, 3u);
  frame(*place, false, {120, 68});
  EXPECT_TRUE(place->hasHall());
  EXPECT_EQ(place->bake().samplesDone, 1u);
  EXPECT_EQ(place->bake().bakedWidth, 120u);
}

TEST_F(OrchestraGpuTest, TheSamplesSettleIntoAnAverageNearTheFirst) {
  std::unique_ptr<OrchestraEffect> place = openPlace<OrchestraEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture first = frame(*place, false);
  testing::LinearPicture settled;
  while (!place->bake().finished()) settled = frame(*place, false);
  EXPECT_EQ(place->bake().samplesDone, 32u);
  for (const float value : settled) ASSERT_TRUE(std::isfinite(value));
  const double moved = testing::meanDifference(first, settled);
  // The lit stage's boards, seen through the later samples' jitter, settle by about 0.045; a bake that folded no
  // later sample in would leave them as the first drew them.
  const testing::ClipBox stage{-0.5f, -0.5f, 0.5f, 0};
  EXPECT_GT(testing::meanDifferenceAtClip(first, settled, kWidth, kHeight, stage), 0.01)
      << "later samples are folded in";
  EXPECT_LT(moved, 0.05) << "as an average, not a sum";
}

}  // namespace
}  // namespace lum
