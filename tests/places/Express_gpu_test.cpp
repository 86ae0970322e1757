// The Express on the software graphics at 160x90: without a device it refuses with one line; without a stored
// picture it traces the night and the compartment, a picture that is not flat; with a
// stored picture as wide as the window it draws the compartment down once and shows the night past it, unless
// a bake-out path is set, when the compartment is traced; a window wider than the picture is traced while it lasts,
// and a narrower one is drawn down once at its own size. At 320x180 the traced compartment is looked at where its
// things stand: the bench, the table lamp, and the lamp and seats mirrored in the window's glass; and a kick's halt
// lamp comes in from the right.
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

// The Express drawn at `size`, a frame at a time at 30 a second.
class ExpressScreenTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  explicit ExpressScreenTest(PixelSize size) : PlaceScreenTest(size) {}

  testing::LinearPicture frame(TrainEffect& place, bool kick) {
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.kick = kick;
    place.hear(hearing);
    return drawAndRead(place, [&place] { return place.drawnDown(); });
  }
};

class ExpressGpuTest : public ExpressScreenTest {
 protected:
  ExpressGpuTest() : ExpressScreenTest({160, 90}) {}
};

TEST_F(ExpressGpuTest, WithoutADeviceItRefusesWithOneLine) {
  TrainEffect place;
  EffectContext none;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(none));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TrainEffect 1.0: needs a render device.\n");
}

TEST_F(ExpressGpuTest, WithoutAStoredPictureTheNightAndCompartmentAreTraced) {
  std::unique_ptr<TrainEffect> place = openPlace<TrainEffect>();
  ASSERT_TRUE(place);
  EXPECT_FALSE(place->hasStoredPicture());
  const testing::LinearPicture first = frame(*place, false);
  EXPECT_FALSE(place->drawnReady());
  EXPECT_GT(testing::lumaSpread(first), 0.02) << "wood, window and night, not a flat picture";
}

// Every user without the stored picture sees this compartment, so its things are checked where they stand (points
// from -1 to 1 across the picture, y up).
class ExpressTracedGpuTest : public ExpressScreenTest {
 protected:
  ExpressTracedGpuTest() : ExpressScreenTest({320, 180}) {}

  testing::LinearPixel at(const testing::LinearPicture& picture, float x, float y) const {
    return testing::pixelAtClip(picture, size_.width, size_.height, x, y);
  }
};

TEST_F(ExpressTracedGpuTest, TheCompartmentAndItsReflectionStandWhereTheTravellerLooks) {
  std::unique_ptr<TrainEffect> place = openPlace<TrainEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture picture = frame(*place, false);
  struct Seen {
    const char* what;
    float x, y;
    float leastRed;       // its red is at least this
    float redOverGreen;   // and at least this many times its green (plush is far redder than the wood)
    float redOverBlue;    // and this many times its blue
  };
  const Seen seen[] = {
      {"the bench's plush back at the picture's left edge", -0.97f, -0.3f, 0.05f, 6.0f, 4.0f},
      {"the bench's plush back at the picture's right edge", 0.97f, -0.3f, 0.05f, 6.0f, 4.0f},
      {"the table lamp's lit shade", 0.33f, -0.2f, 0.6f, 1.2f, 2.0f},
      {"the table lamp's image in the glass", 0.2f, -0.12f, 0.1f, 1.2f, 1.5f},
  };
  for (const Seen& s : seen) {
    const testing::LinearPixel p = at(picture, s.x, s.y);
    EXPECT_GT(p.r, s.leastRed) << s.what;
    EXPECT_GT(p.r, s.redOverGreen * p.g) << s.what;
    EXPECT_GT(p.r, s.redOverBlue * p.b) << s.what;
  }
  // The mirrored seat backs run down both sides of the glass: plush red over the bluish night, which alone is bluer
  // than it is red.
  for (const float side : {-1.0f, 1.0f}) {
    const testing::LinearPixel seat = at(picture, side * 0.5f, -0.2f);
    EXPECT_GT(seat.r, 0.04f) << "the mirrored seat on side " << side;
    EXPECT_GT(seat.r, 1.5f * seat.b) << "the mirrored seat on side " << side;
    EXPECT_GT(seat.r, 2.0f * seat.g) << "the mirrored seat on side " << side;
  }
}

// A kick's halt lamp comes in from the right: in silence the train stands, so only the lamp changes the land seen
// low in the window, warming its right side and leaving its left side as it was.
TEST_F(ExpressTracedGpuTest, AKickSweepsAHaltLampInFromTheRight) {
  std::unique_ptr<TrainEffect> place = openPlace<TrainEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture quiet = frame(*place, false);
  testing::LinearPicture kicked;
  for (int i = 0; i < 3; ++i) kicked = frame(*place, i == 0);
  const float rightGain = at(kicked, 0.55f, -0.1f).r - at(quiet, 0.55f, -0.1f).r;
  const float leftGain = at(kicked, -0.55f, -0.1f).r - at(quiet, -0.55f, -0.1f).r;
  EXPECT_GT(rightGain, 0.006f) << "the halt's light on the right of the window";
  EXPECT_GT(rightGain, leftGain + 0.004f) << "the lamp is still far off on the left";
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
