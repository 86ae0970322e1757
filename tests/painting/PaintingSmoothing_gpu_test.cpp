// The painting's guided smoothing on a small film of known grain: two flat patches of different paint and light
// side by side, each pixel the mean of a few noisy rays. Its five rounds must even the grain of each patch out
// while the edge between them, which the guides see, keeps its step; and the variance it carries in alpha must
// tell the grain maps how much grain is left. A small bright patch on a dim wall, lit by a candle's flame close by,
// must leave the wall about it evened, not dotted with copies of itself where the wide rounds' taps fall; a lone
// speck, one stray ray that met the flame's light, must leave no bright square, while the patch stays bright.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "os/Random.h"
#include "painting/GrainLine.h"
#include "rays/RaysBake.h"
#include "render/DeviceFixture.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 32, kEdge = 32;
constexpr int kRays = 4, kRounds = 5;
// The light of the left and right patches, and each ray's spread as a share of its patch's light.
constexpr float kLeft = 0.1f, kRight = 0.5f, kRaySpread = 0.5f;
// The dim wall's light, and the corner of the bright patch on it.
constexpr float kWall = 0.05f;
constexpr std::uint32_t kPatchX = 28, kPatchY = 15;

// A bright patch as its guides show it, the share of its rays that meet the flame's light, and its size.
struct BrightPatch {
  const char* name;
  float facingUp, paint, meets;
  std::uint32_t width = 7, height = 2;
};

float lightAt(std::uint32_t x) { return x < kEdge ? kLeft : kRight; }

using Texels = std::vector<float>;

class PaintingSmoothingTest : public DeviceTest {
 protected:
  std::shared_ptr<RenderTarget> picture(PixelFormat format, const Texels& texels) {
    std::shared_ptr<RenderTarget> target = device().createRenderTarget(describePicture(kWidth, kHeight, format));
    EXPECT_TRUE(target);
    if (!texels.empty()) {
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        EXPECT_TRUE(passes.upload(*target, texels.data(), kWidth * 16, PixelRect{}));
      }));
    }
    return target;
  }

  // A film as the tracer leaves it: each pixel's mean light (grey) and the mean of its rays' squared luminance.
  static Texels noisyFilm() {
    Random random(20261215);
    Texels texels(std::size_t{kWidth} * kHeight * 4);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        double sum = 0, squares = 0;
        for (int r = 0; r < kRays; ++r) {
          // Uniform noise of the ray spread asked for: a uniform draw's spread is its half width over root 3.
          const double ray = lightAt(x) * (1.0 + kRaySpread * std::sqrt(3.0) * random.between(-1.0, 1.0));
          sum += ray, squares += ray * ray;
        }
        float* texel = &texels[(std::size_t{y} * kWidth + x) * 4];
        texel[0] = texel[1] = texel[2] = static_cast<float>(sum / kRays);
        texel[3] = static_cast<float>(squares / kRays);
      }
    }
    return texels;
  }

  // Guides of one facing throughout and two paints, meeting at the edge: what a wall of two colours gives.
  static std::array<Texels, 2> guides() {
    Texels facing(std::size_t{kWidth} * kHeight * 4), paint(facing.size());
    for (std::size_t i = 0; i < facing.size() / 4; ++i) {
      const bool left = i % kWidth < kEdge;
      facing[i * 4 + 2] = 1.0f, facing[i * 4 + 3] = 2.0f;
      paint[i * 4] = left ? 0.8f : 0.2f, paint[i * 4 + 1] = 0.3f, paint[i * 4 + 2] = left ? 0.2f : 0.8f;
      paint[i * 4 + 3] = 1.0f;
    }
    return {facing, paint};
  }

  // A dim wall, a little grainy, with a small bright patch at kPatchX, kPatchY lit by a candle's flame close by,
  // whose few rays either meet the flame's light at its brightest or miss it.
  static std::array<Texels, 3> brightPatchOnAWall(const BrightPatch& patch, int rays = kRays) {
    Random random(20261216);
    Texels film(std::size_t{kWidth} * kHeight * 4), facing(film.size()), paint(film.size());
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const bool lit = x >= kPatchX && x < kPatchX + patch.width && y >= kPatchY && y < kPatchY + patch.height;
        double sum = 0, squares = 0;
        for (int r = 0; r < rays; ++r) {
          const double ray = lit ? (random.between(0.0, 1.0) < patch.meets ? 64.0 : 0.5 * kWall)
                                 : kWall * (1.0 + kRaySpread * std::sqrt(3.0) * random.between(-1.0, 1.0));
          sum += ray, squares += ray * ray;
        }
        const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
        film[i] = film[i + 1] = film[i + 2] = static_cast<float>(sum / rays);
        film[i + 3] = static_cast<float>(squares / rays);
        facing[i + 1] = lit ? patch.facingUp : 0.0f, facing[i + 2] = std::sqrt(1.0f - facing[i + 1] * facing[i + 1]);
        facing[i + 3] = 3.0f;
        paint[i] = paint[i + 1] = paint[i + 2] = lit ? patch.paint : 0.5f;
      }
    }
    return {film, facing, paint};
  }

  // The five rounds of `smoothFragment`, each twice as wide as the one before, as the bake runs them over a film of
  // `rays` rays a pixel.
  Texels smoothed(const char* smoothFragment, const Texels& film, const std::array<Texels, 2>& guide = guides(),
                  int rays = kRays) {
    const std::shared_ptr<RenderTarget> facing = picture(PixelFormat::RGBA32Float, guide[0]);
    const std::shared_ptr<RenderTarget> paint = picture(PixelFormat::RGBA32Float, guide[1]);
    std::array<std::shared_ptr<RenderTarget>, 3> rounds{picture(PixelFormat::RGBA32Float, film),
                                                        picture(PixelFormat::RGBA32Float, {}),
                                                        picture(PixelFormat::RGBA32Float, {})};
    const std::shared_ptr<Pipeline> pipeline = device().createPipeline(
        "fullscreenVertex", smoothFragment, PixelFormat::RGBA32Float, false, false, false, false, 1);
    EXPECT_TRUE(pipeline) << said();
    if (!pipeline) return {};
    std::shared_ptr<PixelsBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      for (int r = 0; r < kRounds; ++r) {
        RenderTarget& read = *rounds[r == 0 ? 0 : 1 + (r - 1) % 2];
        RenderTarget& write = *rounds[1 + r % 2];
        RenderTarget* const reads[] = {&read, facing.get(), paint.get()};
        std::unique_ptr<PassScope> scope = openBakePass(passes, write, "a round of the smoothing", reads);
        ASSERT_TRUE(scope);
        std::array<float, 32> header{};
        header[12] = static_cast<float>(1 << r);
        header[13] = static_cast<float>(rays);
        scope->setPipeline(pipeline);
        scope->setTexture(read.readView(), 0);
        scope->setTexture(facing->readView(), 1);
        scope->setTexture(paint->readView(), 2);
        scope->setUniforms(header.data(), sizeof header);
        scope->drawFullscreenTriangle();
      }
      back = passes.readBack(*rounds[1 + (kRounds - 1) % 2], PixelRect{});
    }));
    return pixelsToFloats(back.get(), std::uint64_t{kWidth} * kHeight, false);
  }
};

// The mean and spread of the pixels of columns [first, end).
struct Columns {
  double mean = 0, spread = 0;
};
Columns columns(const Texels& texels, std::uint32_t first, std::uint32_t end) {
  double sum = 0, squares = 0, count = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = first; x < end; ++x) {
      const double v = texels[(std::size_t{y} * kWidth + x) * 4];
      sum += v, squares += v * v, count += 1;
    }
  }
  const double mean = sum / count;
  return {mean, std::sqrt(std::max(squares / count - mean * mean, 0.0))};
}

// Every painting's own smoothing fragment is the shared one; two of them stand for the rest.
TEST_F(PaintingSmoothingTest, TheGrainFallsFourfoldAndTheEdgeKeepsItsStep) {
  const Texels film = noisyFilm();
  for (const char* fragment : {"delftRoomSmoothFragment", "laBocaSmoothFragment"}) {
    const Texels smooth = smoothed(fragment, film);
    ASSERT_EQ(smooth.size(), film.size()) << fragment;
    // Inside each patch, away from the edge and the picture's sides.
    for (const auto& [first, end] : {std::array<std::uint32_t, 2>{4, 26}, std::array<std::uint32_t, 2>{38, 60}}) {
      const Columns before = columns(film, first, end), after = columns(smooth, first, end);
      EXPECT_LE(after.spread, before.spread / 4) << fragment << ": columns " << first << " to " << end;
      EXPECT_NEAR(after.mean, before.mean, 0.05 * before.mean) << fragment << ": the light is kept";
    }
    // The columns either side of the edge keep their own light.
    const Columns left = columns(smooth, kEdge - 1, kEdge), right = columns(smooth, kEdge, kEdge + 1);
    EXPECT_NEAR(left.mean, kLeft, 0.1 * (kRight - kLeft)) << fragment;
    EXPECT_NEAR(right.mean, kRight, 0.1 * (kRight - kLeft)) << fragment;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// Pixels of the wall, from 6 to 20 pixels about the bright patch (past the glow the narrow rounds leave, where the
// wide rounds' taps fall), that stand out of their eight neighbours: brighter than each of them and than a fifth
// over their mean. Evened light falls off from the patch without such dots.
std::vector<std::array<std::uint32_t, 2>> dotsAboutThePatch(const Texels& texels) {
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return texels[(std::size_t{y} * kWidth + x) * 4]; };
  std::vector<std::array<std::uint32_t, 2>> dots;
  for (std::uint32_t y = 1; y + 1 < kHeight; ++y) {
    for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
      const float reach = std::max(std::abs(x - (kPatchX + 3.0f)), std::abs(y - (kPatchY + 0.5f)));
      if (reach < 6 || reach > 20) continue;
      float highest = 0, sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const float v = at(x + dx, y + dy);
          highest = std::max(highest, v), sum += v;
        }
      }
      if (at(x, y) > highest && at(x, y) > 1.2f * sum / 8) dots.push_back({x, y});
    }
  }
  return dots;
}

// The edge of a candle's top, its guides part wall and part wax facing up, and the wall's own patch by the flame.
TEST_F(PaintingSmoothingTest, ASmallBrightPatchLeavesNoDotsOnTheWallAboutIt) {
  for (const BrightPatch& patch : {BrightPatch{"the edge of a candle's top", 0.5f, 0.6f, 0.5f},
                                   BrightPatch{"the wall beside the flame", 0.0f, 0.5f, 0.35f}}) {
    const std::array<Texels, 3> scene = brightPatchOnAWall(patch);
    const Texels smooth = smoothed("spanishLaceSmoothFragment", scene[0], {scene[1], scene[2]});
    ASSERT_EQ(smooth.size(), scene[0].size());
    for (const auto& [x, y] : dotsAboutThePatch(smooth)) {
      const float light = smooth[(std::size_t{y} * kWidth + x) * 4];
      ADD_FAILURE() << patch.name << ": a dot at " << x << ", " << y << ": " << light << " on a wall of " << kWall;
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// The mean light of the pixels of the bright patch.
double patchLight(const Texels& texels) {
  double sum = 0;
  for (std::uint32_t y = kPatchY; y < kPatchY + 2; ++y) {
    for (std::uint32_t x = kPatchX; x < kPatchX + 7; ++x) sum += texels[(std::size_t{y} * kWidth + x) * 4];
  }
  return sum / 14;
}

// One stray ray of a pixel's few that met the flame's light leaves a lone bright speck, brighter than its eight
// neighbours by far more than any grain; it must leave the wall about it even, not a bright square as wide as the
// narrow rounds reach. The small bright patch, each pixel with bright neighbours, is a bright thing: it stays bright.
TEST_F(PaintingSmoothingTest, ALoneSpeckLeavesTheWallEvenWhileABrightPatchStaysBright) {
  const std::array<Texels, 3> speck = brightPatchOnAWall({"a lone speck", 0.0f, 0.5f, 0.25f, 1, 1});
  ASSERT_GT(speck[0][(std::size_t{kPatchY} * kWidth + kPatchX) * 4], 1.0f) << "one of the speck's rays meets the light";
  const Texels evened = smoothed("spanishLaceSmoothFragment", speck[0], {speck[1], speck[2]});
  ASSERT_EQ(evened.size(), speck[0].size());
  float brightest = 0;
  for (std::size_t i = 0; i < evened.size(); i += 4) brightest = std::max(brightest, evened[i]);
  EXPECT_LT(brightest, 1.15f * kWall) << "the speck's light stands out of the wall";

  const std::array<Texels, 3> patch = brightPatchOnAWall({"the wall beside the flame", 0.0f, 0.5f, 0.35f});
  const Texels kept = smoothed("spanishLaceSmoothFragment", patch[0], {patch[1], patch[2]});
  ASSERT_EQ(kept.size(), patch[0].size());
  EXPECT_GT(patchLight(kept), 8 * kWall) << "the patch's light is pulled down to the wall's";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The pixel at x, y lit by `rays` rays a pixel of which `meeting` meet the flame's light and the rest the wall's.
void lightPixel(Texels& film, std::uint32_t x, std::uint32_t y, int rays, int meeting) {
  constexpr double kFlame = 64.0, kMissed = 0.5 * kWall;
  const double sum = meeting * kFlame + (rays - meeting) * kMissed;
  const double squares = meeting * kFlame * kFlame + (rays - meeting) * kMissed * kMissed;
  float* texel = &film[(std::size_t{y} * kWidth + x) * 4];
  texel[0] = texel[1] = texel[2] = static_cast<float>(sum / rays);
  texel[3] = static_cast<float>(squares / rays);
}

// A thread of light a pixel thick, each of its pixels lit by every ray, is a bright thing however it lies: along a
// row, down a column or slanting, each pixel has a bright neighbour on either side of it and keeps its light.
TEST_F(PaintingSmoothingTest, AThreadOfLightAPixelThickStaysBrightWhicheverWayItLies) {
  struct Thread {
    const char* name;
    int acrossStep, downStep;
  };
  for (const Thread& thread : {Thread{"along a row", 1, 0}, Thread{"down a column", 0, 1}, Thread{"slanting", 1, 1}}) {
    std::array<Texels, 3> scene = brightPatchOnAWall({"the wall", 0.0f, 0.5f, 0.0f, 0, 0});
    std::vector<std::array<std::uint32_t, 2>> lit;
    for (int k = -4; k <= 4; ++k) {
      lit.push_back({static_cast<std::uint32_t>(static_cast<int>(kPatchX) + k * thread.acrossStep),
                     static_cast<std::uint32_t>(static_cast<int>(kPatchY) + k * thread.downStep)});
      lightPixel(scene[0], lit.back()[0], lit.back()[1], kRays, kRays);
    }
    const Texels evened = smoothed("spanishLaceSmoothFragment", scene[0], {scene[1], scene[2]});
    ASSERT_EQ(evened.size(), scene[0].size());
    // Evened with the wall its guides match, the thread spreads a little of its light about it, but stays far
    // brighter than the wall: pulled down as a speck, it would be gone.
    for (const auto& [x, y] : lit) {
      const float light = evened[(std::size_t{y} * kWidth + x) * 4];
      EXPECT_GT(light, 8 * kWall) << thread.name << ": the thread's pixel at " << x << ", " << y;
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// How far a lone speck's rays agree tells a stray ray from a small highlight, once a pixel has rays enough to tell:
// a speck of whose 8 or 16 rays one met the flame is pulled down to the wall, one that all its rays met is kept; at
// 4 rays a pixel no speck is kept, for its rays are too few to agree on anything.
TEST_F(PaintingSmoothingTest, ASpeckIsKeptOnlyWhenItsManyRaysAgree) {
  struct Speck {
    int rays, meeting;
    bool kept;
  };
  for (const Speck& speck : {Speck{4, 1, false}, Speck{4, 4, false}, Speck{8, 1, false}, Speck{8, 8, true},
                             Speck{16, 1, false}, Speck{16, 16, true}}) {
    std::array<Texels, 3> scene = brightPatchOnAWall({"the wall", 0.0f, 0.5f, 0.0f, 0, 0}, speck.rays);
    lightPixel(scene[0], kPatchX, kPatchY, speck.rays, speck.meeting);
    const Texels evened = smoothed("spanishLaceSmoothFragment", scene[0], {scene[1], scene[2]}, speck.rays);
    ASSERT_EQ(evened.size(), scene[0].size());
    const std::size_t at = (std::size_t{kPatchY} * kWidth + kPatchX) * 4;
    float brightest = 0;
    for (std::size_t i = 0; i < evened.size(); i += 4) brightest = std::max(brightest, evened[i]);
    if (speck.kept) {
      EXPECT_GT(evened[at], 0.5f * scene[0][at]) << speck.meeting << " of " << speck.rays << " rays: it is kept";
    } else {
      EXPECT_LT(brightest, 1.15f * kWall) << speck.meeting << " of " << speck.rays << " rays: it is pulled down";
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A pixel of dark paint in a lighter wall, its film a few times its neighbours' (a bright thing's outline whose
// paint guide is the dark ground's): the light on its paint stands far out of theirs, but the film itself does not,
// so it is no stray ray and keeps its light. A speck is one only when its film stands out fourfold.
TEST_F(PaintingSmoothingTest, APixelOfDarkPaintFewTimesBrighterThanItsNeighboursInTheFilmKeepsItsLight) {
  constexpr float kDarkPaint = 0.05f;
  for (const float times : {2.0f, 3.0f}) {
    std::array<Texels, 3> scene = brightPatchOnAWall({"the wall", 0.0f, 0.5f, 0.0f, 0, 0});
    const std::size_t at = (std::size_t{kPatchY} * kWidth + kPatchX) * 4;
    const float light = times * kWall;
    scene[0][at] = scene[0][at + 1] = scene[0][at + 2] = light;
    scene[0][at + 3] = light * light;
    scene[2][at] = scene[2][at + 1] = scene[2][at + 2] = kDarkPaint;
    float brightestNeighbour = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::size_t i = (std::size_t(int(kPatchY) + dy) * kWidth + std::size_t(int(kPatchX) + dx)) * 4;
        if (dx != 0 || dy != 0) brightestNeighbour = std::max(brightestNeighbour, scene[0][i]);
      }
    }
    ASSERT_GT(light, brightestNeighbour + 0.01f) << times << " times the wall: brighter than each neighbour";
    ASSERT_LT(light, 4 * brightestNeighbour) << times << " times the wall: not fourfold";
    const Texels evened = smoothed("parasolSmoothFragment", scene[0], {scene[1], scene[2]});
    ASSERT_EQ(evened.size(), scene[0].size());
    EXPECT_GT(evened[at], 0.6f * light) << "a pixel of dark paint " << times
                                        << " times as bright as the wall in the film was pulled down as a speck";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

// A bright bar lit by a lamp, its slanting edges against the dark open sky. Each pixel's rays and its guides are
// spread over its square, so a pixel on the bar's edge holds part bar and part sky: its paint guide is the mean of
// the bar's paint and the sky's colour no paint has, a faint paint under a light that is part bar and part sky.
struct BarOnTheSky {
  Texels film, facing, paint;
  std::vector<float> cover;  // the share of each pixel's square the bar covers
};

BarOnTheSky barOnTheSky() {
  constexpr float kBarPaint = 0.9f, kBarLight = 1.0f, kSky = 0.02f;
  const auto onBar = [](float x, float y) { return y > 9.05f + 0.25f * x && y < 15.05f + 0.25f * x; };
  // The share of the pixel's square on the bar, from a grid of `side` by `side` points over it.
  const auto share = [&](std::uint32_t x, std::uint32_t y, int side) {
    int on = 0;
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) on += onBar(x + (i + 0.5f) / side, y + (j + 0.5f) / side) ? 1 : 0;
    }
    return static_cast<float>(on) / static_cast<float>(side * side);
  };
  BarOnTheSky scene{Texels(std::size_t{kWidth} * kHeight * 4), {}, {}, std::vector<float>(kWidth * kHeight)};
  scene.facing = scene.paint = scene.film;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t p = std::size_t{y} * kWidth + x, i = p * 4;
      const float bar = share(x, y, 8), guided = share(x, y, 3);
      const float barFilm = kBarPaint * kBarLight;
      scene.cover[p] = bar;
      scene.film[i] = scene.film[i + 1] = scene.film[i + 2] = bar * barFilm + (1 - bar) * kSky;
      scene.film[i + 3] = bar * barFilm * barFilm + (1 - bar) * kSky * kSky;
      scene.facing[i + 2] = guided, scene.facing[i + 3] = guided * 3.0f + (1 - guided) * 1000.0f;
      for (int c = 0; c < 3; ++c) scene.paint[i + c] = guided * kBarPaint - (1 - guided);
    }
  }
  return scene;
}

// The pixels on the bar's edge keep their light, so that no dark dot, darker than each of its eight neighbours,
// is left along the bar's outline. (A pixel the bar barely touches, its guides all sky, is evened with the sky.)
TEST_F(PaintingSmoothingTest, ABrightBarsEdgePixelsKeepTheirLight) {
  const BarOnTheSky scene = barOnTheSky();
  const Texels evened = smoothed("parasolSmoothFragment", scene.film, {scene.facing, scene.paint});
  ASSERT_EQ(evened.size(), scene.film.size());
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return evened[(std::size_t{y} * kWidth + x) * 4]; };
  int edgePixels = 0;
  for (std::uint32_t y = 1; y + 1 < kHeight; ++y) {
    for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
      const std::size_t p = std::size_t{y} * kWidth + x;
      float darkestNeighbour = at(x - 1, y - 1);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx != 0 || dy != 0) darkestNeighbour = std::min(darkestNeighbour, at(x + dx, y + dy));
        }
      }
      EXPECT_GT(at(x, y), 0.5f * darkestNeighbour) << "a dark dot at " << x << ", " << y;
      if (scene.cover[p] < 0.25f || scene.cover[p] >= 1.0f) continue;
      ++edgePixels;
      EXPECT_GT(at(x, y), 0.6f * scene.film[p * 4])
          << "the edge pixel at " << x << ", " << y << ", " << scene.cover[p] << " of it on the bar";
    }
  }
  EXPECT_GT(edgePixels, 60) << "the bar's edges cross the picture";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The grain maps measure a smoothed picture by the variance it carries (rays given as 0) and a film by its rays'
// spread: the grain they find falls with the smoothing, and the tile map's shown level is the picture's.
TEST_F(PaintingSmoothingTest, TheGrainMapsMeasureTheSmoothedPictureByItsVariance) {
  const Texels film = noisyFilm();
  const Texels smooth = smoothed("delftRoomSmoothFragment", film);
  ASSERT_EQ(smooth.size(), film.size());
  const auto made = [&](const char* fragment) {
    return device().createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA32Float, false, false, false, false,
                                   1);
  };
  const GrainPasses grain{made("paintingGrainGuideFragment"), made("paintingGrainTileFragment"),
                          made("paintingGrainBlockFragment"), made("paintingGrainRankFragment"), nullptr};
  const auto share = [&](const Texels& texels, bool smoothedPicture) {
    RaysBake bake;
    bake.film = picture(PixelFormat::RGBA32Float, texels);
    bake.width = kWidth, bake.height = kHeight;
    bake.progress.raysPerPixel = kRays;
    if (smoothedPicture) {
      bake.smoothed = bake.film;
      bake.smoothedCurrentFlag = true;
    }
    GrainMaps maps;
    std::shared_ptr<PixelsBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      ASSERT_TRUE(maps.makeShown(device(), passes, grain, bake, 1.0f, 16));
      back = passes.readBack(*maps.tileMap(), PixelRect{});
    }));
    const Texels tiles = pixelsToFloats(back.get(), std::uint64_t{kWidth / 16} * (kHeight / 16), false);
    return tileMapShare(tiles);
  };
  const GrainShare grainy = share(film, false), even = share(smooth, true);
  ASSERT_TRUE(grainy.measured && even.measured);
  EXPECT_LT(even.grain, grainy.grain / 4);
  EXPECT_NEAR(even.brightness, grainy.brightness, 0.05 * grainy.brightness) << "the same picture, evened";
  // The film's shown level: half the tiles at each patch's light through the frame's shoulder.
  const auto shown = [](double light) { return light * (2.51 * light + 0.03) / (light * (2.43 * light + 0.59) + 0.14); };
  EXPECT_NEAR(grainy.brightness, 255.0 * 0.5 * (shown(kLeft) + shown(kRight)), 3.0);
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
