// The grain passes on a film whose four tiles hold known grain: the grain left in screen levels pixel by pixel and
// tile by tile, the order the importance map gives, the tiles a steered pass traces, the band and whole-picture
// figures, the colours the map shows over the painting, and a group's maps and steering made through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "painting/GrainMaps.h"
#include "painting/SteeringRecord.h"
#include "rays/RaysBake.h"
#include "render/DeviceFixture.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kSide = 32, kTile = 16, kTiles = kSide / kTile;
constexpr float kRays = 4, kLight = 0.2f;

float shown(float light) { return light * (2.51f * light + 0.03f) / (light * (2.43f * light + 0.59f) + 0.14f); }

// The spread of a mean (the rays' spread over the root of their count) that leaves `levels` of grain on the
// screen at the film's light.
float spreadFor(float levels) {
  float low = 0, high = 1;
  for (int i = 0; i < 60; ++i) {
    const float middle = 0.5f * (low + high);
    (255.0f * (shown(kLight + middle) - shown(kLight)) < levels ? low : high) = middle;
  }
  return 0.5f * (low + high);
}

// Tiles, left to right and top to bottom: no grain, 35 levels, 2 levels and 8 levels.
constexpr std::array<float, 4> kGrain{0.0f, 35.0f, 2.0f, 8.0f};

struct GrainBlock {
  std::array<float, 4> head{kRays, 1.0f, static_cast<float>(kTile), 0.5f};
  std::array<float, 4> size{kSide, kSide, kTiles, kTiles};
};

class PaintingGrainTest : public DeviceTest {
 protected:
  std::shared_ptr<RenderTarget> target(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    return device().createRenderTarget(describePicture(width, height, format));
  }

  // The film: grey light of the same mean everywhere, with each tile's spread of its rays' luminance.
  std::shared_ptr<RenderTarget> film() {
    std::shared_ptr<RenderTarget> picture = target(kSide, kSide, PixelFormat::RGBA32Float);
    std::vector<float> texels(std::size_t{kSide} * kSide * 4);
    for (std::uint32_t y = 0; y < kSide; ++y) {
      for (std::uint32_t x = 0; x < kSide; ++x) {
        const float spread = spreadFor(kGrain[(y / kTile) * kTiles + x / kTile]) * std::sqrt(kRays);
        float* texel = &texels[(std::size_t{y} * kSide + x) * 4];
        texel[0] = texel[1] = texel[2] = kLight;
        texel[3] = kLight * kLight + (kGrain[(y / kTile) * kTiles + x / kTile] > 0 ? spread * spread : 0.0f);
      }
    }
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      EXPECT_TRUE(passes.upload(*picture, texels.data(), kSide * 16, PixelRect{}));
    }));
    return picture;
  }

  // One pass of `fragment` from `source` into `into`, read back as four floats a texel.
  std::vector<float> pass(const char* fragment, const RenderTarget& source, const std::shared_ptr<RenderTarget>& into,
                          const void* block, std::size_t bytes) {
    const PixelFormat format = into->description().format;
    std::shared_ptr<Pipeline> pipeline =
        device().createPipeline("fullscreenVertex", fragment, format, false, false, false, false, 1);
    EXPECT_TRUE(pipeline) << fragment << ": " << said();
    std::shared_ptr<PixelsBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription description;
      description.label = fragment;
      ColorAttachment colour;
      colour.target = into.get();
      colour.load = LoadAction::Clear;
      description.colorAttachments.push_back(colour);
      description.reads.push_back(const_cast<RenderTarget*>(&source));
      std::unique_ptr<PassScope> scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      scope->setTexture(source.readView(), 0);
      scope->setUniforms(block, bytes);
      scope->drawFullscreenTriangle();
      scope.reset();
      back = passes.readBack(*into, PixelRect{});
    }));
    const TextureDescription& d = into->description();
    return pixelsToFloats(back.get(), std::uint64_t{d.width} * d.height, format == PixelFormat::RGBA16Float);
  }
};

TEST_F(PaintingGrainTest, TheGrainLeftTilesTheOrderAndTheTilesSteered) {
  const GrainBlock block;
  const std::shared_ptr<RenderTarget> source = film();
  const std::shared_ptr<RenderTarget> guide = target(kSide, kSide, PixelFormat::RGBA32Float);
  const std::vector<float> levels = pass("paintingGrainGuideFragment", *source, guide, &block, sizeof block);
  ASSERT_EQ(levels.size(), std::size_t{kSide} * kSide * 4);
  const auto tileTarget = [&] { return target(kTiles, kTiles, PixelFormat::RGBA32Float); };
  const std::shared_ptr<RenderTarget> tiles = tileTarget(), order = tileTarget(), steered = tileTarget();
  const std::vector<float> tile = pass("paintingGrainTileFragment", *guide, tiles, &block, sizeof block);
  const std::vector<float> ranks = pass("paintingGrainRankFragment", *tiles, order, &block, sizeof block);
  const std::vector<float> steer = pass("paintingSteerFragment", *order, steered, &block, sizeof block);
  ASSERT_EQ(steer.size(), std::size_t{kTiles} * kTiles * 4);
  // Half a level is clear, 32 the grainiest: two levels are a third of the way, eight two thirds.
  const std::array<float, 4> expectedOrder{0.0f, 1.0f, 1.0f / 3.0f, 2.0f / 3.0f};
  for (std::size_t t = 0; t < kGrain.size(); ++t) {
    const std::size_t pixel = ((t / kTiles) * kTile * kSide + (t % kTiles) * kTile + 5 * kSide + 7) * 4;
    EXPECT_NEAR(levels[pixel], kGrain[t], 0.05f + 0.01f * kGrain[t]) << "a pixel of tile " << t;
    EXPECT_NEAR(tile[t * 4], kGrain[t], 0.05f + 0.01f * kGrain[t]) << "tile " << t;
    EXPECT_EQ(tile[t * 4 + 2], static_cast<float>(kTile * kTile)) << "every pixel of tile " << t << " counted";
    EXPECT_NEAR(ranks[t * 4], expectedOrder[t], 0.01f) << "tile " << t;
    // The top half of the order may be traced: the grainiest tiles, none that is clear.
    EXPECT_EQ(steer[t * 4], expectedOrder[t] >= 0.5f ? 1.0f : 0.0f) << "tile " << t;
  }

  const std::shared_ptr<RenderTarget> bands = target(1, kTiles, PixelFormat::RGBA32Float);
  const std::vector<float> band = pass("paintingGrainBandsFragment", *tiles, bands, &block, sizeof block);
  EXPECT_NEAR(band[0], 0.5f * (kGrain[0] + kGrain[1]), 0.5f);
  EXPECT_FLOAT_EQ(band[1], 0.5f) << "one of the first row's two tiles is still grainy";
  EXPECT_FLOAT_EQ(band[5], 1.0f);
  const std::shared_ptr<RenderTarget> whole = target(1, 1, PixelFormat::RGBA32Float);
  const std::vector<float> above = pass("paintingGrainAboveFragment", *tiles, whole, &block, sizeof block);
  EXPECT_FLOAT_EQ(above[0], 0.75f) << "three tiles of four still grainy";
  EXPECT_NEAR(above[1], kGrain[1], 0.5f);
  const std::shared_ptr<RenderTarget> blocked = tileTarget();
  const std::vector<float> block3 = pass("paintingGrainBlockFragment", *tiles, blocked, &block, sizeof block);
  EXPECT_NEAR(block3[0], 0.5f * kGrain[1], 0.5f) << "a clear tile beside the grainiest takes half its grain";
  EXPECT_NEAR(block3[4], kGrain[1], 0.5f) << "the grainiest keeps its own";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(PaintingGrainTest, TheMapsShowTheirColoursWhereThePictureIs) {
  const std::shared_ptr<RenderTarget> source = film();
  const GrainBlock block;
  const std::shared_ptr<RenderTarget> guide = target(kSide, kSide, PixelFormat::RGBA32Float);
  pass("paintingGrainGuideFragment", *source, guide, &block, sizeof block);
  const std::shared_ptr<RenderTarget> tiles = target(kTiles, kTiles, PixelFormat::RGBA32Float);
  pass("paintingGrainTileFragment", *guide, tiles, &block, sizeof block);
  // The picture fills the middle half of a screen 64 wide.
  constexpr std::uint32_t kScreen = 64;
  struct OverBlock {
    std::array<float, 4> head{0.5f, 0, 0, 0};
    std::array<float, 4> place{0.5f, 0.25f, kSide, kSide};
  } over;
  const std::shared_ptr<RenderTarget> screen = target(kScreen, kScreen, PixelFormat::RGBA16Float);
  const std::vector<float> map = pass("paintingGrainOverFragment", *tiles, screen, &over, sizeof over);
  ASSERT_EQ(map.size(), std::size_t{kScreen} * kScreen * 4);
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kScreen + x) * 4;
    return std::array<float, 4>{map[i], map[i + 1], map[i + 2], map[i + 3]};
  };
  // Tile columns fall at 16..31 and 32..47 of the screen, rows at 0..31 and 32..63.
  EXPECT_EQ(at(20, 10)[3], 0.0f) << "no grain: clear";
  const std::array<float, 4> red = at(40, 10), green = at(20, 50), yellow = at(40, 50);
  EXPECT_GT(red[0], 0.9f);
  EXPECT_LT(red[1], 0.2f) << "32 levels or more: red";
  EXPECT_GT(green[1], 0.8f);
  EXPECT_LT(green[0], 0.2f) << "2 levels: green";
  EXPECT_GT(yellow[0], 0.9f);
  EXPECT_GT(yellow[1], 0.8f) << "8 levels: yellow";
  EXPECT_EQ(at(5, 30)[3], 0.0f) << "beside the picture nothing is laid";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The maps of a group's film made through their passes: a tile's grain raised toward its grainiest neighbour's,
// its order among the tiles, and a steering picture kept in the group's record; a bake without rays makes none.
TEST_F(PaintingGrainTest, AGroupsMapsAndSteeringFromItsFilm) {
  const auto made = [&](const char* fragment) {
    return device().createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA32Float, false, false, false, false,
                                   1);
  };
  const GrainPasses grain{made("paintingGrainGuideFragment"), made("paintingGrainTileFragment"),
                          made("paintingGrainBlockFragment"), made("paintingGrainRankFragment"),
                          made("paintingSteerFragment")};
  RaysBake bake;
  bake.film = film();
  bake.width = bake.height = kSide;
  GrainMaps maps;
  SteeringRecord record;
  bool madeMaps = true, steered = true;
  EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
    madeMaps = maps.make(device(), passes, grain, bake, 1.0f, kTile);
  }));
  EXPECT_FALSE(madeMaps) << "no rays yet";
  EXPECT_EQ(maps.grainMap(), nullptr);

  bake.progress.raysPerPixel = static_cast<std::uint64_t>(kRays);
  std::shared_ptr<PixelsBack> grainBack, orderBack, steerBack;
  EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
    madeMaps = maps.make(device(), passes, grain, bake, 1.0f, kTile);
    steered = maps.steer(device(), passes, grain, record, bake, 0.1f);
    if (!madeMaps || !steered) return;
    grainBack = passes.readBack(*maps.grainMap(), PixelRect{});
    orderBack = passes.readBack(*maps.importanceMap(), PixelRect{});
    steerBack = passes.readBack(*record.picture, PixelRect{});
  }));
  ASSERT_TRUE(madeMaps && steered) << said();
  EXPECT_EQ(maps.grainMap()->description().width, kTiles);
  const std::size_t tiles = kTiles * kTiles;
  const std::vector<float> grainMap = pixelsToFloats(grainBack.get(), tiles, false);
  const std::vector<float> order = pixelsToFloats(orderBack.get(), tiles, false);
  const std::vector<float> steering = pixelsToFloats(steerBack.get(), tiles, false);
  ASSERT_EQ(steering.size(), tiles * 4);
  for (std::size_t t = 0; t < tiles; ++t) {
    // Every tile is the grainiest one's neighbour here: it takes at least half of its 35 levels.
    const float expected = std::max(kGrain[t], 0.5f * kGrain[1]);
    EXPECT_NEAR(grainMap[t * 4], expected, 0.05f * expected) << t;
    EXPECT_NEAR(grainMap[t * 4 + 1], kGrain[t], 0.05f + 0.01f * kGrain[t]) << "its own grain beside, " << t;
    EXPECT_NEAR(order[t * 4], std::min(1.0f, std::log2(expected / 0.5f) / 6.0f), 0.01f) << t;
    EXPECT_EQ(steering[t * 4], t == 1 ? 1.0f : 0.0f) << "only the top tenth of the order, the grainiest, " << t;
  }
  EXPECT_TRUE(record.steered);
  EXPECT_EQ(record.raysWhenSteered, static_cast<std::uint64_t>(kRays));
  EXPECT_EQ(record.width, kSide);
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
