// The festive paintings' live fragments drawn small on the software graphics through their shipped framings and
// read back where their things stand: the toy shop's toys are lit by its lamps, the village's skater stays the
// size of a figurine on her pond however she leans and its baubles hang on threads from the boughs, the window
// seat's cat has a cat's pointed ears and its birds are birds and not balls, the kitchen's rain runs down the glass
// in unbroken trails and shows the farm through its drops, its rocking chair is a whole shaded chair that rocks on
// its runners behind the table's pumpkins, each of its ten lights glows on the wall as the music lights it, and its
// copper pans are pans with rims and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "painting/Framing.h"
#include "painting/PaintingParameters.h"
#include "painting/ThingPlace.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "testing/ShippedFraming.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;

using Values = std::array<float, 72>;  // the live bytes: 64 values, the box, the count given and the divisor

struct Drawn {
  std::vector<float> texels;  // four halves a pixel, row by row; alpha 1 where the fragment drew

  bool at(int x, int y) const {
    if (x < 0 || y < 0 || x >= static_cast<int>(kWidth) || y >= static_cast<int>(kHeight)) return false;
    return texels[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 + 3] > 0.5f;
  }
  float luminance(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return 0.2126f * texels[i] + 0.7152f * texels[i + 1] + 0.0722f * texels[i + 2];
  }
  std::array<float, 3> rgb(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {texels[i], texels[i + 1], texels[i + 2]};
  }
};

// The frame's weights as the compose pass hands them to a live draw: an exposure of 1, the named groups' weight and
// the free lamps' group's weight.
struct ComposeRows {
  std::array<std::array<float, 4>, 10> rows{};
  ComposeRows(const Framing& framing, float lamps) {
    const float named = static_cast<float>(framing.groups.size());
    rows[0] = {1.0f, 1.0f, named, named + 1.0f};
    for (std::size_t g = 0; g < framing.groups.size(); ++g) rows[1 + g / 4][g % 4] = 1.0f;
    rows[1 + framing.groups.size() / 4][framing.groups.size() % 4] = lamps;
    rows[9] = {0.0f, 0.5f, 0.8f, framing.light[2]};
  }
};

class FestiveLivesTest : public DeviceTest {
 protected:
  // One fullscreen draw of a live fragment over nothing, with the painting's block and the values given;
  // `grey` fills the first lamp group's picture (its size is the picture's), `held` stands for what is the same
  // for every pixel.
  Drawn draw(const char* fragment, const Framing& framing, const Values& values, float lamps = 1.0f,
             const std::shared_ptr<RenderTarget>& held = nullptr, std::uint8_t grey = 0,
             const std::vector<int>& blackPixels = {}) {
    const ComposeRows compose(framing, lamps);
    const std::array<float, 52 * 4> none{};
    const std::shared_ptr<Texture> plate = device().createTexture(describePicture(1, 1, PixelFormat::R32Float), none.data(), 4);
    const std::shared_ptr<Texture> noHeld = device().createTexture(describePicture(52, 1, PixelFormat::RGBA32Float), none.data(), 52 * 16);
    const std::shared_ptr<RenderTarget> target = device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    const bool drawn = fullscreen(fragment, target, framing, values, grey, held, blackPixels, [&](PassScope& scope) {
      scope.setUniforms(compose.rows.data(), sizeof compose.rows);
      scope.setTexture(held ? held->readView() : noHeld->readView(), 48);
      scope.setTexture(plate->readView(), 50);
      scope.setTexture(plate->readView(), 51);
    });
    return drawn ? Drawn{readHalves(*target)} : Drawn{};
  }

  // What is the same for every pixel of the village's live draw, drawn by its own fragment from the values.
  std::shared_ptr<RenderTarget> villageHeld(const Framing& framing, const Values& values) {
    std::shared_ptr<RenderTarget> held = device().createRenderTarget(describePicture(52, 1, PixelFormat::RGBA32Float));
    return fullscreen("villageHeldFragment", held, framing, values, 0, nullptr, {}, [](PassScope&) {}) ? held : nullptr;
  }

  // A fullscreen pass of `fragment` into `target`, given the painting's block, the values and a first lamp
  // group's picture of the live picture's size (the pixels `blackPixels` names black); `bind` adds what the fragment
  // reads besides.
  bool fullscreen(const char* fragment, const std::shared_ptr<RenderTarget>& target, const Framing& framing,
                  const Values& values, std::uint8_t grey, const std::shared_ptr<RenderTarget>& read, const std::vector<int>& blackPixels,
                  const std::function<void(PassScope&)>& bind) {
    PaintingParameters block;
    paintingParameters(block, framing, -1, static_cast<std::int32_t>(framing.groups.size()));
    std::vector<std::uint8_t> texels(std::size_t{kWidth} * kHeight * 4, grey);
    for (const int black : blackPixels) std::fill_n(texels.begin() + black * 4, 3, std::uint8_t{0});
    const std::shared_ptr<Texture> picture =
        device().createTexture(describePicture(kWidth, kHeight, PixelFormat::RGBA8sRGB), texels.data(), kWidth * 4);
    std::shared_ptr<Pipeline> pipeline =
        device().createPipeline("fullscreenVertex", fragment, target ? target->description().format : PixelFormat::RGBA16Float, false,
                                false, false, false, 1);
    EXPECT_TRUE(pipeline && target && picture) << fragment << ": " << said();
    if (!pipeline || !target || !picture) return false;
    return device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = fragment;
      ColorAttachment colour;
      colour.target = target.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      if (read) pass.reads = {read.get()};
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      scope->setTexture(picture->readView(), 0);
      scope->setFragmentBytes(values.data(), sizeof values, 1);
      scope->setFragmentBytes(&block, sizeof block, 2);
      bind(*scope);
      scope->drawFullscreenTriangle();
    });
  }

  static Values given() {
    Values values{};
    values[68] = 64;
    return values;
  }
  static std::array<int, 2> pixelOf(const Framing& framing, std::array<float, 3> world) {
    const SeenPoint seen = seenPoint(framing, world, kAspect);
    return {static_cast<int>(seen.x * kWidth), static_cast<int>(seen.y * kHeight)};
  }
};

// Dimming the shop's lamps dims the toys: they are lit by its light, not painted flat over the picture. And each
// toy shows light and shade across it.
TEST_F(FestiveLivesTest, TheToyShopsToysAreLitByItsLamps) {
  const Framing framing = shippedFraming("toyshop");
  const Drawn bright = draw("toyshopLiveFragment", framing, given(), 1.0f);
  const Drawn dim = draw("toyshopLiveFragment", framing, given(), 0.25f);
  ASSERT_EQ(bright.texels.size(), std::size_t{kWidth} * kHeight * 4);
  ASSERT_EQ(dim.texels.size(), bright.texels.size());
  for (std::uint32_t thing = 2; thing <= 11; ++thing) {
    SCOPED_TRACE(framing.thingNames[thing]);
    const FramingThing& toy = framing.things[thing];
    const ScreenBox box = thingScreenBox(framing, thing, {-toy.width, 0.0f, -toy.depth}, {toy.width, toy.height, toy.depth},
                                         kAspect, 0.0f);
    ASSERT_TRUE(box.ok);
    double lit = 0, dimmed = 0, lowest = 1e9, highest = 0;
    int count = 0;
    for (int y = static_cast<int>(box.y0 * kHeight); y < static_cast<int>(box.y1 * kHeight); ++y) {
      for (int x = static_cast<int>(box.x0 * kWidth); x < static_cast<int>(box.x1 * kWidth); ++x) {
        if (!bright.at(x, y)) continue;
        lit += bright.luminance(x, y), dimmed += dim.luminance(x, y), ++count;
        lowest = std::min<double>(lowest, bright.luminance(x, y)), highest = std::max<double>(highest, bright.luminance(x, y));
      }
    }
    ASSERT_GT(count, 3) << "the toy is drawn";
    EXPECT_LT(dimmed, 0.8 * lit) << "the lamps light it";
    EXPECT_GT(highest, 2.0 * lowest) << "light and shade across it";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The skater is a figurine a few centimetres tall on a pond a hand wide: leaning hard into a turn she still stays
// within a few of her heights of her feet. She is found as what changes when she glides from one place to another.
TEST_F(FestiveLivesTest, TheVillagesSkaterStaysHerOwnSizeAsSheLeans) {
  const Framing framing = shippedFraming("village");
  Values here = given(), there = given();
  const std::array<std::array<float, 2>, 2> feet{{{-0.025f, 0.01f}, {0.025f, -0.012f}}};
  for (int k = 0; k < 2; ++k) {
    Values& v = k == 0 ? here : there;
    v[48] = feet[k][0], v[49] = feet[k][1], v[50] = 0.6f, v[51] = k == 0 ? 0.35f : -0.35f;
  }
  const Drawn a = draw("villageLiveFragment", framing, here), b = draw("villageLiveFragment", framing, there);
  ASSERT_EQ(a.texels.size(), std::size_t{kWidth} * kHeight * 4);
  const FramingThing& board = framing.things[2];
  // Three of her heights round each place she stood, on the picture.
  const auto near = [&](int x, int y) {
    for (const auto& f : feet) {
      const ScreenBox box = worldScreenBox(framing, {f[0] - 0.1f, board.y, f[1] - 0.1f}, {f[0] + 0.1f, board.y + 0.1f, f[1] + 0.1f},
                                           kAspect, 0.0f);
      if (box.ok && x >= box.x0 * kWidth - 1 && x <= box.x1 * kWidth + 1 && y >= box.y0 * kHeight - 1 && y <= box.y1 * kHeight + 1) return true;
    }
    return false;
  };
  int changed = 0, astray = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      if (a.at(x, y) == b.at(x, y) && a.rgb(x, y) == b.rgb(x, y)) continue;
      ++changed;
      astray += near(x, y) ? 0 : 1;
    }
  }
  EXPECT_GT(changed, 4) << "she is drawn";
  EXPECT_EQ(astray, 0) << "nothing of her reaches beyond her few centimetres";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Each bauble hangs on a thread from the lowest boughs over its place: the pixels over a bauble are drawn up to
// where the boughs' underside is seen, 0.42 m over the tree's foot at its trunk sloping down to 0.29 m at its 0.78 m
// reach, as the scene traces it.
TEST_F(FestiveLivesTest, TheVillagesBaublesHangFromTheBoughs) {
  const Framing framing = shippedFraming("village");
  const Values values = given();
  const std::shared_ptr<RenderTarget> held = villageHeld(framing, values);
  ASSERT_TRUE(held);
  const std::vector<float> seen = readFloats(*held);
  ASSERT_EQ(seen.size(), std::size_t{52} * 4);
  const Drawn drawn = draw("villageLiveFragment", framing, values, 1.0f, held);
  ASSERT_EQ(drawn.texels.size(), std::size_t{kWidth} * kHeight * 4);
  const FramingThing &board = framing.things[2], &trunk = framing.things[3];
  // Hung points of the village's table that stand clear of the others on the picture.
  const std::array<std::array<float, 3>, 3> hung{{{-0.361f, 0.229f, 0.071f}, {-0.076f, 0.175f, 0.276f}, {0.239f, 0.197f, -0.25f}}};
  const std::array<int, 3> index{4, 8, 9};
  for (std::size_t i = 0; i < hung.size(); ++i) {
    SCOPED_TRACE(index[i]);
    const float* texel = &seen[static_cast<std::size_t>(index[i]) * 4];
    ASSERT_GT(texel[2], 0.0f) << "the bauble is before the eye";
    const std::array<float, 2> out{board.x + hung[i][0] - trunk.x, board.z + hung[i][2] - trunk.z};
    const float d = std::hypot(out[0], out[1]);
    const float bough = trunk.y + 0.42f + (0.29f - 0.42f) * std::min(d / 0.78f, 1.0f);
    const std::array<int, 2> hook = pixelOf(framing, {board.x + hung[i][0], bough, board.z + hung[i][2]});
    const float x = texel[0] * kWidth;
    const int top = static_cast<int>(texel[1] * kHeight - texel[3]) - 1;
    ASSERT_LT(hook[1], top - 3) << "the boughs are above the bauble";
    int threaded = 0;
    for (int y = hook[1] + 1; y < top; ++y) {
      const int along = static_cast<int>(x + (static_cast<float>(hook[0]) + 0.5f - x) * static_cast<float>(top - y) / static_cast<float>(top - hook[1]));
      threaded += drawn.at(along - 1, y) || drawn.at(along, y) || drawn.at(along + 1, y) ? 1 : 0;
    }
    EXPECT_GE(threaded, top - hook[1] - 2) << "a thread runs from the bauble up to the bough";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A bird at the feeder is a bird: longer than it is high, as it perches side on, and more than one colour (its
// beak, its eye, its wings). A ball of one colour is neither.
TEST_F(FestiveLivesTest, TheWindowSeatsBirdsAreBirds) {
  const Framing framing = shippedFraming("windowseat");
  Values none = given(), perched = given();
  perched[9] = 1, perched[10] = 5, perched[11] = -1;
  const Drawn without = draw("windowSeatLiveFragment", framing, none), with = draw("windowSeatLiveFragment", framing, perched);
  ASSERT_EQ(with.texels.size(), std::size_t{kWidth} * kHeight * 4);
  int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1, count = 0;
  float reddest = 0, darkest = 1e9f, brightest = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      if (!with.at(x, y) || (without.at(x, y) && with.rgb(x, y) == without.rgb(x, y))) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y), ++count;
      const std::array<float, 3> c = with.rgb(x, y);
      reddest = std::max(reddest, c[0] - c[2]);
      darkest = std::min(darkest, with.luminance(x, y)), brightest = std::max(brightest, with.luminance(x, y));
    }
  }
  ASSERT_GT(count, 6) << "the bird is drawn";
  EXPECT_GT(x1 - x0, y1 - y0) << "longer than high";
  EXPECT_GT(reddest, 0.05f) << "a cardinal is red";
  EXPECT_GT(brightest, 1.5f * darkest) << "with light and shade on it";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The cat's ears are a cat's: seen close from behind, each widens steadily from its point down to the head, so
// that it is more than twice as wide 14 pixels under its tip as 3 pixels under it, where a stalk would be as wide
// at both.
TEST_F(FestiveLivesTest, TheWindowSeatsCatHasPointedEars) {
  Framing framing = shippedFraming("windowseat");
  const FramingThing& cat = framing.things[4];
  const float scale = cat.width / 0.24f;
  framing.look = {cat.x + 0.17f * scale, cat.y + 0.22f * scale, cat.z};
  framing.eye = {framing.look[0], framing.look[1] + 0.02f, cat.z + 0.6f};
  framing.focalLength = 35;
  const Drawn drawn = draw("windowSeatLiveFragment", framing, given());
  ASSERT_EQ(drawn.texels.size(), std::size_t{kWidth} * kHeight * 4);
  // The ginger fur, not the snow falling beyond the glass.
  const auto fur = [&](int x, int y) { return drawn.at(x, y) && drawn.rgb(x, y)[0] > 1.2f * drawn.rgb(x, y)[2]; };
  // The top of the cat's outline in each column, and its two highest peaks some way apart.
  std::vector<int> top(kWidth, static_cast<int>(kHeight));
  for (int x = 0; x < static_cast<int>(kWidth); ++x) {
    for (int y = 0; y < static_cast<int>(kHeight) && top[x] == static_cast<int>(kHeight); ++y) top[x] = fur(x, y) ? y : top[x];
  }
  const auto highest = [&](int from, int to) {
    int best = from;
    for (int x = from; x < to; ++x) best = top[x] < top[best] ? x : best;
    return best;
  };
  const int first = highest(0, kWidth);
  const int second = first < static_cast<int>(kWidth) / 2 ? highest(first + 12, kWidth) : highest(0, first - 12);
  for (const int tip : {first, second}) {
    SCOPED_TRACE(tip);
    ASSERT_LT(top[tip], static_cast<int>(kHeight) - 20) << "an ear is drawn";
    const auto width = [&](int y) {
      int left = tip, right = tip;
      while (left > 0 && fur(left - 1, y)) --left;
      while (right < static_cast<int>(kWidth) - 1 && fur(right + 1, y)) ++right;
      return right - left + 1;
    };
    EXPECT_GT(width(top[tip] + 14), 2 * width(top[tip] + 3)) << "widening steadily from its point";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A drop running down the glass leaves an unbroken trail behind it, and the drops are little lenses: what they show
// is the farm beyond, not a fixed grey.
TEST_F(FestiveLivesTest, TheKitchensRainRunsInUnbrokenTrailsAndShowsTheFarmThroughIt) {
  const Framing framing = shippedFraming("kitchen");
  Values values = given();
  values[0] = 1.0f;                               // the glass wet
  values[1] = 3.0f, values[2] = 1.6f;             // lane 0: its clock, and one drop 1.4 clock units old
  const Drawn dark = draw("kitchenRainFragment", framing, values, 1.0f, nullptr, 0);
  const Drawn light = draw("kitchenRainFragment", framing, values, 1.0f, nullptr, 255);
  ASSERT_EQ(dark.texels.size(), std::size_t{kWidth} * kHeight * 4);
  int drawnPixels = 0, brighter = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      if (!dark.at(x, y)) continue;
      ++drawnPixels;
      brighter += light.luminance(x, y) > dark.luminance(x, y) + 0.1f ? 1 : 0;
    }
  }
  ASSERT_GT(drawnPixels, 20) << "rain is drawn";
  EXPECT_GT(brighter, drawnPixels / 2) << "the drops show what lies beyond them";
  // Lane 0's trail: between where the drop started and where it is now, every row of the glass holds the trail
  // within a few pixels of the lane.
  const FramingThing& window = framing.things[1];
  const float laneLeft = window.x + (0.08f - 0.5f) * window.width, laneRight = window.x + (0.08f + 0.084f - 0.5f) * window.width;
  // The drop set off from 0.87 to 0.93 of the way up and has run down 1.4 x 0.45 of the window's height since.
  const float start = window.y + 0.75f * window.height, now = window.y + (0.93f - 1.4f * 0.45f) * window.height + 0.03f;
  const std::array<int, 2> from = pixelOf(framing, {laneLeft - 0.04f, start, window.z + window.depth / 2});
  const std::array<int, 2> to = pixelOf(framing, {laneRight + 0.04f, now, window.z + window.depth / 2});
  ASSERT_GT(to[1] - from[1], 6) << "a trail long enough to look along";
  int rows = 0, trailed = 0;
  for (int y = from[1]; y <= to[1]; ++y) {
    bool found = false;
    for (int x = from[0]; x <= to[0]; ++x) found = found || dark.at(x, y);
    ++rows, trailed += found ? 1 : 0;
  }
  EXPECT_GE(trailed, rows - 3) << "the trail is unbroken but where the sash's bar crosses it";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The kitchen's rocking chair, drawn whole by the room's fragment: its oak pixels within reach of it, on a picture
// lit a middle grey.
struct ChairSeen {
  int count = 0, x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
  double across = 0;  // the oak pixels' mean column
  float darkest = 1e9f, brightest = 0;
};

// A lamp's bulb and the chair are orange; the shadow under the chair is the grey of the picture, darkened.
bool oak(const Drawn& drawn, int x, int y) {
  const std::array<float, 3> c = drawn.rgb(x, y);
  return drawn.at(x, y) && c[0] > 1.4f * c[2];
}

ChairSeen chairSeen(const Drawn& drawn, const Framing& framing) {
  const ScreenBox box = thingScreenBox(framing, 7, {-0.7f, 0.0f, -0.7f}, {0.7f, 1.2f, 0.7f}, kAspect, 0.0f);
  ChairSeen seen;
  if (!box.ok) return seen;
  for (int y = static_cast<int>(box.y0 * kHeight); y < static_cast<int>(box.y1 * kHeight); ++y) {
    for (int x = static_cast<int>(box.x0 * kWidth); x < static_cast<int>(box.x1 * kWidth); ++x) {
      if (!oak(drawn, x, y)) continue;
      ++seen.count, seen.across += x;
      seen.x0 = std::min(seen.x0, x), seen.x1 = std::max(seen.x1, x);
      seen.y0 = std::min(seen.y0, y), seen.y1 = std::max(seen.y1, y);
      seen.darkest = std::min(seen.darkest, drawn.luminance(x, y));
      seen.brightest = std::max(seen.brightest, drawn.luminance(x, y));
    }
  }
  if (seen.count > 0) seen.across /= seen.count;
  return seen;
}

// The chair is a chair, not a plank across it: as tall on the picture as a chair a metre high, with light and shade
// across its faces, standing at rest on the floor under its place. Rocked back and forward by the rocker's position
// and reach it swings either side of where it rests.
TEST_F(FestiveLivesTest, TheKitchensRockingChairIsAWholeShadedChairThatRocksOnItsRunners) {
  Framing framing = shippedFraming("kitchen");
  framing.things[4].shown = 0;  // no table before it
  const FramingThing& chair = framing.things[7];
  const std::array<int, 2> foot = pixelOf(framing, {chair.x, 0.0f, chair.z});
  const std::array<int, 2> head = pixelOf(framing, {chair.x, chair.height, chair.z});
  // The floor its runners reach, their tips risen a little off it.
  const ScreenBox runners = thingScreenBox(framing, 7, {-0.25f, 0.0f, -0.45f}, {0.25f, 0.0f, 0.45f}, kAspect, 0.0f);
  ASSERT_TRUE(runners.ok);
  std::array<ChairSeen, 3> seen;
  const std::array<float, 3> rock{0.0f, 1.0f, -1.0f};
  for (std::size_t k = 0; k < rock.size(); ++k) {
    Values values = given();
    values[5] = rock[k], values[6] = k == 0 ? 0.0f : 1.0f;
    seen[k] = chairSeen(draw("kitchenRoomFragment", framing, values, 1.0f, nullptr, 128), framing);
    SCOPED_TRACE(rock[k]);
    ASSERT_GT(seen[k].count, 60) << "the chair is drawn";
    EXPECT_GT(seen[k].y1 - seen[k].y0, (foot[1] - head[1]) * 8 / 10) << "as tall as a chair";
    EXPECT_GT(seen[k].brightest, 1.5f * seen[k].darkest) << "lit and shaded";
    if (k == 0) {
      EXPECT_LE(seen[k].y1, runners.y1 * kHeight + 1) << "not sunk into the floor";
      EXPECT_GE(seen[k].y1, runners.y1 * kHeight - 6) << "nor standing off it";
    }
  }
  EXPECT_GT(std::abs(seen[1].across - seen[2].across), 1.5) << "it rocks";
  EXPECT_LT((seen[1].across - seen[0].across) * (seen[2].across - seen[0].across), 0.0) << "either side of its rest";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A pumpkin on the table before the chair hides it: set behind the larger pumpkin, the chair shows where the
// pumpkin is when the table and its pumpkins are taken away, and not there when they stand before it.
TEST_F(FestiveLivesTest, TheKitchensPumpkinsStandBeforeTheRockingChair) {
  Framing framing = shippedFraming("kitchen");
  const FramingThing& table = framing.things[4];
  const std::array<float, 3> pumpkin{table.x - 0.45f, table.height + 0.1f, table.z + 0.1f};
  framing.things[7].x = pumpkin[0], framing.things[7].z = pumpkin[2] - 0.6f;
  // Well inside the pumpkin's outline on the picture.
  const ScreenBox inside = worldScreenBox(framing, {pumpkin[0] - 0.08f, pumpkin[1] - 0.05f, pumpkin[2]},
                                          {pumpkin[0] + 0.08f, pumpkin[1] + 0.05f, pumpkin[2]}, kAspect, 0.0f);
  ASSERT_TRUE(inside.ok);
  const auto chairInside = [&](const Drawn& drawn) {
    int n = 0;
    for (int y = static_cast<int>(inside.y0 * kHeight) + 1; y < static_cast<int>(inside.y1 * kHeight); ++y) {
      for (int x = static_cast<int>(inside.x0 * kWidth) + 1; x < static_cast<int>(inside.x1 * kWidth); ++x) {
        n += oak(drawn, x, y) ? 1 : 0;
      }
    }
    return n;
  };
  const Drawn before = draw("kitchenRoomFragment", framing, given(), 1.0f, nullptr, 128);
  framing.things[4].shown = 0;
  const Drawn alone = draw("kitchenRoomFragment", framing, given(), 1.0f, nullptr, 128);
  ASSERT_EQ(before.texels.size(), std::size_t{kWidth} * kHeight * 4);
  ASSERT_GT(chairInside(alone), 4) << "the chair stands behind where the pumpkin is";
  EXPECT_GT(chairSeen(before, framing).count, 30) << "it shows round the pumpkin";
  EXPECT_EQ(chairInside(before), 0) << "but not through it";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Each of the ten lights is a light: lit, it glows on the wall round its own bulb, several pixels across even on a
// small picture, and its glow leaves the window's glass (and the rain drawn on it) alone.
TEST_F(FestiveLivesTest, TheKitchensLightsGlowRoundTheirOwnBulbs) {
  const Framing framing = shippedFraming("kitchen");
  const FramingThing &shelf = framing.things[6], &window = framing.things[1];
  ASSERT_EQ(shelf.turn, 0.0f) << "the shelf runs along the back wall";
  const Drawn dark = draw("kitchenRoomFragment", framing, given(), 1.0f, nullptr, 128);
  for (const int light : {0, 4, 9}) {
    SCOPED_TRACE(light);
    Values values = given();
    values[7 + static_cast<std::size_t>(light)] = 0.035f;
    const Drawn lit = draw("kitchenRoomFragment", framing, values, 1.0f, nullptr, 128);
    ASSERT_EQ(lit.texels.size(), dark.texels.size());
    const float along = -0.45f * shelf.width + 0.1f * shelf.width * static_cast<float>(light);
    const std::array<int, 2> bulb = pixelOf(framing, {shelf.x + along, shelf.y - 0.05f, shelf.z + shelf.depth / 2});
    int brighter = 0;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        if (lit.luminance(x, y) < dark.luminance(x, y) + 20.0f / 255.0f) continue;
        ++brighter, sumX += x, sumY += y;
      }
    }
    ASSERT_GT(brighter, 20) << "a glow, not a dot";
    EXPECT_NEAR(sumX / brighter, bulb[0] + 0.5, 2.0) << "round its own bulb";
    EXPECT_NEAR(sumY / brighter, bulb[1] + 0.5, 3.0);
    // The glass just under the bulbs, inside the window's frame.
    const float across = std::clamp(shelf.x + along, window.x - 0.4f * window.width, window.x + 0.4f * window.width);
    const float below = window.y + 0.9f * window.height;
    const std::array<int, 2> glass = pixelOf(framing, {across, below, window.z + window.depth / 2});
    EXPECT_FALSE(lit.at(glass[0], glass[1])) << "the glass is left to the rain";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The kitchen's copper pans seen close on a picture lit a middle grey: each is a round pan, its flat rim brighter
// than the pan's deep base, with an iron handle rising to its right and nothing else reaching out of its round;
// copper, and darker than the cream wall the grey stands for. The music's glint shines on its own pan only.
TEST_F(FestiveLivesTest, TheKitchensPansArePansWithRimsAndHandles) {
  Framing framing = shippedFraming("kitchen");
  const FramingThing& shelf = framing.things[6];
  ASSERT_EQ(shelf.turn, 0.0f);
  framing.look = {shelf.x, shelf.y + 0.2f, shelf.z};
  framing.focalLength *= 3.0f;
  const Drawn drawn = draw("kitchenRoomFragment", framing, given(), 1.0f, nullptr, 128);
  ASSERT_EQ(drawn.texels.size(), std::size_t{kWidth} * kHeight * 4);
  const float wall = std::pow((128.0f / 255.0f + 0.055f) / 1.055f, 2.4f);  // the grey's light
  int seen = 0;
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const float radius = 0.07f + 0.01f * static_cast<float>(k % 3);
    const float across = -0.5f * shelf.width + 0.2f * shelf.width * (static_cast<float>(k) + 0.5f) / 1.2f;
    const std::array<float, 3> middle{shelf.x + across, shelf.y + shelf.height + radius, shelf.z + 0.025f};
    const std::array<int, 2> at = pixelOf(framing, middle);
    const std::array<int, 2> edge = pixelOf(framing, {middle[0] + radius, middle[1], middle[2]});
    const float r = static_cast<float>(edge[0] - at[0]);
    if (at[0] - 2 * r < 0 || at[0] + 3 * r >= static_cast<int>(kWidth) || at[1] - 3 * r < 0) continue;
    ASSERT_GT(r, 6.0f) << "seen close";
    ++seen;
    int inside = 0, filled = 0, handle = 0, astray = 0;
    double rim = 0, base = 0, copper = 0;
    int rims = 0, bases = 0;
    for (int y = at[1] - static_cast<int>(3 * r); y <= at[1] + static_cast<int>(2 * r); ++y) {
      for (int x = at[0] - static_cast<int>(2 * r); x <= at[0] + static_cast<int>(3 * r); ++x) {
        const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(at[0]) - 0.5f;
        const float dy = static_cast<float>(at[1]) + 0.5f - static_cast<float>(y) - 0.5f;
        const float d = std::hypot(dx, dy);
        if (d < 0.8f * r) {
          ++inside, filled += drawn.at(x, y) ? 1 : 0;
          copper += drawn.luminance(x, y);
        }
        if (d > r - 1.6f && d < r - 0.6f && drawn.at(x, y)) rim += drawn.luminance(x, y), ++rims;
        if (d < 0.35f * r) base += drawn.luminance(x, y), ++bases;
        // Above the shelf, clear of the string of lights under it.
        if (d > r + 1.5f && d < 2.4f * r && dy > -0.5f * r && drawn.at(x, y)) {
          // Up and to the right, as the handle rises.
          const float angle = std::atan2(dy, dx) * 180.0f / 3.14159265f;
          (angle > 35.0f && angle < 75.0f ? handle : astray) += 1;
        }
      }
    }
    EXPECT_GE(filled, inside * 95 / 100) << "a round pan";
    ASSERT_GT(rims, 0);
    ASSERT_GT(bases, 0);
    EXPECT_GT(rim / rims, 1.2 * base / bases) << "its flat rim brighter than its deep base";
    EXPECT_GE(handle, static_cast<int>(r)) << "its handle rises to the right";
    EXPECT_LE(astray, handle / 4) << "and nothing else reaches out of its round";
    EXPECT_LT(copper / inside, 0.8 * wall) << "copper darker than the wall";
    const std::array<float, 3> c = drawn.rgb(at[0], at[1]);
    EXPECT_GT(c[0], 1.5f * c[2]) << "and copper-coloured";
  }
  EXPECT_GE(seen, 3) << "the pans in the middle of the shelf are seen";
  // The glint of pan 2 shines on pan 2's rim, up and to the left.
  Values values = given();
  values[17 + 2] = 1.0f;
  const Drawn glinting = draw("kitchenRoomFragment", framing, values, 1.0f, nullptr, 128);
  ASSERT_EQ(glinting.texels.size(), drawn.texels.size());
  std::array<float, 6> brighter{};
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const float gain = glinting.luminance(x, y) - drawn.luminance(x, y);
      if (gain <= 0.0f) continue;
      const float px = static_cast<float>(x);
      for (int k = 0; k < 6; ++k) {
        const float across = -0.5f * shelf.width + 0.2f * shelf.width * (static_cast<float>(k) + 0.5f) / 1.2f;
        const std::array<int, 2> at = pixelOf(framing, {shelf.x + across, shelf.y + 0.12f, shelf.z});
        if (std::abs(px - static_cast<float>(at[0])) < 20.0f) brighter[static_cast<std::size_t>(k)] += gain;
      }
    }
  }
  EXPECT_GT(brighter[2], 0.2f) << "the glint shines";
  for (const int k : {1, 3}) EXPECT_LT(brighter[static_cast<std::size_t>(k)], 0.05f * brighter[2]) << k;
  EXPECT_TRUE(refusals().empty()) << said();
}

// A lone dark speck of the traced light, a pixel black amid the lit wall, is drawn again with its neighbours' light,
// and the wall round the speck is left to the picture; a dark thing two pixels long, its second pixel any one of
// the eight round the first, is no speck and is left as it is.
TEST_F(FestiveLivesTest, TheKitchensLoneDarkSpecksTakeTheirNeighboursLight) {
  const Framing framing = shippedFraming("kitchen");
  const FramingThing& wall = framing.things[0];
  // A point of the bare wall left of the window, between the rail and the shelf.
  const std::array<int, 2> at = pixelOf(framing, {wall.x - 2.0f, 1.5f, wall.z + wall.depth / 2});
  const int pixel = at[1] * static_cast<int>(kWidth) + at[0];
  const Drawn plain = draw("kitchenRoomFragment", framing, given(), 1.0f, nullptr, 128);
  const Drawn specked = draw("kitchenRoomFragment", framing, given(), 1.0f, nullptr, 128, {pixel});
  ASSERT_EQ(specked.texels.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_FALSE(plain.at(at[0], at[1])) << "the bare wall is the picture's";
  ASSERT_TRUE(specked.at(at[0], at[1])) << "the speck is drawn again";
  const float wallLight = std::pow((128.0f / 255.0f + 0.055f) / 1.055f, 2.4f);
  EXPECT_GT(specked.luminance(at[0], at[1]), 0.8f * wallLight) << "with the wall's light";
  for (int y = at[1] - 1; y <= at[1] + 1; ++y) {
    for (int x = at[0] - 1; x <= at[0] + 1; ++x) {
      if (x != at[0] || y != at[1]) {
        EXPECT_FALSE(specked.at(x, y)) << x << ", " << y;
      }
    }
  }
  for (int k = 0; k < 9; ++k) {
    if (k == 4) continue;
    const int beside = pixel + (k / 3 - 1) * static_cast<int>(kWidth) + k % 3 - 1;
    const Drawn pair = draw("kitchenRoomFragment", framing, given(), 1.0f, nullptr, 128, {pixel, beside});
    ASSERT_EQ(pair.texels.size(), specked.texels.size());
    EXPECT_FALSE(pair.at(at[0], at[1])) << "a dark pair is left as it is, its second pixel " << k;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
