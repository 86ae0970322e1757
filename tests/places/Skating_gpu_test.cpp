// The Skating Pond on the software graphics at 240×160 (a shape outside 16:9 and 16:10, so it traces at its own
// size): the picture being built from the first frame, then the dusk pond, whose skaters and learner move and cut
// the ice when the music kicks; the cuts stay in the ice's kept layer. A larger window starts the bake afresh
// behind the picture carried over, and the pond opened as the program opens it takes up a bake shipped for its
// window's shape. Loud music never burns the tree's string lights white, and at a window's size the tree's string
// climbs its cone on the slant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol8/SkatingEffect.h"
#include "places/vol8/PondView.h"
#include "places/vol8/SkatingLights.h"
#include "rays/KeptFile.h"
#include "rays/RaysKeeper.h"
#include "render/ComputeFixture.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "win/BakesLookup.h"

namespace lum {
namespace {

class SkatingGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  static constexpr PixelSize kScreen{240, 160};
  explicit SkatingGpuTest(PixelSize screen = kScreen) : PlaceScreenTest(screen), screenSize_(screen) {}

  // `count` frames at 60 a second of a window of `window` (the screen's when empty), drawn onto the screen; with
  // music the bands and the sound are loud and every 30th frame kicks.
  testing::LinearPicture frames(SkatingEffect& place, int count, bool music, PixelSize window = {}) {
    const std::vector<float> bands(192, music ? 0.5f : 0.0f);
    std::vector<float> wave(256);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = music ? 0.3f * std::sin(0.2f * float(i)) : 0.0f;
    for (int n = 0; n < count; ++n, ++frame_) {
      Hearing hearing = screenHearing();
      if (!window.empty()) {
        hearing.width = window.width;
        hearing.height = window.height;
        hearing.aspect = float(window.width) / float(window.height);
      }
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.wave = wave;
      hearing.dt = 1.0 / 60;
      hearing.rate = 2;
      hearing.kick = music && frame_ % 30 == 0;
      place.hear(hearing);
      testing::PlaceFrameOptions options;
      options.encoded = window;
      options.reads = [&place](std::vector<const RenderTarget*>& reads) {
        for (const RenderTarget* read : {static_cast<const RenderTarget*>(place.bake().shownPicture()), place.iceLayer()}) {
          if (read != nullptr) reads.push_back(read);
        }
      };
      EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, screenSize_, options));
      for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
    }
    return readHalves(*screen_);
  }

  const PixelSize screenSize_;
  int frame_ = 0;
};

TEST_F(SkatingGpuTest, DuskPondWhoseSkatersCutTheIceWhenTheMusicKicks) {
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture first = frames(*place, 1, false);
  EXPECT_GT(testing::lumaSpread(first), 0.05) << "the picture being built, coarse: never a dark window";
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
  EXPECT_EQ(statistic(*place, "pixels a frame"), 2 * 120 * 80)
      << "no graphics times heard: the whole budget, held to two slices of the 120 by 80 film";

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

  // A larger window remakes the film with the picture carried over, which stays on screen while the bake's
  // progression starts afresh at the new size.
  frames(*place, 1, true, {300, 200});
  ASSERT_EQ(place->bake().carries, 1u);
  ASSERT_GT(place->bake().progress.passes, 1u);
  frames(*place, 1, true, {300, 200});
  EXPECT_TRUE(place->bake().setAside) << "the carried picture is shown";
  EXPECT_LE(place->bake().progress.passes, 1u) << "the new size's progression starts afresh";
}

// A bake shipped beside the program, as the program's lookup finds it.
std::string shippedFolder;
int lookups = 0;
PlaceBakesLookup shippedBakes(std::string_view, std::string_view) {
  ++lookups;
  return {shippedFolder};
}

// Writes a picture of `rays` rays a pixel into the shipped folder, as a bake of the pond's film of `film` traced
// at `aspect` would be kept.
void shipPicture(const SkatingEffect& place, RaysSize film, float aspect, std::uint64_t rays) {
  RaysPlaceKeeper asking = place.keeper();
  asking.aspects.assign(1, aspect);
  const RaysKeptKey key = asking.keyFor(0, film.width, film.height);
  const std::vector<float> rgba(std::size_t{film.width} * film.height * 4, 0.25f);
  const std::vector<std::uint8_t> records = keptRecords(rgba.data(), std::size_t{film.width} * film.height);
  const RaysProgress progress{rays, rays, 130.0, 0, 1, rays};
  RaysKeeper shipped;
  shipped.open(nullptr, nullptr, shippedFolder, "shipped", false);
  ASSERT_TRUE(writeKeptFile(shipped.pathFor(key, film), keptHeaderOf(key, progress, records), records));
}

// The program opens its places with the reserved handles empty; the pond must still take up the bake shipped
// for its window's shape. A window turned near 16:9 traces at the common shape's large size, 3840 by 2160, and at
// that size's exact aspect, which the shipped picture's key carries; the picture taken up into the new film is
// built on, not started afresh like a picture carried over from the old size.
TEST_F(SkatingGpuTest, OpenedAsTheProgramOpensItThePondTakesUpTheBakeShippedForItsShape) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_RAYS_KEY_SHADERS", "77");
  environment.set("LUM_RAYS_KEEP", std::nullopt);
  const testing::TempFolder folder;
  shippedFolder = folder.path();
  const struct Lookup {
    Lookup() { placeBakesHook = shippedBakes; }
    ~Lookup() { placeBakesHook = nullptr; }
  } lookup;
  ASSERT_EQ(context_.reserved[0], nullptr);
  ASSERT_EQ(context_.reserved[1], nullptr);
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const RaysSize film{1920, 1080, 2};
  shipPicture(*place, film, 16.0f / 9, 40);
  ::testing::internal::CaptureStdout();
  frames(*place, 1, false);
  EXPECT_GT(place->bake().progress.raysPerPixel, 0u) << "traced at the screen's own shape first";
  frames(*place, 2, false, {427, 240});
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("a shipped bake opened in \"" + folder.path() + "\"; keeps=1."), std::string::npos) << said;
  EXPECT_EQ(lookups, 1) << "a bake found is not asked for again";
  EXPECT_EQ(statistic(*place, "pictures taken up from an earlier run"), 1);
  EXPECT_EQ(place->bake().width, film.width);
  EXPECT_EQ(place->bake().height, film.height);
  EXPECT_EQ(place->bake().aspect, 16.0f / 9);
  EXPECT_EQ(place->bake().progress.raysPerPixel, 40u) << "built on, not started afresh";
}

// On the processor the picture the pond's bake is building is drawn plainly, each screen pixel the developed
// picture's nearest as it stands, without the skaters, lights and ice the show pass works out for every pixel.
TEST_F(SkatingGpuTest, OnTheProcessorThePictureBeingBuiltIsDrawnPlainly) {
  context_.tier.processor = true;
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture first = frames(*place, 1, false);
  ASSERT_EQ(place->bake().state(), 0) << "the first sweep is still under way";
  EXPECT_TRUE(place->drawsBuildingPlainly());
  const RenderTarget& developed = *place->bake().developed;
  const std::uint32_t width = developed.description().width, height = developed.description().height;
  const testing::LinearPicture film = readHalves(developed);
  ASSERT_EQ(film.size(), std::size_t{width} * height * 4);
  float worst = 0, brightest = 0;
  for (std::uint32_t y = 0; y < kScreen.height; ++y) {
    for (std::uint32_t x = 0; x < kScreen.width; ++x) {
      const std::size_t from = (std::size_t{y * height / kScreen.height} * width + x * width / kScreen.width) * 4;
      const std::size_t at = (std::size_t{y} * kScreen.width + x) * 4;
      for (int c = 0; c < 3; ++c) {
        worst = std::max(worst, std::abs(first[at + c] - film[from + c]));
        brightest = std::max(brightest, first[at + c]);
      }
    }
  }
  EXPECT_LT(worst, 0.01f) << "the screen is the developed picture as it stands";
  EXPECT_GT(brightest, 0.05f) << "a picture, not a dark screen";
}

// Loud music brightens the string lights of the big fir toward each bulb's own colour and no further: the tree
// keeps its coloured bulbs rather than burning to a white shape with fringes of colour.
TEST_F(SkatingGpuTest, WithLoudMusicTheTreesBulbsKeepTheirColours) {
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  frames(*place, 12, false);
  const testing::LinearPicture music = frames(*place, 120, true);
  const SkatingLightsRecord lights = skatingLights(float(kScreen.width) / float(kScreen.height));
  int inBox = 0, burnt = 0, coloured = 0;
  for (std::uint32_t y = std::uint32_t(lights.treeBox[1] * kScreen.height);
       y < std::uint32_t(std::ceil(lights.treeBox[3] * kScreen.height)); ++y) {
    for (std::uint32_t x = std::uint32_t(lights.treeBox[0] * kScreen.width);
         x < std::uint32_t(std::ceil(lights.treeBox[2] * kScreen.width)); ++x) {
      const std::size_t at = (std::size_t{y} * kScreen.width + x) * 4;
      const float least = std::min({music[at], music[at + 1], music[at + 2]});
      const float most = std::max({music[at], music[at + 1], music[at + 2]});
      ++inBox;
      burnt += least > 0.92f ? 1 : 0;
      coloured += most - least > 0.2f ? 1 : 0;
    }
  }
  ASSERT_GT(inBox, 50) << "the tree's lights cover a patch of the picture";
  EXPECT_LT(burnt, inBox / 8) << "no white blot";
  EXPECT_GT(coloured, inBox / 20) << "the bulbs show their colours";
}

// The big fir at a window's size, where its string's turns stand a few pixels apart.
class SkatingTreeGpuTest : public SkatingGpuTest {
 protected:
  static constexpr PixelSize kWindow{640, 360};
  SkatingTreeGpuTest() : SkatingGpuTest(kWindow) {}
};

// The tree's string winds up the cone as a spiral, not in level rows: along each turn's front arc the brightest
// stretch sits a step further along than on the turn below, so the lit stretches climb the cone on the slant.
// An arc's brightest stretch is the three neighbouring bulbs brightest together, its place from 0 at the arc's
// first bulb to 1 at its last.
TEST_F(SkatingTreeGpuTest, TheTreesLitStretchesClimbTheConeOnTheSlant) {
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture picture = frames(*place, 3, true);
  const float aspect = float(kWindow.width) / float(kWindow.height);
  const SkatingLightsRecord lights = skatingLights(aspect);
  const float half = pond::halfHeight(aspect);
  const auto luminanceAt = [&](const float* bulb) {
    const pond::ViewPoint view = pond::seen(bulb[0], bulb[1], bulb[2]);
    const auto x = std::uint32_t((view.u / (2 * half * aspect) + 0.5f) * float(kWindow.width));
    const auto y = std::uint32_t((0.5f - view.v / (2 * half)) * float(kWindow.height));
    const std::size_t at = (std::size_t{y} * kWindow.width + x) * 4;
    return 0.2126f * picture[at] + 0.7152f * picture[at + 1] + 0.0722f * picture[at + 2];
  };
  const auto brightestStretch = [](const std::vector<float>& arc) {
    std::size_t best = 1;
    for (std::size_t k = 1; k + 1 < arc.size(); ++k) {
      if (arc[k - 1] + arc[k] + arc[k + 1] > arc[best - 1] + arc[best] + arc[best + 1]) best = k;
    }
    return float(best) / float(arc.size() - 1);
  };
  // The front arcs: runs of bulbs whose neighbours hang close on the string.
  std::vector<float> places, arc;
  const int count = int(lights.treeCount);
  for (int i = 0; i <= count; ++i) {
    const float* bulb = lights.bulbs[std::min(i, count - 1)];
    const float* before = lights.bulbs[std::max(i - 1, 0)];
    if (i == count || std::hypot(bulb[0] - before[0], bulb[1] - before[1], bulb[2] - before[2]) > 0.55f) {
      if (arc.size() >= 10) places.push_back(brightestStretch(arc));
      arc.clear();
    }
    if (i < count) arc.push_back(luminanceAt(bulb));
  }
  ASSERT_GE(places.size(), 6u) << "the tree shows most of its turns";
  int forward = 0;
  for (std::size_t k = 1; k < places.size(); ++k) {
    const float step = places[k] - places[k - 1];
    // A stretch that passes an arc's end comes back in at its start.
    forward += (step > 0.05f && step < 0.5f) || step < -0.5f ? 1 : 0;
  }
  EXPECT_GE(forward, int(places.size()) - 2) << "each turn's lit stretch sits further along than the last: "
                                             << ::testing::PrintToString(places);
}

}  // namespace
}  // namespace lum
