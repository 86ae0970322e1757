// The carp print's move list: which tiles are drawn again this frame and from which kept stage, gathered so that
// the five lists cover the picture exactly once, within what the move buffer carries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "painting/CarpMoves.h"
#include "painting/CarpScene.h"

namespace lum {
namespace {

// A settled scene's block, made once: the streamers hanging in a light wind, the road peopled.
const CarpSceneBlock& settledBlock() {
  // Built on the first call only, by settling with seed 5 and filling the block; the scene lives
  // until the program ends, so the returned reference stays valid for every case.
  static const std::unique_ptr<CarpScene> scene = [] {
    auto made = std::make_unique<CarpScene>();
    settleCarpScene(*made, 5);
    fillCarpSceneBlock(*made);
    return made;
  }();
  return scene->block;
}

// The list whose rectangles hold pixel (x, y); -1 when none does.
int listHolding(const CarpMoveList& list, float x, float y) {
  // Lists are searched in order, each over its own range of rects, first[i] to first[i] +
  // count[i].
  for (std::size_t i = 0; i < kCarpMoveLists; ++i) {
    for (std::uint32_t k = list.first[i]; k < list.first[i] + list.count[i]; ++k) {
      const auto& r = list.rects[k];
      // Rectangles are half-open, so a pixel on an edge shared by two rects belongs to only one.
      if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) return static_cast<int>(i);
    }
  }
  return -1;
}

TEST(CarpMoves, TheListsCoverAFullHighPictureOnceWithItsShortBottomRow) {
  // The map starts at one tile; markCarpMoves resizes it to the picture's tiles.
  CarpStageMap map(1, 1);
  CarpMoveList list;
  markCarpMoves(settledBlock(), 1920, 1080, map, list);
  // Tiles are 16 pixels: 1920 / 16 = 120 across, and 1080 / 16 = 67.5 rounds up to 68 rows, the
  // last only 8 pixels high.
  EXPECT_EQ(map.tilesAcross(), 120u);
  EXPECT_EQ(map.tilesDown(), 68u);
  ASSERT_FALSE(list.drawWhole);
  double area = 0, moving = 0;
  float lowest = 0;
  for (std::size_t i = 0; i < kCarpMoveLists; ++i) {
    if (i > 0) {
      // Each list must start where the previous one ends; list 0 holds the still tiles, and the
      // shares of lists 1 to 4 add up to the moving share.
      EXPECT_EQ(list.first[i], list.first[i - 1] + list.count[i - 1]) << "the lists follow each other";
      moving += list.share[i];
    }
    for (std::uint32_t k = list.first[i]; k < list.first[i] + list.count[i]; ++k) {
      const auto& r = list.rects[k];
      area += double(r[2] - r[0]) * double(r[3] - r[1]);
      lowest = std::max(lowest, r[3]);
      EXPECT_LE(r[2], 1920.0f);
      EXPECT_TRUE(r[3] == 1080.0f || std::fmod(r[3], 16.0f) == 0.0f) << "only the bottom row is cut short";
    }
  }
  EXPECT_EQ(list.first[4] + list.count[4], list.rects.size());
  // A total area equal to the picture's, with every rect inside it, is how exact cover is checked.
  EXPECT_NEAR(area, 1920.0 * 1080.0, 0.5) << "every pixel in exactly one list";
  EXPECT_EQ(lowest, 1080.0f);
  EXPECT_NEAR(list.movingShare, moving, 1e-12);
  EXPECT_GT(list.movingShare, 0.0);
  EXPECT_LT(list.movingShare, 1.0);
  EXPECT_NEAR(list.movingShare + list.share[0], 1.0, 1e-9) << "the still list is not counted as moving";
}

TEST(CarpMoves, EachMovingThingIsDrawnFromTheStageBehindIt) {
  const CarpSceneBlock& block = settledBlock();
  CarpStageMap map(1, 1);
  CarpMoveList list;
  const std::uint32_t w = 1280, h = 720;
  markCarpMoves(block, w, h, map, list);
  // Picture places have y up, with the picture's height spanning -1 to 1: at 1280×720, (-1.7,
  // 0.97) lands on pixel (28, 10.8), near the top-left corner.
  const auto pixel = [&](float x, float y) { return std::array<float, 2>{w / 2.0f + x * h / 2, h / 2.0f - y * h / 2}; };
  // The case takes the midpoint of entries 0 and 2 for x and of entries 1 and 3 for y.
  const std::array<float, 4> clump = carpClumpBox(4);
  struct Case {
    const char* what;
    std::array<float, 2> place;
    int list;
  };
  const Case cases[] = {
      {"the sky's top corner, where nothing moves", {-1.7f, 0.97f}, 0},
      {"a far streamer's mouth", {block.chains[0].x[0], block.chains[0].y[0]}, 1},
      {"a clump on the bank", {0.5f * (clump[0] + clump[2]), 0.5f * (clump[1] + clump[3])}, 2},
      {"the boat", {block.boat.placeX, block.boat.placeY}, 3},
      {"the great carp's tail, over the print", {block.chains[4].x[24], block.chains[4].y[24]}, 4},
  };
  for (const Case& c : cases) {
    const std::array<float, 2> p = pixel(c.place[0], c.place[1]);
    EXPECT_EQ(listHolding(list, p[0], p[1]), c.list) << c.what;
  }
}

TEST(CarpMoves, AWalkerCountOutOfRangeMarksNoMoreThanTheRecordsHeld) {
  auto block = std::make_unique<CarpSceneBlock>(settledBlock());
  block->chains[4].x.fill(-50.0f);  // the great carp out of the way, so that the road shows its own marks
  CarpStageMap map(1, 1);
  CarpMoveList none, all;
  // A NaN count must mark no walkers and 1e9 only as many as the block holds; neither may force a
  // whole redraw.
  block->walkerCount = std::numeric_limits<float>::quiet_NaN();
  markCarpMoves(*block, 640, 360, map, none);
  block->walkerCount = 1e9f;
  markCarpMoves(*block, 640, 360, map, all);
  EXPECT_FALSE(none.drawWhole);
  EXPECT_FALSE(all.drawWhole);
  EXPECT_LT(none.share[3], all.share[3]) << "a count that is not a number marks no walker; a huge one all forty";
}

TEST(CarpMoves, AnEmptyPictureCountsAsOnePixel) {
  CarpStageMap map(1, 1);
  CarpMoveList list;
  // A 0×0 picture is treated as 1×1: one tile, and a last rect ending at pixel (1, 1).
  markCarpMoves(settledBlock(), 0, 0, map, list);
  EXPECT_EQ(map.tilesAcross(), 1u);
  EXPECT_EQ(map.tilesDown(), 1u);
  ASSERT_FALSE(list.rects.empty());
  EXPECT_EQ(list.rects.back()[2], 1.0f);
  EXPECT_EQ(list.rects.back()[3], 1.0f);
}

}  // namespace
}  // namespace lum
