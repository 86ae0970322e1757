// The orchard drawn on the software graphics at 320×180, few frames drawn (each places and draws some half a
// million leaves): four seconds of drums drop apples and sway the trees into a picture that differs from the
// same orchard in silence; with the ground alone asked for, the sky and the ground still carry the trees'
// shadows, and no draw is refused for placements that were never made.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/vol8/OrchardEffect.h"
#include "places/vol8/OrchardPlacements.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr PixelSize kSize{320, 180};

class OrchardGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    ComputeDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kSize.width, kSize.height, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
  }

  void TearDown() override {
    screen_.reset();
    ComputeDeviceTest::TearDown();
  }

  std::unique_ptr<OrchardEffect> open(bool processor = false) {
    auto effect = std::make_unique<OrchardEffect>();
    EffectContext context;
    context.device = device_;
    context.launch = 7;
    context.tier.processor = processor;
    if (!effect->create(context)) return nullptr;
    return effect;
  }

  // `frames` frames at 30 a second of a 120-beat pattern: a kick on every beat with loud bands, or silence with
  // the beat clock still running. Only heard: each frame's copies go back as if it had been drawn.
  void hear(OrchardEffect& effect, bool music, int frames) {
    for (int n = 0; n < frames; ++n) {
      ++number_;
      for (std::size_t i = 0; i < wave_.size(); ++i) {
        wave_[i] = music ? 0.4f * std::sin(0.05f * static_cast<float>(i + wave_.size() * number_)) : 0.0f;
      }
      for (std::size_t i = 0; i < bands_.size(); ++i) bands_[i] = music ? 0.2f + 0.1f * ((i + number_) % 7) : 0.0f;
      Hearing hearing;
      hearing.wave = wave_;
      hearing.bands = bands_.data();
      hearing.bandCount = bands_.size();
      hearing.beats = number_ / 15.0;
      hearing.kick = music && number_ % 15 == 1;
      hearing.dt = 1.0 / 30;
      hearing.width = heardSize_.width;
      hearing.height = heardSize_.height;
      hearing.aspect = static_cast<float>(heardSize_.width) / static_cast<float>(heardSize_.height);
      effect.hear(hearing);
      for (const auto& buffer : effect.frameWatchers()) buffer->frameCompleted();
    }
  }

  lum::testing::LinearPicture draw(OrchardEffect& effect) {
    EXPECT_TRUE(effect.frameReady());
    EXPECT_TRUE(lum::testing::drawPlaceFrame(*device_, effect, *screen_, kSize, [&] { return effect.picture(); }));
    return readHalves(*screen_);
  }

  static double statistic(OrchardEffect& effect, const std::string& name) {
    std::vector<StatLine> lines;
    effect.statistics(lines);
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const StatLine& l) { return l.name == name; });
    if (line == lines.end()) return -1;
    return line->isCount ? static_cast<double>(line->count) : line->real;
  }

  // The mean of red, green and blue over the rows from `top` to `bottom` (fractions of the height).
  static double meanLight(const lum::testing::LinearPicture& picture, double top, double bottom) {
    const std::size_t rowValues = std::size_t{kSize.width} * 4;
    const auto first = static_cast<std::size_t>(top * kSize.height);
    const auto last = static_cast<std::size_t>(bottom * kSize.height);
    double sum = 0;
    for (std::size_t i = first * rowValues; i < last * rowValues; ++i) sum += i % 4 == 3 ? 0.0 : picture[i];
    return sum / static_cast<double>((last - first) * kSize.width * 3);
  }

  // The mend pass run over a picture of `width` by `height` pixels as drawn (red, green, blue and the code a pixel a
  // surface covers in part carries in its alpha); answers the mended picture, empty when it could not run.
  lum::testing::LinearPicture mend(const std::vector<float>& drawn, std::uint32_t width, std::uint32_t height) {
    const std::shared_ptr<Pipeline> pipeline = device_->createPipeline(
        "fullscreenVertex", "orchardMendFragment", PixelFormat::RGBA16Float, false, false, false, false, 1);
    const std::shared_ptr<RenderTarget> target =
        device_->createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float));
    const std::shared_ptr<Texture> picture =
        device_->createTexture(describePicture(width, height, PixelFormat::RGBA32Float), drawn.data(), width * 16);
    EXPECT_TRUE(pipeline && target && picture) << said();
    if (!pipeline || !target || !picture) return {};
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = "the orchard's mend over a small picture";
      ColorAttachment colour;
      colour.target = target.get();
      colour.load = LoadAction::Clear;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      scope->setTexture(picture->readView(), 0);
      scope->drawFullscreenTriangle();
    }));
    return readHalves(*target);
  }

  // The alpha of a pixel that a surface covers `cover` of, what lies behind it shown the `way` the pixel names.
  static float partlyCode(int way, float cover) { return -(1.0f + static_cast<float>(way) + 0.01f + 0.98f * cover); }

  std::shared_ptr<RenderTarget> screen_;
  // The window's size as the hearing tells it; the test draws onto a small screen of the same shape.
  PixelSize heardSize_ = kSize;
  std::vector<float> wave_ = std::vector<float>(512, 0.0f);
  std::vector<float> bands_ = std::vector<float>(FrameUniforms::bandCount, 0.0f);
  int number_ = 0;
};

TEST_F(OrchardGpuTest, DrumsDropApplesAndMoveTheOrchardThatSilenceLeavesStill) {
  std::unique_ptr<OrchardEffect> music = open();
  ASSERT_TRUE(music) << said();
  hear(*music, true, 120);
  const lum::testing::LinearPicture swaying = draw(*music);
  EXPECT_GT(statistic(*music, "apples_fallen"), 0) << "eight kicks";
  EXPECT_GT(statistic(*music, "trees_drawn"), 0);
  EXPECT_GT(lum::testing::greenSpread(swaying), 0.1) << "trees, grass and sky, not a fill";
  EXPECT_GT(meanLight(swaying, 0.0, 0.2), meanLight(swaying, 0.8, 1.0)) << "a bright sky over the darker grass";
  music.reset();

  std::unique_ptr<OrchardEffect> silence = open();
  ASSERT_TRUE(silence) << said();
  hear(*silence, false, 120);
  const lum::testing::LinearPicture still = draw(*silence);
  EXPECT_EQ(statistic(*silence, "apples_fallen"), 0);
  EXPECT_GT(lum::testing::meanDifference(swaying, still), 1e-3) << "the music's wind moves the trees";
  EXPECT_TRUE(refusals().empty()) << said();
}

// One sample a pixel, with no picture to resolve into, still draws the orchard in its light: trees, grass and sky,
// the trunks' shadows across the ground.
TEST_F(OrchardGpuTest, OnTheProcessorOneSampleAPixelDrawsTheSameOrchard) {
  std::unique_ptr<OrchardEffect> effect = open(true);
  ASSERT_TRUE(effect) << said();
  hear(*effect, true, 30);
  const lum::testing::LinearPicture plain = draw(*effect);
  EXPECT_TRUE(refusals().empty()) << said();
  EXPECT_GT(statistic(*effect, "trees_drawn"), 0);
  EXPECT_GT(lum::testing::greenSpread(plain), 0.1) << "trees, grass and sky, not a fill";
  EXPECT_GT(meanLight(plain, 0.0, 0.2), meanLight(plain, 0.8, 1.0)) << "a bright sky over the darker grass";
}

// On the processor a tree draws a few hundred of its leaves, each card grown to cover for those left out: the card
// carries a cluster of leaves of a leaf's own size, so the crowns keep the fine grain of the orchard drawn whole
// rather than turning to a few flat cut-outs many times a leaf's size (a leaf seen edge on, drawn as a soft line a few
// pixels across, smooths a little of it).
TEST_F(OrchardGpuTest, OnTheProcessorTheCrownsKeepTheGrainOfSingleLeaves) {
  const auto crownGrain = [&](bool processor) {
    std::unique_ptr<OrchardEffect> effect = open(processor);
    EXPECT_TRUE(effect) << said();
    if (!effect) return 0.0;
    hear(*effect, false, 2);
    const lum::testing::LinearPicture picture = draw(*effect);
    double grain = 0;
    const std::uint32_t last = kSize.height * 3 / 5;
    for (std::uint32_t y = 0; y < last; ++y) {
      for (std::uint32_t x = 0; x + 1 < kSize.width; ++x) {
        const std::size_t at = (std::size_t{y} * kSize.width + x) * 4;
        grain += std::abs(picture[at + 5] - picture[at + 1]);
      }
    }
    return grain / (double(last) * (kSize.width - 1));
  };
  const double whole = crownGrain(false);
  const double processor = crownGrain(true);
  EXPECT_GT(processor, 0.47 * whole) << "leaves, not cut-outs";
}

// The crowns against the sky in the effect's own picture (one sample a pixel on the processor), summed red, green
// and blue: how many pixels are lone holes to the sky (a light pixel whose eight neighbours are all dark leaf) for
// each leaf pixel; how many of the pixels on a crown's edge (the sky beside them one way and a dark leaf the other)
// lie part way between the two; and how many leaf pixels lie flat inside a leaf, their four neighbours leaf of
// nearly their own light, as in a cut-out many times a leaf's size.
struct CrownEdges {
  double holesPerLeafPixel = 0;
  double softShare = 0;
  double flatShare = 0;
};

CrownEdges crownEdges(const lum::testing::LinearPicture& picture, std::uint32_t width, std::uint32_t height) {
  const auto light = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return double{picture[at]} + picture[at + 1] + picture[at + 2];
  };
  constexpr double kSky = 1.4, kHole = 1.0, kLeaf = 0.6;
  const auto near = [](double a, double b) { return std::abs(a - b) < 0.02 * b + 0.002; };
  std::size_t leafPixels = 0, holes = 0, edges = 0, soft = 0, flat = 0;
  for (std::uint32_t y = 1; y < height * 11 / 20; ++y) {
    for (std::uint32_t x = 1; x + 1 < width; ++x) {
      const double here = light(x, y);
      leafPixels += here < kLeaf ? 1 : 0;
      flat += here < kLeaf && near(light(x - 1, y), here) && near(light(x + 1, y), here) &&
                      near(light(x, y - 1), here) && near(light(x, y + 1), here)
                  ? 1
                  : 0;
      double brightestAround = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx != 0 || dy != 0) brightestAround = std::max(brightestAround, light(x + dx, y + dy));
        }
      }
      holes += here > kHole && brightestAround < kLeaf ? 1 : 0;
      const double left = light(x - 1, y), right = light(x + 1, y);
      if (std::min(left, right) < kLeaf && std::max(left, right) > kSky) {
        ++edges;
        soft += here > kLeaf + 0.1 && here < kSky - 0.1 ? 1 : 0;
      }
    }
  }
  const auto leafShare = [&](std::size_t count) {
    return static_cast<double>(count) / static_cast<double>(std::max<std::size_t>(leafPixels, 1));
  };
  return {leafShare(holes), static_cast<double>(soft) / static_cast<double>(std::max<std::size_t>(edges, 1)),
          leafShare(flat)};
}

// On the processor a cluster's leaves are each long enough to show their shape and lie over the shaded leaves
// behind them, so a crown is no mosaic with a lattice of one-pixel holes to the sky, nor a few cut-outs many times
// a leaf's size; and a leaf's edge, drawn at one sample a pixel, fades into the sky over its edge's pixel rather
// than stepping from leaf to sky, as it does where the leaf is seen edge on and drawn a pixel wide.
TEST_F(OrchardGpuTest, OnTheProcessorCrownsHaveSoftEdgesAndNoLatticeOfHoles) {
  for (const bool music : {false, true}) {
    SCOPED_TRACE(music ? "with music" : "in silence");
    std::unique_ptr<OrchardEffect> effect = open(true);
    ASSERT_TRUE(effect) << said();
    hear(*effect, music, 30);
    draw(*effect);
    const TextureDescription& size = effect->picture()->description();
    const CrownEdges edges = crownEdges(readHalves(*effect->picture()), size.width, size.height);
    EXPECT_LT(edges.holesPerLeafPixel, 0.003) << "a lattice of one-pixel holes through the crowns";
    EXPECT_GT(edges.softShare, 0.155) << "crown edges step straight from leaf to sky";
    EXPECT_LT(edges.flatShare, 0.05) << "leaves many times a leaf's size";
  }
}

// How many pixels of the crowns against the sky, in the effect's own picture (red, green and blue summed), lie
// between two leaf pixels (across or down) and are paler than both by far without being the sky seen through a gap,
// for each leaf pixel: the pale rim a leaf's edge leaves where it lies over another leaf and fades toward the sky.
double paleRimsPerLeafPixel(const lum::testing::LinearPicture& picture, std::uint32_t width, std::uint32_t height) {
  const auto light = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return double{picture[at]} + picture[at + 1] + picture[at + 2];
  };
  constexpr double kLeaf = 0.6, kGap = 1.0, kPaler = 0.25;
  std::size_t leafPixels = 0, paleRims = 0;
  for (std::uint32_t y = 1; y < height * 11 / 20; ++y) {
    for (std::uint32_t x = 1; x + 1 < width; ++x) {
      const double here = light(x, y);
      leafPixels += here < kLeaf ? 1 : 0;
      const auto paleBetween = [&](double a, double b) {
        return a < kLeaf && b < kLeaf && here > std::max(a, b) + kPaler && here < kGap;
      };
      const bool across = paleBetween(light(x - 1, y), light(x + 1, y));
      paleRims += across || paleBetween(light(x, y - 1), light(x, y + 1)) ? 1 : 0;
    }
  }
  return static_cast<double>(paleRims) / static_cast<double>(std::max<std::size_t>(leafPixels, 1));
}

// On the processor the window's picture is drawn smaller than the window and stretched to it. A leaf's edge fades
// into whatever lies behind it in the finished picture, so a leaf over a darker leaf keeps no pale rim, and no
// pixel is left with what the mend pass reads in its alpha. A leaf card seen edge on or a twig thinner than a pixel
// is set out to a pixel of the picture drawn, not of the window: the picture for a window of 1280 by 720 is the
// very picture drawn for one of 320 by 180, where it would otherwise set its lines out to a third of a pixel and
// break them into dots.
TEST_F(OrchardGpuTest, OnTheProcessorLeafEdgesFadeIntoWhatLiesBehindAndThinThingsAreSetOutToThePictures) {
  const auto drawFor = [&](PixelSize window) {
    heardSize_ = window;
    number_ = 0;
    std::unique_ptr<OrchardEffect> effect = open(true);
    EXPECT_TRUE(effect) << said();
    if (!effect) return lum::testing::LinearPicture{};
    hear(*effect, false, 30);
    draw(*effect);
    const TextureDescription& size = effect->picture()->description();
    const lum::testing::LinearPicture picture = readHalves(*effect->picture());
    EXPECT_LT(paleRimsPerLeafPixel(picture, size.width, size.height), 0.033) << "pale rims where a leaf lies on a leaf";
    float mostAlphaOff = 0;
    for (std::size_t i = 3; i < picture.size(); i += 4) {
      mostAlphaOff = std::max(mostAlphaOff, std::abs(picture[i] - 1.0f));
    }
    EXPECT_LT(mostAlphaOff, 1e-3f) << "a pixel left unmended";
    return picture;
  };
  const lum::testing::LinearPicture small = drawFor(kSize);
  const lum::testing::LinearPicture large = drawFor({1280, 720});
  ASSERT_EQ(small.size(), large.size());
  EXPECT_EQ(lum::testing::meanDifference(small, large), 0.0) << "thin things set out to the window's pixels";
}

// The mend pass over a picture of 3 by 3 pixels, each neighbour its own colour and each pair of neighbours either
// side of the middle its own mean, so that a line mixed with the wrong pair fails too: a pixel a surface wholly covers
// keeps its colour; a partly covered one mixes its colour by its cover with the neighbour its way names, or for a
// line with the two neighbours either side of it; a way that points off the picture takes the pixel itself.
TEST_F(OrchardGpuTest, TheMendPassMixesAPartlyCoveredPixelWithTheNeighbourItNames) {
  struct Case {
    const char* name;
    std::uint32_t x, y;  // the partly covered pixel
    int way;             // -1: wholly covered
    float cover;
    std::vector<std::array<int, 2>> behind;  // the pixels that show what lies behind it
  };
  const Case cases[] = {
      {"wholly covered", 1, 1, -1, 1.0f, {}},
      {"edge, the right behind", 1, 1, 0, 0.25f, {{{2, 1}}}},
      {"edge, below behind", 1, 1, 2, 0.5f, {{{1, 2}}}},
      {"edge, up and left behind", 1, 1, 5, 0.8f, {{{0, 0}}}},
      {"line across the columns", 1, 1, 8, 0.4f, {{{2, 1}}, {{0, 1}}}},
      {"line across the rising diagonal", 1, 1, 9, 0.3f, {{{2, 2}}, {{0, 0}}}},
      {"line across the rows", 1, 1, 10, 0.6f, {{{1, 2}}, {{1, 0}}}},
      {"line across the falling diagonal", 1, 1, 11, 0.7f, {{{0, 2}}, {{2, 0}}}},
      {"edge off the picture's left", 0, 1, 4, 0.4f, {{{0, 1}}}},
  };
  // Blue by pixel: its pairs either side of the middle have the means 0.45 across the columns, 0.65 across the
  // rows, 0.35 across the rising diagonal and 0.85 across the falling one.
  constexpr float kBlue[3][3] = {{0.1f, 0.5f, 0.9f}, {0.7f, 0.3f, 0.2f}, {0.8f, 0.8f, 0.6f}};
  const auto colourOf = [&](std::uint32_t x, std::uint32_t y) {
    return std::array<float, 3>{0.1f + 0.3f * x, 0.1f + 0.3f * y, kBlue[y][x]};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> drawn(3 * 3 * 4);
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 3; ++x) {
        const std::array<float, 3> colour = colourOf(x, y);
        std::copy(colour.begin(), colour.end(), drawn.begin() + (y * 3 + x) * 4);
        drawn[(y * 3 + x) * 4 + 3] = 1.0f;
      }
    }
    const std::size_t at = (std::size_t{c.y} * 3 + c.x) * 4;
    const std::array<float, 3> own{0.9f, 0.8f, 0.7f};
    std::copy(own.begin(), own.end(), drawn.begin() + static_cast<std::ptrdiff_t>(at));
    if (c.way >= 0) drawn[at + 3] = partlyCode(c.way, c.cover);
    const lum::testing::LinearPicture mended = mend(drawn, 3, 3);
    ASSERT_EQ(mended.size(), drawn.size());
    for (std::size_t k = 0; k < 3; ++k) {
      float behind = c.behind.empty() ? own[k] : 0.0f;
      for (const std::array<int, 2>& b : c.behind) {
        behind += drawn[static_cast<std::size_t>(b[1] * 3 + b[0]) * 4 + k] / static_cast<float>(c.behind.size());
      }
      const float expected = behind + (own[k] - behind) * c.cover;
      EXPECT_NEAR(mended[at + k], expected, 0.01f) << "channel " << k;
    }
    EXPECT_NEAR(mended[at + 3], 1.0f, 1e-3f);
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A line covers several pixels across, and each of them mixes with what lies on either side of the whole line, the
// nearer side the more, not with its neighbour on the line, whose colour is the line's own: along the way across the
// line, the sky, three of the line's pixels (each its own cover) and a leaf, in a picture of one row, one column or
// five by five along the diagonal the way names, the rest of it grey. The line's first pixel takes three quarters of
// what lies behind it from the sky, its middle one half from each side.
TEST_F(OrchardGpuTest, TheMendPassMixesALineSeveralPixelsAcrossWithWhatLiesEitherSideOfIt) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    int way;
    std::array<std::uint32_t, 2> step;  // from one pixel across the line to the next
  };
  const Case cases[] = {{"across the columns", 5, 1, 8, {1, 0}},
                        {"across the rows", 1, 5, 10, {0, 1}},
                        {"across the rising diagonal", 5, 5, 9, {1, 1}}};
  const std::array<float, 3> sky{0.6f, 0.7f, 0.9f}, leaf{0.1f, 0.3f, 0.05f}, line{0.5f, 0.4f, 0.2f};
  const std::array<float, 3> covers{0.2f, 0.5f, 0.3f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> drawn(std::size_t{c.width} * c.height * 4, 0.5f);
    for (std::size_t at = 3; at < drawn.size(); at += 4) drawn[at] = 1.0f;
    const auto at = [&](std::uint32_t i) { return (std::size_t{i * c.step[1]} * c.width + i * c.step[0]) * 4; };
    for (std::uint32_t i = 0; i < 5; ++i) {
      const std::array<float, 3>& colour = i == 0 ? sky : i == 4 ? leaf : line;
      std::copy(colour.begin(), colour.end(), drawn.begin() + static_cast<std::ptrdiff_t>(at(i)));
      if (i > 0 && i < 4) drawn[at(i) + 3] = partlyCode(c.way, covers[i - 1]);
    }
    const lum::testing::LinearPicture mended = mend(drawn, c.width, c.height);
    ASSERT_EQ(mended.size(), drawn.size());
    for (std::uint32_t i = 1; i < 4; ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        const float behind = (sky[k] * static_cast<float>(4 - i) + leaf[k] * static_cast<float>(i)) / 4.0f;
        EXPECT_NEAR(mended[at(i) + k], behind + (line[k] - behind) * covers[i - 1], 0.01f)
            << "the line's pixel " << i << ", channel " << k;
      }
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// One leaf card drawn alone by the leaves' own pipeline as the processor draws it (listed, one sample a pixel), to
// a picture of 96 by 64 cleared to an alpha no drawn pixel has, 10 m from the eye and about 40 pixels long. The
// card's corners here are the card's own in leaf sizes: x along it, y across it, z up from it (the middle pair
// droops, the tip lifts), so that the eye can be set to see one of its folded pieces nearly edge on.
class OrchardLeafLineTest : public testing::ComputeDeviceTest {
 protected:
  using Vector = std::array<float, 3>;
  static constexpr std::uint32_t kWidth = 96, kHeight = 64;
  static constexpr float kTanHalfHeight = 0.08f, kDistance = 10.0f, kUnwritten = 2.0f;
  // A piece seen narrower than this many pixels is drawn as a line.
  static constexpr float kLinePixels = 2.0f;
  // A pixel of a line that covers it in part has an alpha below this (a leaf's edge one above it, up to -1).
  static constexpr float kLineCodes = -9.0f;
  // The stalk's pair, the middle's first corner and the tip: the first piece is the stalk's pair and the middle's
  // corner, the second the stalk's second corner, the tip and the middle's corner.
  static constexpr std::array<Vector, 4> kCorners{{{0.08f, -0.26f, 0.0f}, {0.08f, 0.26f, 0.0f},
                                                   {0.5f, -0.40f, -0.10f}, {1.0f, 0.05f, 0.08f}}};

  static Vector add(Vector a, Vector b, float k = 1.0f) { return {a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2]}; }
  static float dot(Vector a, Vector b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  static Vector cross(Vector a, Vector b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }
  static Vector unit(Vector a) {
    const float length = std::sqrt(dot(a, a));
    return {a[0] / length, a[1] / length, a[2] / length};
  }
  // The unit normal of a piece of the card from three of its corners.
  static Vector facing(int a, int b, int c) {
    return unit(cross(add(kCorners[b], kCorners[a], -1.0f), add(kCorners[c], kCorners[a], -1.0f)));
  }

  // Where a point of the card lands in the picture, in pixels with the rows running down.
  std::array<float, 2> pictured(Vector point) const {
    const Vector q = add({point[0] * leafSize_, point[1] * leafSize_, point[2] * leafSize_}, eye_, -1.0f);
    const float w = dot(q, forward_);
    const float aspect = static_cast<float>(kWidth) / kHeight;
    return {(dot(q, right_) / (kTanHalfHeight * aspect * w) + 1.0f) * 0.5f * kWidth,
            (1.0f - dot(q, up_) / (kTanHalfHeight * w)) * 0.5f * kHeight};
  }

  // How many pixels wide a piece is seen: its area in the picture over its longest side there.
  float seenWidth(int a, int b, int c) const {
    const auto p = std::array{pictured(kCorners[a]), pictured(kCorners[b]), pictured(kCorners[c])};
    const float area = std::abs((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]));
    float longest = 0;
    for (int k = 0; k < 3; ++k) {
      longest = std::max(longest, std::hypot(p[(k + 1) % 3][0] - p[k][0], p[(k + 1) % 3][1] - p[k][1]));
    }
    return area / longest;
  }

  // The eye looks along `way` from 10 m at `target`, which lands `offset` pixels right of and below the picture's
  // middle, turned `roll` radians about its line of sight.
  void look(Vector way, Vector target, std::array<float, 2> offset = {0, 0}, float roll = 0.0f) {
    forward_ = unit(way);
    const Vector level = unit(cross(forward_, std::abs(forward_[2]) < 0.9f ? Vector{0, 0, 1} : Vector{0, 1, 0}));
    right_ = add(add(Vector{}, level, std::cos(roll)), cross(level, forward_), std::sin(roll));
    up_ = cross(right_, forward_);
    const float pixel = 2.0f * kTanHalfHeight * kDistance / kHeight;
    const Vector placed{target[0] * leafSize_, target[1] * leafSize_, target[2] * leafSize_};
    eye_ = add(add(add(placed, forward_, -kDistance), right_, -offset[0] * pixel), up_, offset[1] * pixel);
  }

  // The leaf drawn; answers the picture as drawn, before it is mended, or with `mended` as the mend pass leaves it.
  lum::testing::LinearPicture drawLeaf(bool mended = false) {
    PipelineDescription description;
    description.vertex = "orchardLeafVertex";
    description.fragment = "orchardLeafFragment";
    description.colors = {PixelFormat::RGBA16Float};
    description.depth = 1;
    description.samples = 1;
    description.constants = {{0, 1, 6}, {3, 1, 1}};
    const std::shared_ptr<Pipeline> pipeline = device_->createDescribedPipeline(description);
    const std::shared_ptr<Pipeline> mend = device_->createPipeline(
        "fullscreenVertex", "orchardMendFragment", PixelFormat::RGBA16Float, false, false, false, false, 1);
    TextureDescription drawn = describePicture(kWidth, kHeight, PixelFormat::RGBA16Float);
    drawn.read = 1;
    const std::shared_ptr<RenderTarget> picture = device_->createRenderTarget(drawn);
    const std::shared_ptr<RenderTarget> shown =
        device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    TextureDescription shadow = describePicture(4, 4, PixelFormat::Depth16Unorm);
    shadow.read = 1;
    const std::shared_ptr<RenderTarget> shadowMap = device_->createRenderTarget(shadow);
    const lum::testing::ScreenDepth depth = lum::testing::makeScreenDepth(*device_, {kWidth, kHeight});
    EXPECT_TRUE(pipeline && mend && picture && shown && shadowMap && depth) << said();
    if (!pipeline || !mend || !picture || !shown || !shadowMap || !depth) return {};
    std::array<float, 68> view{};
    const auto row = [&](int r, Vector v, float w) {
      std::copy(v.begin(), v.end(), view.begin() + 4 * r);
      view[4 * r + 3] = w;
    };
    row(0, eye_, kTanHalfHeight);
    row(1, forward_, static_cast<float>(kWidth) / kHeight);
    row(2, right_, static_cast<float>(kHeight));
    row(3, up_, 0);
    row(4, unit({0.3f, 0.4f, 0.8f}), 0);
    row(9, {1, 0, 0}, 1);        // the sun's box far off: the leaf is lit without the shadow map
    row(12, {1e4f, 0, 0}, 0);
    const std::array<float, 16> leaf{0, 0, 0, leafSize_, 1, 0, 0, 1, 0, 0, 1, 0.5f, 1, 0.5f, 0, 0};
    const std::shared_ptr<Buffer> placed = device_->createBuffer(leaf.data(), sizeof leaf);
    const OrchardDrawBlock block{0, 1, 0, 1.0f, 0};
    EXPECT_TRUE(placed);
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      PassDescription clearShadow;
      clearShadow.label = "the stand-in shadow";
      clearShadow.depth = {shadowMap.get(), LoadAction::Clear, StoreAction::Store, 1.0};
      passes.renderPass(clearShadow);
      PassDescription pass;
      pass.label = "one orchard leaf";
      ColorAttachment colour;
      colour.target = picture.get();
      colour.load = LoadAction::Clear;
      colour.clearColor = {0, 0, 0, kUnwritten};
      pass.colorAttachments.push_back(colour);
      pass.depth = {depth.target.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
      pass.reads.push_back(shadowMap.get());
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setCullMode(EncodeScope::CullMode::None);
      scope->setDepthState(depth.states[1]);
      scope->setPipeline(pipeline);
      scope->setVertexBytes(view.data(), sizeof view, 0);
      scope->setFragmentBytes(view.data(), sizeof view, 0);
      scope->setTexture(shadowMap->readView(), 0);
      scope->setVertexBytes(&block, sizeof block, 1);
      scope->setVertexBuffer(placed, 5);
      scope->drawTriangles(6, 0);
      scope.reset();
      if (!mended) return;
      PassDescription mendPass;
      mendPass.label = "the leaf mended";
      ColorAttachment mendedColour;
      mendedColour.target = shown.get();
      mendedColour.load = LoadAction::DontCare;
      mendPass.colorAttachments.push_back(mendedColour);
      mendPass.reads.push_back(picture.get());
      std::unique_ptr<PassScope> mendScope = passes.renderPass(mendPass);
      ASSERT_TRUE(mendScope);
      mendScope->setPipeline(mend);
      mendScope->setTexture(picture->readView(), 0);
      mendScope->drawFullscreenTriangle();
    }));
    return readHalves(mended ? *shown : *picture);
  }

  static float alphaAt(const lum::testing::LinearPicture& picture, int x, int y) {
    return picture[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 + 3];
  }
  static bool written(const lum::testing::LinearPicture& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= int{kWidth} || y >= int{kHeight}) return false;
    return alphaAt(picture, x, y) < kUnwritten - 0.5f;
  }
  // Whether a pixel is written by a line that covers it in part, as every pixel of a leaf seen edge on is.
  static bool lineAt(const lum::testing::LinearPicture& picture, int x, int y) {
    return alphaAt(picture, x, y) < kLineCodes;
  }

  // The breaks a person sees in the line from one point of the card toward another, over `share` of the way (the
  // whole line for 1, both its ends included): walked in quarter pixels along the line's own direction, a point is
  // drawn where a written pixel's centre lies within a pixel of it (a line lies in the middle of its piece, up to
  // half the piece's width off its longest side), and each run of points not drawn is one break.
  int breaks(const lum::testing::LinearPicture& picture, Vector from, Vector to, float share = 1.0f) const {
    const std::array<float, 2> a = pictured(from), b = pictured(to);
    const float whole = std::hypot(b[0] - a[0], b[1] - a[1]), length = whole * share;
    const std::array<float, 2> way{(b[0] - a[0]) / whole, (b[1] - a[1]) / whole};
    const int steps = static_cast<int>(std::ceil(length * 4.0f));
    int count = 0;
    bool inBreak = false;
    for (int step = 0; step <= steps; ++step) {
      const float along = std::min(0.25f * static_cast<float>(step), length);
      const float x = a[0] + along * way[0], y = a[1] + along * way[1];
      const int column = static_cast<int>(std::floor(x)), row = static_cast<int>(std::floor(y));
      bool drawn = false;
      for (int c = column - 1; c <= column + 1; ++c) {
        for (int r = row - 1; r <= row + 1; ++r) {
          const float off = std::hypot(static_cast<float>(c) + 0.5f - x, static_cast<float>(r) + 0.5f - y);
          drawn = drawn || (off <= 1.0f && written(picture, c, r));
        }
      }
      count += !drawn && !inBreak ? 1 : 0;
      inBreak = !drawn;
    }
    return count;
  }

  // The pixels the line a piece is drawn as should fill and should leave, over `share` of its length from its
  // corner `from` toward its corner `to`, those seen furthest apart: the line runs a line's width across the middle
  // between the side from `from` to `to` and the piece's third corner, `other`, as seen. A pixel whose centre lies
  // within 0.8 pixels of that middle lies in the line's even part, one whose centre lies more than two pixels from it
  // well outside the line, which fades out by 1.75 pixels from its middle.
  struct AcrossTheLine {
    int gaps = 0;    // pixels well inside the line left unwritten
    int strays = 0;  // pixels well outside the line written as a line
  };
  AcrossTheLine acrossTheLine(const lum::testing::LinearPicture& picture, int from, int to, int other,
                              float share) const {
    const std::array<float, 2> a = pictured(kCorners[from]), b = pictured(kCorners[to]), c = pictured(kCorners[other]);
    const float whole = std::hypot(b[0] - a[0], b[1] - a[1]);
    const std::array<float, 2> way{(b[0] - a[0]) / whole, (b[1] - a[1]) / whole}, out{-way[1], way[0]};
    const float middle = 0.5f * ((c[0] - a[0]) * out[0] + (c[1] - a[1]) * out[1]);
    AcrossTheLine found;
    for (int y = 0; y < int{kHeight}; ++y) {
      for (int x = 0; x < int{kWidth}; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - a[0], dy = static_cast<float>(y) + 0.5f - a[1];
        const float along = dx * way[0] + dy * way[1], off = std::abs(dx * out[0] + dy * out[1] - middle);
        if (along < 0.0f || along > share * whole) continue;
        found.gaps += off <= 0.8f && !written(picture, x, y) ? 1 : 0;
        found.strays += off > 2.0f && lineAt(picture, x, y) ? 1 : 0;
      }
    }
    return found;
  }

  // How many pixels are written more than a pixel beyond either end of the line from one point of the card to
  // another, within two pixels across that line.
  int pastEnds(const lum::testing::LinearPicture& picture, Vector from, Vector to) const {
    const std::array<float, 2> a = pictured(from), b = pictured(to);
    const float whole = std::hypot(b[0] - a[0], b[1] - a[1]);
    const std::array<float, 2> way{(b[0] - a[0]) / whole, (b[1] - a[1]) / whole};
    int past = 0;
    for (int y = 0; y < int{kHeight}; ++y) {
      for (int x = 0; x < int{kWidth}; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - a[0], dy = static_cast<float>(y) + 0.5f - a[1];
        const float along = dx * way[0] + dy * way[1], across = dy * way[0] - dx * way[1];
        const bool beyond = (along < -1.0f || along > whole + 1.0f) && std::abs(across) <= 2.0f;
        past += beyond && written(picture, x, y) ? 1 : 0;
      }
    }
    return past;
  }

  // Whether the pixel that holds a point of the card is written.
  bool reached(const lum::testing::LinearPicture& picture, Vector point) const {
    const std::array<float, 2> at = pictured(point);
    return written(picture, static_cast<int>(std::floor(at[0])), static_cast<int>(std::floor(at[1])));
  }

  // How a line from one point of the card to another beads on the screen, the mended picture stretched `scale` times
  // as the screen's pass stretches it (a linear sampler, pixels' centres to pixels' centres): each column of the
  // screen the line crosses, within three pixels of the picture of the line's middle, gives the light of its
  // brightest pixel over the light of the whole column, which a bead raises and a gap between beads lowers. Answers
  // the spread of that share along the line, (most - least) / mean.
  double beading(const lum::testing::LinearPicture& mended, Vector from, Vector to, float scale) const {
    const std::array<float, 2> a = pictured(from), b = pictured(to);
    const auto light = [&](int x, int y) {
      x = std::clamp(x, 0, int{kWidth} - 1);
      y = std::clamp(y, 0, int{kHeight} - 1);
      const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
      return double{mended[at]} + mended[at + 1] + mended[at + 2];
    };
    const auto sampled = [&](float x, float y) {
      const float left = std::floor(x - 0.5f), top = std::floor(y - 0.5f);
      const double across = x - 0.5f - left, down = y - 0.5f - top;
      const int c = static_cast<int>(left), r = static_cast<int>(top);
      return (1 - down) * ((1 - across) * light(c, r) + across * light(c + 1, r)) +
             down * ((1 - across) * light(c, r + 1) + across * light(c + 1, r + 1));
    };
    std::vector<double> shares;
    for (int column = static_cast<int>(std::ceil(std::min(a[0], b[0]) * scale));
         static_cast<float>(column) < std::max(a[0], b[0]) * scale; ++column) {
      const float x = (static_cast<float>(column) + 0.5f) / scale;
      const float middle = a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]);
      double brightest = 0, whole = 0;
      const int top = static_cast<int>((middle - 3.0f) * scale), bottom = static_cast<int>((middle + 3.0f) * scale);
      for (int row = top; row <= bottom; ++row) {
        const double here = sampled(x, (static_cast<float>(row) + 0.5f) / scale);
        brightest = std::max(brightest, here);
        whole += here;
      }
      if (whole > 0) shares.push_back(brightest / whole);
    }
    if (shares.size() < 8) return 1e9;
    const auto [least, most] = std::minmax_element(shares.begin(), shares.end());
    double mean = 0;
    for (const double share : shares) mean += share / static_cast<double>(shares.size());
    return (*most - *least) / mean;
  }

  Vector eye_{}, forward_{}, right_{}, up_{};
  float leafSize_ = 1.0f;  // metres a leaf size: 1 draws the leaf about 40 pixels long
};

// A folded card whose piece toward the tip is seen nearly edge on and whose piece at the stalk is seen wide: the
// edge-on piece is a line a line's width across, with no break from its end at the stalk's corner out toward the
// tip, where the leaf narrows to nothing, and the wide piece a card filled across; seen along its fold, both pieces
// edge on, each piece is a line with no break from its stalk's end (or the fold) out toward the tip. The stalk's
// corner lies a fifth of a pixel into its pixel, whose centre lies beyond the line's end there, so that only a line
// that runs on past its ends by its half width reaches that pixel. With the piece at the stalk edge on and the other
// wide, the line runs across the card and ends with its piece.
TEST_F(OrchardLeafLineTest, AFoldedCardDrawsItsEdgeOnPieceAsAnUnbrokenLineAndItsWidePieceAsACard) {
  const Vector tipward = facing(1, 3, 2), stalkward = facing(0, 1, 2);
  // The leaf narrows to its tip over the last tenth of a line running out to it.
  constexpr float kShownToTip = 0.9f;
  {
    SCOPED_TRACE("the piece toward the tip edge on");
    // Within the tip's piece, across the way from its fold to its tip, a little toward that way and a little out of
    // the piece: the tip lies beyond the fold, past the stalk's piece, and the line runs from the stalk's corner
    // of the piece to the tip.
    const Vector outward = unit(add(kCorners[3], add(kCorners[1], kCorners[2]), -0.5f));
    look(add(add(cross(tipward, outward), outward, -0.5f), tipward, 0.02f), kCorners[1], {0.2f, 0.5f});
    const float edgeOn = seenWidth(1, 3, 2), wide = seenWidth(0, 1, 2);
    ASSERT_GT(edgeOn, 0.2f);
    ASSERT_LT(edgeOn, 0.8f);
    ASSERT_GT(wide, 3.0f);
    const auto stalkEnd = pictured(kCorners[1]), tip = pictured(kCorners[3]);
    ASSERT_GT(std::abs(stalkEnd[0] - tip[0]), 30.0f) << "the line runs across the picture, the stalk's end last";
    ASSERT_LT(tip[0], stalkEnd[0]);
    const lum::testing::LinearPicture picture = drawLeaf();
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(breaks(picture, kCorners[1], kCorners[3], kShownToTip), 0) << "a dotted line";
    const AcrossTheLine across = acrossTheLine(picture, 1, 3, 2, kShownToTip);
    EXPECT_EQ(across.gaps, 0) << "a line narrower than a line's width";
    EXPECT_EQ(across.strays, 0) << "a line wider than a line's width, running on to one side of its middle";
    EXPECT_TRUE(reached(picture, kCorners[1])) << "the line stops short of the stalk's corner";
    // The stalk's piece filled where its leaf lies: points of the piece, each a mix of its three corners.
    int filled = 0;
    const std::array<std::array<float, 3>, 5> mixes{{{0.3f, 0.3f, 0.4f}, {0.2f, 0.4f, 0.4f}, {0.4f, 0.2f, 0.4f},
                                                     {0.2f, 0.2f, 0.6f}, {0.1f, 0.3f, 0.6f}}};
    for (const std::array<float, 3>& mix : mixes) {
      Vector point{};
      for (int k = 0; k < 3; ++k) point = add(point, kCorners[k], mix[k]);
      const auto at = pictured(point);
      filled += written(picture, static_cast<int>(at[0]), static_cast<int>(at[1])) ? 1 : 0;
    }
    EXPECT_EQ(filled, 5) << "the wide piece not drawn as a card";
    // Where the leaf narrows to nothing at its tip the line ends with it, also where it runs on beyond the tip: the
    // tip set eight tenths of a pixel into its pixel, the pixel's centre lies beyond it.
    look(add(add(cross(tipward, outward), outward, -0.5f), tipward, 0.02f), kCorners[3], {0.8f, 0.5f});
    EXPECT_FALSE(reached(drawLeaf(), kCorners[3])) << "a dot beyond the tip";
    // The line's end is as wide as the line: with the stalk's corner set four tenths of a pixel to either side of
    // its pixel's centre, the pixel is still written.
    for (const float aside : {-0.4f, 0.4f}) {
      look(add(add(cross(tipward, outward), outward, -0.5f), tipward, 0.02f), kCorners[1], {0.2f, 0.5f + aside});
      EXPECT_TRUE(reached(drawLeaf(), kCorners[1])) << "the line's end narrower than the line, the corner "
                                                    << (aside < 0 ? "above" : "below") << " the pixel's centre";
    }
  }
  {
    SCOPED_TRACE("both pieces edge on");
    const Vector fold = unit(add(kCorners[2], kCorners[1], -1.0f));
    look(add(fold, add(tipward, stalkward), 0.008f), kCorners[2]);
    ASSERT_LT(seenWidth(0, 1, 2), 0.8f);
    ASSERT_LT(seenWidth(1, 3, 2), 0.8f);
    const lum::testing::LinearPicture picture = drawLeaf();
    ASSERT_FALSE(picture.empty());
    // Each piece's line runs along its longest side as seen, which for both ends at the stalk's second corner.
    EXPECT_EQ(breaks(picture, kCorners[0], kCorners[1]), 0) << "a dotted line at the stalk";
    EXPECT_EQ(breaks(picture, kCorners[1], kCorners[3], kShownToTip), 0) << "a dotted line toward the tip";
  }
  {
    SCOPED_TRACE("the piece at the stalk edge on");
    // Seen square to its longest side, from the stalk's second corner to the middle's corner, which runs across the
    // card: a line across the card is shaded alike all along, so only its own ends stop it where its piece ends.
    const Vector side = unit(add(kCorners[2], kCorners[1], -1.0f));
    look(add(cross(stalkward, side), stalkward, 0.02f), add(kCorners[1], add(kCorners[2], kCorners[1], -1.0f), 0.5f),
         {0.2f, 0.5f});
    ASSERT_LT(seenWidth(0, 1, 2), 0.8f);
    ASSERT_GT(seenWidth(1, 3, 2), 3.0f);
    const lum::testing::LinearPicture picture = drawLeaf();
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(breaks(picture, kCorners[1], kCorners[2]), 0) << "a dotted line";
    EXPECT_EQ(pastEnds(picture, kCorners[1], kCorners[2]), 0) << "the line runs on past an end of its piece";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A folded piece seen between one and two pixels wide but forty long, a sliver, is drawn as a line with no break
// from its end at the stalk's corner out toward the tip: a triangle narrows to its corners, and drawn as a card its
// pixels' centres miss it over most of its length, every second pixel or so, a row of dots against the sky.
TEST_F(OrchardLeafLineTest, ALongSliverOfAPieceIsDrawnAsAnUnbrokenLine) {
  const Vector tipward = facing(1, 3, 2);
  const Vector outward = unit(add(kCorners[3], add(kCorners[1], kCorners[2]), -0.5f));
  look(add(add(cross(tipward, outward), outward, -0.5f), tipward, 0.08f), kCorners[1], {0.2f, 0.5f});
  ASSERT_GT(seenWidth(1, 3, 2), 1.2f);
  ASSERT_LT(seenWidth(1, 3, 2), 1.8f);
  const lum::testing::LinearPicture picture = drawLeaf();
  ASSERT_FALSE(picture.empty());
  int lines = 0;
  for (std::size_t at = 3; at < picture.size(); at += 4) lines += picture[at] < kLineCodes ? 1 : 0;
  EXPECT_GT(lines, 20) << "the sliver drawn as a line";
  // The line runs along the piece's middle, halfway from its longest side to its third corner.
  const Vector along = unit(add(kCorners[3], kCorners[1], -1.0f)), third = add(kCorners[2], kCorners[1], -1.0f);
  const Vector across = add(third, along, -dot(third, along));
  EXPECT_EQ(breaks(picture, add(kCorners[1], across, 0.5f), add(kCorners[3], across, 0.5f), 0.9f), 0)
      << "a dotted line";
  EXPECT_TRUE(refusals().empty()) << said();
}

// A short line reaches both its ends: a leaf a third of the size, its piece at the stalk seen edge on, is a line
// across the card some eleven pixels long, and with either end's corner set three tenths of a pixel short of its
// pixel's centre, as the line runs, the pixel is still written, the line running on past both its ends.
TEST_F(OrchardLeafLineTest, AShortLineReachesBothItsEnds) {
  leafSize_ = 0.35f;
  const Vector stalkward = facing(0, 1, 2), side = unit(add(kCorners[2], kCorners[1], -1.0f));
  const Vector way = add(cross(stalkward, side), stalkward, 0.11f);
  for (const int end : {1, 2}) {
    SCOPED_TRACE(end == 1 ? "the stalk's end" : "the middle's end");
    look(way, kCorners[end]);
    const std::array<float, 2> here = pictured(kCorners[end]), there = pictured(kCorners[3 - end]);
    ASSERT_GT(std::abs(there[0] - here[0]), 2.0f * std::abs(there[1] - here[1])) << "the line runs along the rows";
    ASSERT_GT(std::abs(there[0] - here[0]), 5.0f);
    ASSERT_LT(std::abs(there[0] - here[0]), 14.0f) << "a short line";
    look(way, kCorners[end], {there[0] < here[0] ? 0.2f : 0.8f, 0.5f});
    ASSERT_LT(seenWidth(0, 1, 2), 0.8f) << "the piece seen edge on";
    EXPECT_TRUE(reached(drawLeaf(), kCorners[end])) << "the line stops short of its end";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A sliver drawn as a line stays even along its length once the picture is mended and stretched to the screen (two
// and two thirds times, as at 1280 by 720, and one and a third, as at 640 by 360), lying nearly along the rows or
// slanting across them as a twig does: no column of the screen finds the line's light gathered into one bright pixel
// where another finds it spread over two, as a line a pixel wide leaves at every step from row to row.
TEST_F(OrchardLeafLineTest, ASlantingLineStretchedToTheScreenIsEvenAlongItsLength) {
  const Vector tipward = facing(1, 3, 2);
  const Vector outward = unit(add(kCorners[3], add(kCorners[1], kCorners[2]), -0.5f));
  // The sliver's line runs along the piece's middle; looked at from halfway to the tip, past the stalk's piece, seen
  // wide, to where the leaf narrows toward its tip.
  const Vector along = unit(add(kCorners[3], kCorners[1], -1.0f)), third = add(kCorners[2], kCorners[1], -1.0f);
  const Vector stalkEnd = add(kCorners[1], add(third, along, -dot(third, along)), 0.5f);
  const Vector tipEnd = add(kCorners[3], add(third, along, -dot(third, along)), 0.5f);
  const Vector from = add(stalkEnd, add(tipEnd, stalkEnd, -1.0f), 0.5f);
  const Vector to = add(stalkEnd, add(tipEnd, stalkEnd, -1.0f), 0.85f);
  for (const float roll : {0.0f, 0.4f}) {
    SCOPED_TRACE(roll == 0.0f ? "nearly along the rows" : "slanting as a twig does");
    look(add(add(cross(tipward, outward), outward, -0.5f), tipward, 0.08f), kCorners[1], {0.2f, 0.5f}, roll);
    ASSERT_LT(seenWidth(1, 3, 2), kLinePixels) << "a piece drawn as a line";
    const std::array<float, 2> a = pictured(from), b = pictured(to);
    const float slope = std::abs((b[1] - a[1]) / (b[0] - a[0]));
    ASSERT_LT(slope, roll == 0.0f ? 0.1f : 0.7f);
    ASSERT_GT(slope, roll == 0.0f ? 0.02f : 0.3f) << "the line crosses the rows";
    const lum::testing::LinearPicture picture = drawLeaf(true);
    ASSERT_FALSE(picture.empty());
    for (const float scale : {8.0f / 3.0f, 4.0f / 3.0f}) {
      EXPECT_LT(beading(picture, from, to, scale), 0.15) << "beads stretched " << scale << " times";
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A small card seen face on, its piece at the stalk a pixel or two wide and only a few long, stays a card in its
// leaf's outline: that piece is not a sliver, and a line there would lose the leaf's shape and the crowns' grain.
TEST_F(OrchardLeafLineTest, ASmallCardSeenFaceOnStaysACard) {
  leafSize_ = 0.1f;
  look(add(facing(1, 3, 2), facing(0, 1, 2)), kCorners[1], {0.2f, 0.5f});
  ASSERT_GT(seenWidth(0, 1, 2), 1.05f);
  ASSERT_LT(seenWidth(0, 1, 2), 1.8f);
  ASSERT_LT(std::hypot(pictured(kCorners[1])[0] - pictured(kCorners[2])[0],
                       pictured(kCorners[1])[1] - pictured(kCorners[2])[1]),
            4.0f)
      << "a small card";
  const lum::testing::LinearPicture picture = drawLeaf();
  ASSERT_FALSE(picture.empty());
  int drawn = 0, lines = 0;
  for (std::size_t at = 3; at < picture.size(); at += 4) {
    drawn += picture[at] < kUnwritten - 0.5f ? 1 : 0;
    lines += picture[at] < kLineCodes ? 1 : 0;
  }
  EXPECT_GT(drawn, 0) << "the leaf drawn";
  EXPECT_EQ(lines, 0) << "a piece drawn as a line";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(OrchardGpuTest, TheGroundAloneKeepsTheTreesShadowsWithoutAPlacedLeaf) {
  lum::testing::ScopedEnvironment environment;
  environment.set("LUM_ORCHARD_ONLY", "ground");
  std::unique_ptr<OrchardEffect> effect = open();
  ASSERT_TRUE(effect) << said();
  ASSERT_TRUE(effect->groundOnly());
  hear(*effect, true, 1);
  const lum::testing::LinearPicture ground = draw(*effect);
  // No leaf or apple was ever placed, so the sun's pass draws the bark alone and refuses nothing.
  EXPECT_TRUE(refusals().empty()) << said();
  EXPECT_GT(meanLight(ground, 0.0, 0.2), meanLight(ground, 0.8, 1.0)) << "sky above the ground";
  // The trunks' long shadows lie across the ground near the eye: its darkest pixels are far below its mean.
  const std::size_t rowValues = std::size_t{kSize.width} * 4;
  double darkest = 1e9;
  for (std::size_t i = rowValues * (kSize.height * 3 / 4); i < ground.size(); i += 4) {
    darkest = std::min(darkest, double{ground[i]} + ground[i + 1] + ground[i + 2]);
  }
  EXPECT_LT(darkest, 0.6 * 3 * meanLight(ground, 0.75, 1.0)) << "shadows on the ground";
}

}  // namespace
}  // namespace lum
