// The cut gem a struck Catch faller breaks into, its cells and the screen tiles its shards cover.
#include "places/vol2/ShardCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace lum {
namespace {

// The cut is checked only by its counts, its extent and the winding of its faces, not by vertex
// positions.
TEST(ShardCells, TheTemplateIsACutGem) {
  const GemCut& cut = gemCut();
  EXPECT_EQ(cut.vertices.size(), 41u);
  ASSERT_EQ(cut.faces.size(), 25u);
  double widest = 0;
  double lowest = 0;
  for (const CellPoint& v : cut.vertices) {
    // hypot of x and z is a vertex's distance from the vertical axis. lowest starts at 0, so only
    // vertices below y = 0 can lower it.
    widest = std::max(widest, std::hypot(v[0], v[2]));
    lowest = std::min(lowest, v[1]);
  }
  EXPECT_NEAR(widest, 1.056541, 5e-7);
  EXPECT_NEAR(lowest, -0.861655, 5e-7);
  // The table's octagon, the crown's eight triangles and eight seven-cornered facets, the pavilion's eight
  // five-cornered facets: the girdle and the lowest ring meet the body only along edges.
  std::map<std::size_t, int> corners;
  // Builds a histogram of faces by corner count. A face with an unexpected corner count adds a
  // key, which makes the map comparison fail.
  for (const CellFace& face : cut.faces) ++corners[face.polygon.size()];
  // 8 triangles, 8 five-cornered facets, 8 seven-cornered facets and 1 octagon make the 25 faces
  // asserted above.
  EXPECT_EQ(corners, (std::map<std::size_t, int>{{3, 8}, {5, 8}, {7, 8}, {8, 1}}));
  EXPECT_EQ(cut.faces[0].polygon.size(), 8u) << "the table comes first";
  // Every face's corners turn counter-clockwise seen from outside.
  for (const CellFace& face : cut.faces) {
    const CellPoint& a = face.polygon[0];
    const CellPoint& b = face.polygon[1];
    const CellPoint& c = face.polygon[2];
    const std::array<double, 3> ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const std::array<double, 3> ac{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // turn is the normal dotted with ab × ac. It is positive when a, b, c wind counter-clockwise
    // seen from the side the normal points to. Only each face's first three corners are checked.
    const double turn = face.normal[0] * (ab[1] * ac[2] - ab[2] * ac[1]) +
                        face.normal[1] * (ab[2] * ac[0] - ab[0] * ac[2]) +
                        face.normal[2] * (ab[0] * ac[1] - ab[1] * ac[0]);
    EXPECT_GT(turn, 0.0);
  }
}

TEST(ShardCells, InsideIsBelowTheTableAndWithinEveryFacet) {
  struct Case {
    const char* label;
    float x, y, z;
    bool inside;
  };
  // The table lies at y = 0.28, so 0.2801 is outside by 1e-4. The girdle point at x = 1 is inside
  // and 1.001 is not.
  const Case cases[] = {
      {"the centre", 0, 0, 0, true},
      {"on the table", 0, 0.28f, 0, true},
      {"just above the table", 0, 0.2801f, 0, false},
      {"on the girdle", 1, 0, 0, true},
      {"past the girdle", 1.001f, 0, 0, false},
      {"near the point", 0, -0.85f, 0, true},
      {"below the point", 0, -0.87f, 0, false},
      {"a corner of the crown's rim", 0.95f, 0.1f, 0.0f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(insideGem(c.x, c.y, c.z), c.inside) << c.label;
}

TEST(ShardCells, ThePlanesAreHandedOutTableFirst) {
  // Zero-initialised, so any row gemPlanes does not write reads back as all zeros.
  float planes[50][4] = {};
  // Room for one plane writes only the table: normal (0, 1, 0) at offset 0.28.
  gemPlanes(planes, 1);
  EXPECT_EQ(planes[0][1], 1.0f);
  EXPECT_EQ(planes[0][3], 0.28f);
  EXPECT_EQ(planes[1][3], 0.0f) << "only the table";
  // With room for 50, it writes 41 rows: the table, then five groups of eight starting at rows 1,
  // 9, 17, 25 and 33. The assertions sample one plane from several groups.
  gemPlanes(planes, 50);
  EXPECT_NEAR(planes[1][3], 0.566406f, 1e-6f);
  EXPECT_NEAR(planes[9][3], 0.342020f, 1e-6f);
  // Plane 17 lies at distance 1, where the girdle cases of the inside test turn from inside to
  // outside.
  EXPECT_NEAR(planes[17][3], 1.0f, 1e-6f);
  EXPECT_NEAR(planes[25][3], 0.652760f, 1e-6f);
  EXPECT_NEAR(planes[40][3], 0.675590f, 1e-6f);
  EXPECT_EQ(planes[41][3], 0.0f) << "41 planes, no more";
  // Every normal has unit length, so the fourth component is the plane's distance from the origin.
  for (int i = 0; i < 41; ++i) EXPECT_NEAR(std::hypot(planes[i][0], planes[i][1], planes[i][2]), 1.0f, 1e-6f) << i;
}

TEST(ShardCells, OnePointTakesTheWholeGem) {
  const GemPoint points[1] = {{0.1f, -0.2f, 0.05f}};
  ShardCell cell;
  // cutShardCells returns how many cells it wrote.
  ASSERT_EQ(cutShardCells(points, 1, &cell, 1), 1u);
  EXPECT_EQ(cell.faceCount, 25);
  double mean[3] = {0, 0, 0};
  for (const CellPoint& v : gemCut().vertices)
    for (int a = 0; a < 3; ++a) mean[a] += v[std::size_t(a)] / 41.0;
  // The centre is the plain mean of the 41 vertices, not a volume centroid.
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(cell.centre[a], mean[a], 1e-6) << a;
  EXPECT_EQ(cell.planes[0][1], 1.0f) << "the table, seen from the centre";
  // The planes are given relative to the centre. For n = (0, 1, 0) and n·p = 0.28, moving the
  // origin to c gives an offset of 0.28 − c[1].
  EXPECT_NEAR(cell.planes[0][3], 0.28f - cell.centre[1], 1e-6f);
}

TEST(ShardCells, PointsShareTheGemBetweenThem) {
  // Two points mirrored across x = 0 split the gem in halves that mirror each other.
  const GemPoint pair[2] = {{{-0.4f, 0.0f, 0.1f}}, {{0.4f, 0.0f, 0.1f}}};
  ShardCell halves[2];
  // The points sit at x = −0.4 and x = 0.4, so the halfway plane is x = 0.
  ASSERT_EQ(cutShardCells(pair, 2, halves, 2), 2u);
  EXPECT_EQ(halves[0].faceCount, halves[1].faceCount);
  EXPECT_NEAR(halves[0].centre[0], -halves[1].centre[0], 1e-6f);
  EXPECT_LT(halves[0].centre[0], 0.0f);
  EXPECT_NEAR(halves[0].radius, halves[1].radius, 1e-6f);
  const int last = halves[0].faceCount - 1;
  // The cutting plane follows the gem's own faces. For the point at −0.4, its normal points +x,
  // toward its twin.
  EXPECT_EQ(halves[0].planes[last][0], 1.0f) << "the halfway plane comes last and faces the other point";

  // Points closer than 1e-7 do not cut each other.
  const GemPoint twins[2] = {{{0.2f, 0.0f, 0.0f}}, {{0.2f, 0.0f, 0.0f}}};
  ShardCell both[2];
  // The twins are 0 apart, under the 1e-7 limit. Neither clips the other, so each keeps all 25
  // faces.
  ASSERT_EQ(cutShardCells(twins, 2, both, 2), 2u);
  EXPECT_EQ(both[0].faceCount, 25);
  EXPECT_EQ(both[1].faceCount, 25);

  // A ring of points: every cell lies inside the gem, and no more are written than there is room for.
  GemPoint ring[12];
  for (int i = 0; i < 12; ++i) {
    // The step is π/6, so twelve points go once round a circle of radius 0.6. Their heights cycle
    // through −0.1, −0.05 and 0.
    const double a = i * 0.5235987755982988;
    ring[i][0] = float(0.6 * std::cos(a));
    ring[i][1] = float(-0.1 + 0.05 * (i % 3));
    ring[i][2] = float(0.6 * std::sin(a));
  }
  ShardCell cells[12];
  // With room for only 5 cells, 5 are written even though 12 points were given.
  EXPECT_EQ(cutShardCells(ring, 12, cells, 5), 5u);
  ASSERT_EQ(cutShardCells(ring, 12, cells, 12), 12u);
  for (const ShardCell& cell : cells) {
    EXPECT_TRUE(insideGem(cell.centre[0], cell.centre[1], cell.centre[2]));
    // A closed convex cell needs at least four planes.
    EXPECT_GE(cell.faceCount, 4);
    EXPECT_LT(cell.radius, 1.0f);
  }
  // A null point list or a null output gives 0 cells.
  EXPECT_EQ(cutShardCells(nullptr, 12, cells, 12), 0u);
  EXPECT_EQ(cutShardCells(ring, 12, nullptr, 12), 0u);
}

// Only the centre and size are set. Every other field keeps its default.
CatchShardRecord shardAt(float x, float y, float z, float r) {
  CatchShardRecord shard;
  shard.centre[0] = x;
  shard.centre[1] = y;
  shard.centre[2] = z;
  shard.size = r;
  return shard;
}

// The grid has 20 rows by 32 columns, so a shard marking every tile counts 640.
int tilesMarked(const ShardTileMasks& masks, int shard) {
  int marked = 0;
  for (int row = 0; row < ShardTileMasks::kRows; ++row)
    for (int column = 0; column < ShardTileMasks::kColumns; ++column) marked += masks.marks(row, column, shard);
  return marked;
}

TEST(ShardCells, EachShardMarksTheTilesItMayCover) {
  const float aspect = 16.0f / 9.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<CatchShardRecord> shards = {
      shardAt(0, 0, -0.9f, 0.1f),        // small, at the centre
      shardAt(5.0f, 2.8f, -0.9f, 0.1f),  // near the top right corner
      shardAt(0, 0, 9.0f, 0.5f),         // behind the eye
      shardAt(0, 0, 7.0f, 0.5f),         // reaching the eye's plane
      shardAt(0, 0, -0.9f, nan),         // not a number
      shardAt(40, 0, -0.9f, 0.1f),       // far off to the right
  };
  ShardTileMasks masks;
  shardTileMasks(shards.data(), shards.size(), aspect, masks);
  // The centre shard must mark one of the middle tiles: rows 9–10 of 20, columns 15–16 of 32.
  EXPECT_TRUE(masks.marks(9, 15, 0) || masks.marks(10, 16, 0));
  EXPECT_LE(tilesMarked(masks, 0), 9) << "a small shard covers a few tiles";
  EXPECT_FALSE(masks.marks(0, 0, 0));
  // Row 0 is the top of the screen, so the top-right shard marks near (0, 31) and not the
  // bottom-left (19, 0).
  EXPECT_TRUE(masks.marks(0, 31, 1) || masks.marks(1, 30, 1));
  EXPECT_FALSE(masks.marks(19, 0, 1));
  EXPECT_EQ(tilesMarked(masks, 2), 0);
  // A shard reaching the eye's plane, or one whose size is NaN, marks every tile.
  EXPECT_EQ(tilesMarked(masks, 3), 640);
  EXPECT_EQ(tilesMarked(masks, 4), 640);
  EXPECT_EQ(tilesMarked(masks, 5), 0);

  std::vector<CatchShardRecord> many(120, shardAt(0, 0, -0.9f, 0.1f));
  shardTileMasks(many.data(), many.size(), nan, masks);
  // A NaN aspect also marks the whole screen.
  EXPECT_EQ(tilesMarked(masks, 95), 640) << "no aspect: the whole screen";
  const std::uint32_t* words = masks.words;
  // 1920 words are 640 tiles × 3 words. Three 32-bit words hold 96 shards, so shards from index 96
  // on set no bit.
  EXPECT_TRUE(std::all_of(words, words + 1920, [](std::uint32_t w) { return w == 0xFFFFFFFFu; }))
      << "the first 96 shards only, in all three words";
  // Even with a null shard list, every mask word is cleared.
  shardTileMasks(nullptr, 5, aspect, masks);
  EXPECT_TRUE(std::all_of(words, words + 1920, [](std::uint32_t w) { return w == 0; }));
}

}  // namespace
}  // namespace lum
