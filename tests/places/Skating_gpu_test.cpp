// The Skating Pond on the software graphics at 240×160 (a shape outside 16:9 and 16:10, so it traces at its own
// size): the picture being built from the first frame, then the dusk pond, whose skaters and learner move and cut
// the ice when the music kicks; the cuts stay in the ice's kept layer. A larger window starts the bake afresh
// behind the picture carried over, and the pond opened as the program opens it takes up a bake shipped for its
// window's shape. Loud music never burns the tree's string lights white, and at a window's size the tree's string
// climbs its cone on the slant, each turn a thin strand lit at its middle and apart from the next, its lights
// swelling only a little with the music.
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

// On the processor, too, the pond's show pass is drawn over the picture its bake is building from the first frame:
// the skaters, the lights and the ice it works out for every pixel are there from the first picture.
TEST_F(SkatingGpuTest, OnTheProcessorTheSkatersAreDrawnOverTheFirstPicture) {
  context_.tier.processor = true;
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture first = frames(*place, 1, false);
  ASSERT_EQ(place->bake().state(), 0) << "the first sweep is still under way";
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
  EXPECT_GT(worst, 0.1f) << "the skaters, lights and ice drawn over the picture being built";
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

// A bulb's place on the picture, in pixels across and down.
struct Spot {
  float x, y;
};

// The big fir at a window's size, where its string's turns stand a few pixels apart.
class SkatingTreeGpuTest : public SkatingGpuTest {
 protected:
  static constexpr PixelSize kWindow{640, 360};
  SkatingTreeGpuTest() : SkatingGpuTest(kWindow) {}

  // The whole front arcs of the tree's string as the window shows them, each turn's bulbs in the string's order.
  static std::vector<std::vector<Spot>> frontArcs() {
    const float aspect = float(kWindow.width) / float(kWindow.height);
    const SkatingLightsRecord lights = skatingLights(aspect);
    const float half = pond::halfHeight(aspect);
    std::vector<std::vector<Spot>> arcs(1);
    for (int i = 0; i < int(lights.treeCount); ++i) {
      const float* bulb = lights.bulbs[i];
      const float* before = lights.bulbs[std::max(i - 1, 0)];
      if (std::hypot(bulb[0] - before[0], bulb[1] - before[1], bulb[2] - before[2]) > 0.55f) arcs.emplace_back();
      const pond::ViewPoint view = pond::seen(bulb[0], bulb[1], bulb[2]);
      arcs.back().push_back({(view.u / (2 * half * aspect) + 0.5f) * float(kWindow.width),
                             (0.5f - view.v / (2 * half)) * float(kWindow.height)});
    }
    std::erase_if(arcs, [](const std::vector<Spot>& arc) { return arc.size() < 10; });
    return arcs;
  }

  // `count` frames, with music or in silence, and then the string lights' brightness alone at each pixel: the
  // picture's luminance less that of the traced picture the show pass drew the lights over, sampled as the pass
  // samples it.
  std::vector<float> stringLight(SkatingEffect& place, int count = 3, bool music = true) {
    const testing::LinearPicture picture = frames(place, count, music);
    const RenderTarget& traced = *place.bake().shownPicture();
    const int width = int(traced.description().width), height = int(traced.description().height);
    const testing::LinearPicture under = readHalves(traced);
    const auto luminance = [](const float* rgb) { return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2]; };
    const auto tracedAt = [&](int x, int y) {
      return luminance(&under[(std::size_t(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)) * 4]);
    };
    std::vector<float> light(std::size_t{kWindow.width} * kWindow.height);
    for (std::uint32_t y = 0; y < kWindow.height; ++y) {
      for (std::uint32_t x = 0; x < kWindow.width; ++x) {
        const float fx = (float(x) + 0.5f) * float(width) / float(kWindow.width) - 0.5f;
        const float fy = (float(y) + 0.5f) * float(height) / float(kWindow.height) - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float sx = fx - float(x0), sy = fy - float(y0);
        const float below = (tracedAt(x0, y0) * (1 - sx) + tracedAt(x0 + 1, y0) * sx) * (1 - sy) +
                            (tracedAt(x0, y0 + 1) * (1 - sx) + tracedAt(x0 + 1, y0 + 1) * sx) * sy;
        const std::size_t pixel = std::size_t{y} * kWindow.width + x;
        light[pixel] = luminance(&picture[pixel * 4]) - below;
      }
    }
    return light;
  }

  static float at(const std::vector<float>& light, int x, int y) { return light[std::size_t(y) * kWindow.width + x]; }

  // Where the light of a column lies within three pixels of the row `near`, weighted by its brightness.
  static float litRow(const std::vector<float>& light, int x, float near) {
    const int middle = int(std::lround(near));
    float weights = 0, rows = 0;
    for (int y = middle - 3; y <= middle + 3; ++y) {
      const float weight = std::pow(std::max(at(light, x, y), 0.0f), 2.0f);
      weights += weight;
      rows += weight * float(y);
    }
    return weights > 0 ? rows / weights : near;
  }

  // The brightest light on a bulb's pixel and those beside it.
  static float bulbLight(const std::vector<float>& light, Spot bulb) {
    float brightest = 0;
    for (int y = int(bulb.y) - 1; y <= int(bulb.y) + 1; ++y) {
      for (int x = int(bulb.x) - 1; x <= int(bulb.x) + 1; ++x) brightest = std::max(brightest, at(light, x, y));
    }
    return brightest;
  }
};

// The tree's string winds up the cone as a spiral, not in level rows: across each turn's front the lit line
// climbs from one end to the other as its bulbs do, a thin strand rather than a level band of blots. Each arc's
// lit row is found in the columns of its outer thirds, near the row its bulbs give there.
TEST_F(SkatingTreeGpuTest, EachTurnsStrandClimbsAcrossTheTreeOnTheSlant) {
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const std::vector<float> light = stringLight(*place);
  const std::vector<std::vector<Spot>> arcs = frontArcs();
  ASSERT_GE(arcs.size(), 6u) << "the tree shows most of its turns";
  for (const std::vector<Spot>& arc : arcs) {
    const float left = arc.front().x, right = arc.back().x;
    ASSERT_GT(right - left, 5.0f) << "the string runs across the tree to the right as it climbs";
    // Rows down of the bulbs and of the lit line, summed over the arc's left and right thirds.
    float bulbRows[2] = {0, 0}, litRows[2] = {0, 0};
    int counts[2] = {0, 0};
    for (const Spot& bulb : arc) {
      const float share = (bulb.x - left) / (right - left);
      if (share >= 1.0f / 3 && share <= 2.0f / 3) continue;
      const int side = share < 0.5f ? 0 : 1;
      bulbRows[side] += bulb.y;
      litRows[side] += litRow(light, int(bulb.x), bulb.y);
      ++counts[side];
    }
    ASSERT_GT(counts[0], 0);
    ASSERT_GT(counts[1], 0);
    const float bulbRise = bulbRows[0] / float(counts[0]) - bulbRows[1] / float(counts[1]);
    const float litRise = litRows[0] / float(counts[0]) - litRows[1] / float(counts[1]);
    EXPECT_GT(bulbRise, 0.5f) << "the arc's right third hangs higher than its left";
    EXPECT_GT(litRise, 0.6f * bulbRise) << "the lit strand climbs with its bulbs, at row " << arc.front().y;
  }
}

// Each turn is lit brightest at its middle, nearest the eye, and fades toward the tree's sides where the string
// turns away; and the turns stay apart even with loud music: between two turns, at the tree's middle, the light
// falls well below either turn's, and only the string's faint way round the back crosses the gap.
TEST_F(SkatingTreeGpuTest, EachTurnIsBrightestAtItsMiddleAndTheTurnsStayApart) {
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const std::vector<float> light = stringLight(*place);
  const std::vector<std::vector<Spot>> arcs = frontArcs();
  ASSERT_GE(arcs.size(), 6u);
  float middles = 0, ends = 0;
  int middleCount = 0, endCount = 0;
  for (const std::vector<Spot>& arc : arcs) {
    const std::size_t n = arc.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (3 * k >= n && 3 * k < 2 * n) {
        middles += bulbLight(light, arc[k]);
        ++middleCount;
      } else if (6 * k < n || 6 * k >= 5 * n) {
        ends += bulbLight(light, arc[k]);
        ++endCount;
      }
    }
  }
  ASSERT_GT(middleCount, 0);
  ASSERT_GT(endCount, 0);
  EXPECT_GT(middles / float(middleCount), 1.3f * ends / float(endCount)) << "middles against ends";

  for (std::size_t k = 0; k + 1 < arcs.size(); ++k) {
    const Spot lower = arcs[k][arcs[k].size() / 2];
    // The turn above at the same column: its bulb nearest across.
    const Spot upper = *std::min_element(arcs[k + 1].begin(), arcs[k + 1].end(), [&](const Spot& a, const Spot& b) {
      return std::abs(a.x - lower.x) < std::abs(b.x - lower.x);
    });
    const int x = int(lower.x);
    float lowerPeak = 0, upperPeak = 0, between = 1e9f;
    for (int y = int(upper.y) - 1; y <= int(lower.y) + 1; ++y) {
      if (std::abs(float(y) - lower.y) <= 1.5f) lowerPeak = std::max(lowerPeak, at(light, x, y));
      if (std::abs(float(y) - upper.y) <= 1.5f) upperPeak = std::max(upperPeak, at(light, x, y));
      if (float(y) > upper.y + 1.5f && float(y) < lower.y - 1.5f) between = std::min(between, at(light, x, y));
    }
    ASSERT_LT(between, 1e9f) << "the turns stand more than three pixels apart";
    EXPECT_LT(between, 0.3f * std::min(lowerPeak, upperPeak)) << "turns at " << lower.y << " and " << upper.y;
    // The string's way round the back crosses the gap near the tree's middle, faintly.
    float behind = 0;
    for (int y = int(std::ceil(upper.y + 2)); float(y) < lower.y - 2; ++y) {
      for (int across = x - 4; across <= x + 4; ++across) behind = std::max(behind, at(light, across, y));
    }
    EXPECT_GT(behind, 0.02f) << "the string round the back shows between the turns at " << lower.y;
    EXPECT_LT(behind, 0.5f * std::min(lowerPeak, upperPeak)) << "and only faintly, at " << lower.y;
  }
}

// The tree's lights glow steadily and follow the music only with a calm swell: as lit in silence as they can be
// with loud music, give or take a little, never dimmed to a glimmer in silence nor blazing when the music plays.
TEST_F(SkatingTreeGpuTest, TheTreesLightsSwellOnlyALittleWithLoudMusic) {
  std::unique_ptr<SkatingEffect> place = openPlace<SkatingEffect>();
  ASSERT_TRUE(place);
  const float aspect = float(kWindow.width) / float(kWindow.height);
  const SkatingLightsRecord lights = skatingLights(aspect);
  const auto treeLight = [&](const std::vector<float>& light) {
    double sum = 0;
    for (auto y = int(lights.treeBox[1] * kWindow.height); y < int(lights.treeBox[3] * kWindow.height); ++y) {
      for (auto x = int(lights.treeBox[0] * kWindow.width); x < int(lights.treeBox[2] * kWindow.width); ++x) {
        sum += std::max(at(light, x, y), 0.0f);
      }
    }
    return sum;
  };
  const double silent = treeLight(stringLight(*place, 6, false));
  const double loud = treeLight(stringLight(*place, 30, true));
  ASSERT_GT(silent, 0.0) << "lit in silence";
  EXPECT_LT(loud, 1.6 * silent) << "silent " << silent << ", loud " << loud;
}

}  // namespace
}  // namespace lum
