// The output pass's arithmetic: where the picture lands in each repeat tile, when it is stretched, and how tiles
// are cut at the screen's edges.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/vulkan/OutputPass.h"

namespace lum::vulkan::detail {
namespace {

using Area = std::array<float, 4>;

// One row of the table: the picture's size, the size asked of the output, the screen tiles to fill
// (empty means none), whether the pass may stretch, and the expected scaled flag and areas. As the
// rows show, a picture is stretched only when scaling is allowed, it is not empty, and it is
// smaller than the asked size in at least one side (799x600 against 800x600 is enough).
struct BlockCase {
  const char* name;
  PixelSize picture;
  PixelSize asked;
  std::vector<PixelRect> clipped;
  bool scalesUp;
  std::uint32_t scaledFlag;
  std::vector<Area> areas;
};

class PresentBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(PresentBlocks, PlaceThePictureInEachTile) {
  const BlockCase& c = GetParam();
  // A list that held other blocks is refilled, as the output pass refills the one it kept from the last frame.
  std::vector<PresentBlock> blocks(3);
  // Blocks and areas are compared by index, so each area must line up with its tile in order.
  presentBlocks(c.picture, c.asked, c.clipped, c.scalesUp, blocks);
  // With no tiles there is still exactly one block. Its area is all zeros unless stretched, when
  // it is the asked size, as in halfSizeStretched: {0, 0, 800, 600}.
  ASSERT_EQ(blocks.size(), c.areas.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    // A tile's area keeps the shape and is centred on the long side, with sizes and offsets cut
    // down to whole pixels. wideInSquareTile: 1000 wide gives 1000*1080/1920 = 562.5, so 562 high
    // and (1000-562)/2 = 219 down. tallInWideTile: 500*1080/1920 = 281.25, so 281 wide and
    // 100+(1000-281)/2 = 459.5, so 459 across. A stretched picture fits the asked shape, not its
    // own: 960x270 in stretchedIntoTwoBands is laid out as 16:9, 960x540 centred at 480.
    EXPECT_EQ(blocks[i].area, c.areas[i]);
    // A stretched picture's areas each get a band of the picture's height, one under the other.
    const std::uint32_t bandTop = c.scaledFlag * c.picture.height * static_cast<std::uint32_t>(i);
    // With stretchedIntoTwoBands the band tops are 0 and 270, and without stretching every top is
    // 0.
    EXPECT_EQ(blocks[i].picture,
              (std::array<std::uint32_t, 4>{c.picture.width, c.picture.height, c.scaledFlag, bandTop}));
    // Every block, stretched or not, carries the same colour conversion.
    EXPECT_EQ(blocks[i].toScreen, kDisplayP3ToSrgb);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentBlocks,
    ::testing::Values(
        BlockCase{"copiedTexelForTexel", {800, 600}, {800, 600}, {}, false, 0, {{0, 0, 0, 0}}},
        BlockCase{"largerStaysOneToOne", {1000, 700}, {800, 600}, {}, true, 0, {{0, 0, 0, 0}}},
        BlockCase{"smallerWithoutScaling", {400, 300}, {800, 600}, {}, false, 0, {{0, 0, 0, 0}}},
        BlockCase{"halfSizeStretched", {400, 300}, {800, 600}, {}, true, 1, {{0, 0, 800, 600}}},
        BlockCase{"narrowerOnlyStretched", {799, 600}, {800, 600}, {}, true, 1, {{0, 0, 800, 600}}},
        BlockCase{"emptyPictureNotStretched", {0, 0}, {800, 600}, {}, true, 0, {{0, 0, 0, 0}}},
        BlockCase{"wideInSquareTile", {1920, 1080}, {1920, 1080}, {{0, 0, 1000, 1000}}, false, 0,
                  {{0, 219, 1000, 562}}},
        BlockCase{"tallInWideTile", {1080, 1920}, {1080, 1920}, {{100, 50, 1000, 500}}, false, 0,
                  {{459, 50, 281, 500}}},
        BlockCase{"twoShapesFittedEach", {1600, 900}, {1600, 900}, {{0, 0, 1600, 900}, {1600, 0, 900, 1600}}, false,
                  0, {{0, 0, 1600, 900}, {1600, 547, 900, 506}}},
        BlockCase{"stretchedFitsTheAskedShape", {960, 270}, {1920, 1080}, {{0, 0, 1000, 1000}}, true, 1,
                  {{0, 219, 1000, 562}}},
        BlockCase{"stretchedIntoTwoBands", {960, 270}, {1920, 1080}, {{0, 0, 1920, 540}, {0, 540, 1920, 540}},
                  true, 1, {{480, 0, 960, 540}, {480, 540, 960, 540}}},
        BlockCase{"zeroPictureInTileCopiesNothing", {0, 0}, {800, 600}, {{10, 20, 300, 200}}, false, 0,
                  {{10, 20, 0, 0}}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string{info.param.name}; });

// Screen tiles given to clipTiles and the list it must produce. All cases clip against a 1280x720
// screen.
struct ClipCase {
  const char* name;
  std::vector<PixelRect> tiles;
  std::vector<PixelRect> clipped;
};

class ClipTiles : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTiles, CutAtTheScreenEdges) {
  // Starts non-empty so the test also shows that clipTiles replaces the list's contents rather
  // than appending to them.
  std::vector<PixelRect> clipped{{1, 2, 3, 4}};
  clipTiles(GetParam().tiles, {1280, 720}, clipped);
  // reachingPast keeps its corner and shrinks to 1280-1000 = 280 by 720-600 = 120. A tile that
  // starts exactly at x 1280 or y 720 is dropped. In farEdgeDoesNotWrap, 0xFFFFFFF0 + 0x20 wraps
  // to 0x10 in 32 bits, which would look like it lies on the screen, yet both tiles must be
  // dropped.
  EXPECT_EQ(clipped, GetParam().clipped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTiles,
    ::testing::Values(ClipCase{"inside", {{0, 0, 640, 720}, {640, 0, 640, 720}}, {{0, 0, 640, 720}, {640, 0, 640, 720}}},
                      ClipCase{"reachingPast", {{1000, 600, 500, 500}}, {{1000, 600, 280, 120}}},
                      ClipCase{"whollyOutsideDropped", {{1280, 0, 10, 10}, {0, 0, 10, 10}, {5, 720, 10, 10}},
                               {{0, 0, 10, 10}}},
                      ClipCase{"emptyTileDropped", {{10, 10, 0, 5}}, {}},
                      ClipCase{"farEdgeDoesNotWrap", {{0xFFFFFFF0u, 0, 0x20u, 10}, {0, 0xFFFFFFF0u, 10, 0x20u}}, {}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace lum::vulkan::detail
