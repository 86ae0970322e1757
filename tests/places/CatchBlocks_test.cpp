// What the Catch's shaders are handed: the gems, glows and glints of the uniform block and the shard block.
#include "places/vol2/CatchBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace lum {
namespace {

TEST(CatchBlocks, TheUniformBlockHoldsEveryGemAndZeroPastThem) {
  const CatchWorld world(1);
  auto block = std::make_unique<CatchUniforms>();
  // Packs the world into the block at 12.5 s.
  packUniforms(world, 12.5f, *block);
  EXPECT_EQ(block->gemCount, 6.0f);
  EXPECT_EQ(block->seconds, 12.5f);
  EXPECT_EQ(block->scaleX, 1.0f);
  EXPECT_EQ(block->scaleY, 1.0f);
  EXPECT_NEAR(block->aspect, 16.0f / 9.0f, 1e-6f);
  for (int i = 0; i < 6; ++i) {
    const CatchGem& gem = world.gems()[std::size_t(i)];
    const CatchGemRecord& record = block->gems[i];
    EXPECT_EQ(record.position[0], gem.x);
    EXPECT_EQ(record.radius, gem.radius);
    EXPECT_EQ(record.kind, float(gem.kind));
    // Every gem of the unmoved world is packed with refraction 2.417.
    EXPECT_EQ(record.refraction, 2.417f) << "walkers shine like diamonds";
    // Dark gems absorb and glow dimly, between 0.55 and 1 times 0.12; the others glow at 2.6 with
    // dispersion 0.028.
    if (gem.kind == CatchGem::DarkGem) {
      EXPECT_EQ(record.absorption[1], 5.8f);
      EXPECT_GT(record.glow[0], 0.12f * 0.55f - 1e-6f);
      EXPECT_LT(record.glow[0], 0.12f + 1e-6f);
    } else {
      EXPECT_EQ(record.glow[0], 2.6f);
      EXPECT_EQ(record.dispersion, 0.028f);
    }
  }
  // The 26 records from the seventh on must be all zero bytes, so no record is left over from an
  // earlier packing.
  const unsigned char* seventh = reinterpret_cast<const unsigned char*>(&block->gems[6]);
  EXPECT_TRUE(std::all_of(seventh, seventh + 26 * sizeof(CatchGemRecord), [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(block->planes[0][1], 1.0f);
  EXPECT_EQ(block->planes[0][3], 0.28f);
  EXPECT_NEAR(block->planes[17][3], 1.0f, 1e-6f);
}

TEST(CatchBlocks, AFallerDullsAsItFalls) {
  struct Case {
    float share;  // of the view's height, from the bottom
    float refraction;
    float brilliance;
  };
  // From the cases: at the top a faller keeps refraction 2.417 and full brilliance, at a share of
  // 0.51 it has lost half of 0.897 and half its brilliance, and near the bottom it reaches 1.52
  // with no brilliance.
  const Case cases[] = {{1.0f, 2.417f, 1.0f}, {0.51f, 2.417f - 0.897f * 0.5f, 0.5f}, {0.05f, 1.52f, 0.0f}};
  for (const Case& c : cases) {
    CatchWorld world(1);
    world.gems().clear();
    world.addFaller(0);
    const float h = CatchWorld::viewHalfHeight(-0.9f);
    // The gem's height is set as a share of the way from the bottom, -h, to the top, h.
    world.gems()[0].y = -h + 2 * h * c.share;
    auto block = std::make_unique<CatchUniforms>();
    packUniforms(world, 0, *block);
    EXPECT_NEAR(block->gems[0].refraction, c.refraction, 1e-4f) << c.share;
    EXPECT_NEAR(block->gems[0].brilliance, c.brilliance, 1e-4f) << c.share;
    // A faller never glows, whatever its height.
    EXPECT_EQ(block->gems[0].glow[0], 0.0f);
  }
}

TEST(CatchBlocks, GlintsCrackleBetweenTravellersAndDarkGemsThatComeClose) {
  struct Case {
    float apart;
    bool glint;
  };
  // Radii 0.25 and 0.3: 1.0 - 1.05654 × 0.55 = 0.419 is within 0.55, 1.2 is not.
  const Case cases[] = {{1.0f, true}, {1.2f, false}, {0.00001f, false}};
  for (const Case& c : cases) {
    CatchWorld world(1);
    std::vector<CatchGem>& gems = world.gems();
    // Gem 3 serves as the traveller and gem 0 as the dark gem; both are copied, then placed on the
    // x axis `apart` from each other.
    CatchGem traveller = gems[3];
    CatchGem dark = gems[0];
    traveller.radius = 0.25f;
    dark.radius = 0.3f;
    traveller.x = 0;
    traveller.y = 0;
    dark.x = c.apart;
    dark.y = 0;
    // The world is left with only these two gems.
    gems = {traveller, dark};
    auto block = std::make_unique<CatchUniforms>();
    packUniforms(world, 0, *block);
    EXPECT_EQ(block->glintCount, c.glint ? 1.0f : 0.0f) << c.apart;
    if (!c.glint) continue;
    const CatchGlint& glint = block->glints[0];
    // Each end sits at the smaller of apart × radius / 0.55 and 1.05654 × radius from its own
    // gem's centre. With apart 1 that is min(0.455, 0.264) = 0.264 from the traveller.
    EXPECT_NEAR(glint.nearEnd[0], std::min(1.0f * 0.25f / 0.55f, 1.05654f * 0.25f), 1e-5f);
    EXPECT_NEAR(glint.farEnd[0], 1.0f - std::min(1.0f * 0.3f / 0.55f, 1.05654f * 0.3f), 1e-5f);
    EXPECT_GT(glint.strength, 0.0f);
    EXPECT_LE(glint.strength, 1.0f);
  }
  // Many pairs close together: nine glints at most.
  CatchWorld crowded(2);
  std::vector<CatchGem>& gems = crowded.gems();
  for (CatchGem& gem : gems) {
    // All gems are lined up 0.01 apart by id, so every pair is close.
    gem.x = 0.01f * float(gem.id);
    gem.y = 0;
  }
  // Copies of gems 3, 4, 5 and 3 again add more close pairs, yet the count stays capped at nine.
  for (int extra = 0; extra < 4; ++extra) gems.push_back(gems[std::size_t(3 + extra % 3)]);
  auto block = std::make_unique<CatchUniforms>();
  packUniforms(crowded, 0, *block);
  EXPECT_EQ(block->glintCount, 9.0f);
}

TEST(CatchBlocks, BandGlowsAreASteadyPartAndAJump) {
  // From the cases: the steady part is 0.15 times the second argument and scales with the first. A
  // jump is added only when the third argument rises above the second: 0.45 for a rise of 0.35.
  EXPECT_EQ(bandGlow(0, 1, 1), 0.0f);
  EXPECT_NEAR(bandGlow(1, 1, 1), 0.15f, 1e-6f);
  EXPECT_NEAR(bandGlow(1, 0.5f, 0.5f + 0.35f), 0.075f + 0.45f, 1e-6f);
  EXPECT_NEAR(bandGlow(1, 0.5f, 0.2f), 0.075f, 1e-6f) << "a falling band has no jump";
  // The noise is held for a twentieth of a second: 1.0 and 1.04 fall in the same step and 1.06 in
  // the next. Each value lies in [0, 1).
  const float a = glintNoise(3, 5, 1.0f);
  EXPECT_EQ(a, glintNoise(3, 5, 1.04f)) << "the same for a twentieth of a second";
  EXPECT_NE(a, glintNoise(3, 5, 1.06f));
  EXPECT_GE(a, 0.0f);
  EXPECT_LT(a, 1.0f);
}

TEST(CatchBlocks, TheShardBlockListsShardsWithTheirPlanesAndTiles) {
  CatchWorld world(4);
  auto block = std::make_unique<CatchShardBlock>();
  packShards(world, *block);
  // With no shards the count is zero and the tile mask has no bit set.
  EXPECT_EQ(block->count, 0.0f);
  EXPECT_TRUE(std::all_of(std::begin(block->tiles.words), std::end(block->tiles.words),
                          [](std::uint32_t w) { return w == 0; }));
  world.addFaller(0);
  const CatchGem faller = world.gems().back();
  // Shattering a fresh faller against gem 0 makes shards, whose planes and tiles must then appear
  // in the block.
  world.shatter(faller, world.gems()[0]);
  ASSERT_FALSE(world.shards().empty());
  packShards(world, *block);
  EXPECT_EQ(block->count, float(world.shards().size()));
  const CatchShard& first = world.shards()[0];
  EXPECT_EQ(block->shards[0].centre[1], first.y);
  EXPECT_EQ(block->shards[0].planeCount, float(first.planeCount));
  EXPECT_EQ(block->shards[0].absorption[2], 0.13f);
  EXPECT_EQ(block->planes[0][0][3], first.planes[0][3]);
  EXPECT_FALSE(std::all_of(std::begin(block->tiles.words), std::end(block->tiles.words),
                           [](std::uint32_t w) { return w == 0; }));
}

}  // namespace
}  // namespace lum
