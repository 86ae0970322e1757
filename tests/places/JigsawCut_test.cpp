// The jigsaw's cut: neighbours share each inner edge's curve point for point, border sides are straight, the
// ear clipping covers each outline with triangles that turn its way, and the meshes carry what the shaders read.
#include "places/vol4/JigsawCut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// One fixed seed keeps every outline reproducible, and the neighbour test relies on separate calls
// with the same seed producing matching curves along shared edges.
constexpr std::uint32_t kSeed = 12345;

// This is the shoelace formula for signed area. The modulo pairs the last point with the first.
// For example, the square (0,0),(1,0),(1,1),(0,1) sums 0+1+1+0 = 2 and gives an area of 1, which
// is positive because it turns counter-clockwise.
double area(const std::vector<CutPoint>& outline) {
  double sum = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const CutPoint& a = outline[i];
    const CutPoint& b = outline[(i + 1) % outline.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return 0.5 * sum;
}

TEST(JigsawCut, NeighboursShareEachInnerEdgeTraversedInReverse) {
  const std::uint32_t cols = 21, rows = 14;
  // The right side of (3, 5) against the left side of (4, 5), and the bottom of (3, 5) against the top of (3, 6).
  const std::vector<CutPoint> piece = pieceOutline(3, 5, cols, rows, kSeed);
  const std::vector<CutPoint> right = pieceOutline(4, 5, cols, rows, kSeed);
  const std::vector<CutPoint> below = pieceOutline(3, 6, cols, rows, kSeed);
  // An inner piece has four sides of 48 points each, and side k starts at index 48k.
  ASSERT_EQ(piece.size(), 4u * 48u);
  // Each side takes 49 points so that the corner where the next side begins is included. For side
  // 3, the indices run from 144 to 192, and 192 wraps back to point 0.
  const auto side = [](const std::vector<CutPoint>& outline, int k) {
    std::vector<CutPoint> points;
    for (int i = 0; i <= 48; ++i) points.push_back(outline[std::size_t((48 * k + i) % outline.size())]);
    return points;
  };
  const struct {
    const char* name;
    std::vector<CutPoint> mine;
    std::vector<CutPoint> theirs;
  } shared[] = {{"right against left", side(piece, 1), side(right, 3)},
                {"bottom against top", side(piece, 2), side(below, 0)}};
  for (const auto& edge : shared) {
    for (std::size_t i = 0; i < 49; ++i) {
      const CutPoint& a = edge.mine[i];
      // The neighbour walks the shared edge the other way, so point i on this side meets point 48
      // - i on theirs. The 1e-12 tolerance allows only rounding differences.
      const CutPoint& b = edge.theirs[48 - i];
      EXPECT_NEAR(a.x, b.x, 1e-12) << edge.name << " point " << i;
      EXPECT_NEAR(a.y, b.y, 1e-12) << edge.name << " point " << i;
    }
  }
  // The first 48 points are the top side, which lies along y = 5 for row 5. A point more than 0.2
  // off that line shows that the curve bulges in or out.
  const bool tabbed =
      std::any_of(piece.begin(), piece.begin() + 48, [](const CutPoint& p) { return std::abs(p.y - 5) > 0.2; });
  EXPECT_TRUE(tabbed) << "an inner side carries a tab or a blank";
}

TEST(JigsawCut, CornerPiecesHaveTwoStraightSidesAndStartAtTheirTopLeft) {
  const std::vector<CutPoint> corner = pieceOutline(0, 0, 10, 7, kSeed);
  // There are 2*48 + 2 points because the two inner sides keep 48 points each, while the two
  // straight border sides add only two points between them.
  ASSERT_EQ(corner.size(), 2u * 48u + 2u);
  EXPECT_EQ(corner[0].x, 0.0);
  EXPECT_EQ(corner[0].y, 0.0);
  // Column 10 lies outside a board that is 10 columns wide, so no outline is produced.
  EXPECT_TRUE(pieceOutline(10, 0, 10, 7, kSeed).empty());
  const std::vector<CutPoint> inner = pieceOutline(4, 3, 10, 7, kSeed);
  // The outline starts at the cell's top-left corner, measured in cell units.
  EXPECT_NEAR(inner[0].x, 4.0, 1e-12);
  EXPECT_NEAR(inner[0].y, 3.0, 1e-12);
}

TEST(JigsawCut, EarClippingCoversTheOutlineWithTrianglesTurningItsWay) {
  for (const auto& [col, row] : {std::pair{0u, 0u}, std::pair{4u, 3u}, std::pair{9u, 6u}}) {
    const std::vector<CutPoint> outline = pieceOutline(col, row, 10, 7, kSeed);
    const std::vector<std::uint32_t> triangles = earClip(outline);
    ASSERT_EQ(triangles.size() % 3, 0u);
    double covered = 0;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
      const CutPoint& a = outline[triangles[t]];
      const CutPoint& b = outline[triangles[t + 1]];
      const CutPoint& c = outline[triangles[t + 2]];
      // This is twice the triangle's signed area. When every triangle is positive and their sum
      // matches the outline's signed area, the triangles turn the outline's way and cover the same
      // area.
      const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      EXPECT_GT(turn, 0.0);
      covered += 0.5 * turn;
    }
    EXPECT_NEAR(covered, area(outline), 1e-9) << "piece " << col << ", " << row;
  }
}

TEST(JigsawCut, MeshesCarryEachPiecesIndexAndTheWholePictureAcrossTheBoard) {
  const std::uint32_t cols = 10, rows = 7;
  const CutMeshes meshes = cutPieces(cols, rows, kSeed, 1.0);
  ASSERT_FALSE(meshes.tops.empty());
  // The side mesh must be a whole number of six-vertex groups.
  ASSERT_EQ(meshes.sides.size() % (6 * kPieceVertexFloats), 0u);
  float least[2] = {1, 1}, most[2] = {0, 0};
  float lastIndex = 0;
  // The floats read here are, in order: 0 and 1, the offset from the piece's centre; 2 and 3,
  // picture coordinates across the board; 4 and 6, which are fixed at 0 and 1; and 7, the piece
  // index.
  for (std::size_t v = 0; v < meshes.tops.size(); v += kPieceVertexFloats) {
    const float* vertex = &meshes.tops[v];
    for (int k = 0; k < 2; ++k) {
      least[k] = std::min(least[k], vertex[2 + k]);
      most[k] = std::max(most[k], vertex[2 + k]);
    }
    EXPECT_EQ(vertex[4], 0.0f);
    EXPECT_EQ(vertex[6], 1.0f);
    EXPECT_GE(vertex[7], lastIndex) << "pieces one after the other in index order";
    lastIndex = vertex[7];
    // Offsets from the piece's own centre stay within its cell and a tab.
    EXPECT_LE(std::abs(vertex[0]), 0.8f);
    EXPECT_LE(std::abs(vertex[1]), 0.8f);
  }
  // With 10 by 7 pieces, the last index is 69.
  EXPECT_EQ(lastIndex, float(cols * rows - 1));
  EXPECT_FLOAT_EQ(least[0], 0.0f);
  EXPECT_FLOAT_EQ(most[0], 1.0f);
  EXPECT_FLOAT_EQ(least[1], 0.0f);
  EXPECT_FLOAT_EQ(most[1], 1.0f);
}

}  // namespace
}  // namespace lum
