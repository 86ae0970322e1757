// The Express on the software graphics at 160x90: without a device it refuses with one line; without a stored
// picture it traces the night and the compartment, a picture that is not flat and that kicks light up; with a
// stored picture as wide as the window it draws the compartment down once and shows the night past it, unless
// a bake-out path is set, when the compartment is traced; a window wider than the picture is traced while it lasts,
// and a narrower one is drawn down once at its own size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/TrainEffect.h"
#include "places/vol4/TrainStoredPicture.h"
#include "render/PixelFormat.h"
#include "render/TextureDescription.h"
#include "testing/AstcFixture.h"
#include "testing/FolderBundle.h"
#include "os/Log.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

class ExpressGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  ExpressGpuTest() : PlaceScreenTest({160, 90}) {}

  testing::LinearPicture frame(TrainEffect& place, bool kick) {
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.kick = kick;
    place.hear(hearing);
    return drawAndRead(place, [&place] { return place.drawnDown(); });
  }
};

TEST_F(ExpressGpuTest, WithoutADeviceItRefusesWithOneLine) {
  TrainEffect place;
  EffectContext none;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(none));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TrainEffect 1.0: needs a render device.\n");
}

TEST_F(ExpressGpuTest, WithoutAStoredPictureTheNightAndCompartmentAreTracedAndKicksLightThem) {
  std::unique_ptr<TrainEffect> dark = openPlace<TrainEffect>(), lit = openPlace<TrainEffect>();
  ASSERT_TRUE(dark && lit);
  EXPECT_FALSE(dark->hasStoredPicture());
  const testing::LinearPicture first = frame(*dark, false);
  EXPECT_FALSE(dark->drawnReady());
  EXPECT_GT(testing::lumaSpread(first), 0.02) << "wood, window and night, not a flat picture";
  testing::LinearPicture quiet, kicked;
  for (int i = 0; i < 4; ++i) {
    quiet = frame(*dark, false);
    kicked = frame(*lit, i == 0);
  }
  EXPECT_GT(testing::meanDifference(quiet, kicked), 1e-4) << "a halt's lamp sweeps past on the kick";
}

TEST_F(ExpressGpuTest, AStoredPictureAsWideAsTheWindowIsDrawnDownOnceAndShown) {
  testing::TempFolder resources, caches;
  testing::writeFile(resources.file(kTrainStoredName),
                     [] {
                       const auto file = testing::astcFile(16, 8, testing::hdrGradient(16, 8));
                       return std::string(file.begin(), file.end());
                     }());
  testing::FolderBundle bundle(resources.path(), caches.path());
  context_.bundle = &bundle;
  std::unique_ptr<TrainEffect> place = openPlace<TrainEffect>();
  ASSERT_TRUE(place);
  ASSERT_TRUE(place->hasStoredPicture());
  const testing::LinearPicture first = frame(*place, false);
  ASSERT_TRUE(place->drawnReady());
  const RenderTarget* drawn = place->drawnDown();
  frame(*place, false);
  EXPECT_EQ(place->drawnDown(), drawn) << "drawn once for the window's size";
  EXPECT_GT(testing::lumaSpread(first), 0.02);

  // A window wider than the picture is traced, said once; narrowing again draws the compartment down anew.
  const std::shared_ptr<RenderTarget> wide =
      device().createRenderTarget(describePicture(320, 90, PixelFormat::RGBA16Float));
  ASSERT_TRUE(wide);
  const bool wasVerbose = verbose();
  setVerbose(true);
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(testing::drawPlaceFrame(device(), *place, *wide, {320, 90}, [&place] { return place->drawnDown(); }));
    EXPECT_FALSE(place->drawnReady());
  }
  const std::string said = ::testing::internal::GetCapturedStdout();
  setVerbose(wasVerbose);
  EXPECT_EQ(said, "TrainEffect 1.0: a window 320x90 is wider than the stored picture: its compartment is traced.\n");
  frame(*place, false);
  EXPECT_TRUE(place->drawnReady()) << "back on the stored path once the window narrows";

  // A narrower window on the stored path draws the compartment down once at its own size.
  const std::shared_ptr<RenderTarget> narrow =
      device().createRenderTarget(describePicture(120, 90, PixelFormat::RGBA16Float));
  ASSERT_TRUE(narrow);
  const auto drawNarrow = [&] {
    EXPECT_TRUE(testing::drawPlaceFrame(device(), *place, *narrow, {120, 90}, [&place] { return place->drawnDown(); }));
    ASSERT_TRUE(place->drawnReady());
    EXPECT_EQ(place->drawnDown()->description().width, 120u);
    EXPECT_EQ(place->drawnDown()->description().height, 90u);
  };
  drawNarrow();
  const RenderTarget* drawnNarrow = place->drawnDown();
  drawNarrow();
  EXPECT_EQ(place->drawnDown(), drawnNarrow) << "drawn once for the narrower size";

  setenv("LUM_TRAIN_BAKE_OUT", "/nowhere/compartment.exr", 1);
  std::unique_ptr<TrainEffect> baking = openPlace<TrainEffect>();
  unsetenv("LUM_TRAIN_BAKE_OUT");
  ASSERT_TRUE(baking);
  EXPECT_FALSE(baking->hasStoredPicture()) << "a bake-out path keeps the stored picture from being read";
  frame(*baking, false);
  EXPECT_FALSE(baking->drawnReady());
}

}  // namespace
}  // namespace lum
