// The valley places on the software graphics at 160x90: each opens, bakes its land map and its whole view in the
// first frame and shows a picture that is not flat; music (loud bands, new sounds and kicks) changes the picture
// from the silent one of the same frame where the music shows and nowhere else; and only the balloons report
// their counters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/ValleyEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

class ValleyGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  ValleyGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  std::unique_ptr<ValleyEffect> open(const ValleySettings& settings) {
    auto place = std::make_unique<ValleyEffect>(settings);
    ::testing::internal::CaptureStderr();
    const bool made = place->create(context_);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made) << said;
    return made ? std::move(place) : nullptr;
  }

  // One frame of 1/30 s heard, with music (every band loud, a new sound and a kick) or in silence.
  testing::LinearPicture frame(ValleyEffect& place, bool music, double beats) {
    for (float& band : uniforms_.bands) band = music ? 0.6f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.bands = uniforms_.bands;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.dt = 1.0 / 30;
    hearing.beats = beats;
    hearing.onset = music;
    hearing.kick = music;
    place.hear(hearing);
    testing::PlaceFrameOptions options;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      // The live layer when there is one; drawn straight on the screen, the view and the land map.
      const RenderTarget* shown[] = {place.liveLayer(), place.view().sun.get(), place.view().rest.get(),
                                     place.landMap()};
      for (const RenderTarget* read : shown) {
        if (read) reads.push_back(read);
      }
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  // The place opened twice, one hearing music and one silence: the first frame bakes the land map and the whole
  // view and shows more than a flat picture; eight frames on, the two pictures differ where the music shows.
  // `moving` is where the music's change shows and `still` a stretch of the view it leaves alone.
  void bakesAtOnceAndChangesWithTheMusic(const ValleySettings& settings, const testing::ClipBox& moving,
                                         double least, const testing::ClipBox& still) {
    std::unique_ptr<ValleyEffect> silent = open(settings), playing = open(settings);
    ASSERT_TRUE(silent && playing);
    const testing::LinearPicture first = frame(*silent, false, 0);
    EXPECT_TRUE(silent->landMapBaked());
    EXPECT_TRUE(silent->view().complete()) << "the whole view in the first frame";
    EXPECT_GT(testing::lumaSpread(first), 0.05) << "sky, land and what moves over it, not a flat picture";
    frame(*playing, true, 0);
    testing::LinearPicture quiet, loud;
    for (int i = 1; i <= 8; ++i) {
      quiet = frame(*silent, false, 0.25 * i);
      loud = frame(*playing, true, 0.25 * i);
    }
    const double moved = testing::meanDifferenceAtClip(quiet, loud, kWidth, kHeight, moving);
    EXPECT_GT(moved, least) << "the music's change where it shows";
    EXPECT_LT(testing::meanDifferenceAtClip(quiet, loud, kWidth, kHeight, still), 1e-4) << "and not elsewhere";

    std::vector<StatLine> stats;
    playing->statistics(stats);
    EXPECT_EQ(stats.size(), settings.variant == 1 ? 4u : 0u) << "only the balloons report counters";
  }
};

TEST_F(ValleyGpuTest, TheSheepBakeAtOnceAndChangeWithTheMusic) {
  // A sheep on the near field, right of the middle, lifts its head at the new sounds (nothing changes there when
  // the sheep do not hear them); the sky is left alone.
  bakesAtOnceAndChangesWithTheMusic(kSheepSettings, {0.3f, -0.55f, 0.5f, -0.25f}, 3e-3, {-1.0f, 0.4f, 1.0f, 1.0f});
}

TEST_F(ValleyGpuTest, TheBalloonsBakeAtOnceAndChangeWithTheMusic) {
  // New sounds and kicks light the burners of the balloons over the middle of the valley (0.024 apart there; 0 when
  // no burner is lit); the near fields are left alone.
  bakesAtOnceAndChangesWithTheMusic(kBalloonsSettings, {-0.5f, -0.5f, 0.25f, 0.67f}, 0.01,
                                    {-1.0f, -1.0f, 1.0f, -0.7f});
}

TEST_F(ValleyGpuTest, DrawnStraightOnTheScreenWithoutALiveLayer) {
  ValleySettings straight = kSheepSettings;
  straight.liveMode = 1;
  std::unique_ptr<ValleyEffect> place = open(straight);
  ASSERT_TRUE(place);
  const testing::LinearPicture shown = frame(*place, true, 0);
  EXPECT_EQ(place->liveLayer(), nullptr);
  EXPECT_EQ(place->view().width, kWidth) << "the view at the screen's own size";
  EXPECT_GT(testing::lumaSpread(shown), 0.05);
}

TEST_F(ValleyGpuTest, WithoutADeviceThePlaceSaysSoAndMakesNothing) {
  ValleyEffect place(kBalloonsSettings);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ValleyEffect 1.0: needs a render device.\n");
}

}  // namespace
}  // namespace lum
