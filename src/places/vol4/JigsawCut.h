#pragma once
// The jigsaw's cut: cols x rows cells, each a piece with four sides, straight on the board's border and a tab
// or a blank inside it, the tab of one piece the exact blank of its neighbour. The shapes depend only on the
// cut and its seed, so the same window keeps the same pieces from puzzle to puzzle.
#include <cstdint>
#include <vector>

namespace lum {

// A point in grid coordinates: x from 0 to cols, y from 0 to rows, row 0 at the top of the picture.
struct CutPoint {
  double x = 0;
  double y = 0;
};

// The eight floats of a piece vertex: offset from the piece's centre in piece widths (x, y), where it lies on
// the whole picture (u, v), the outward normal in the piece's plane (0 on the top face), 1 on the top face and
// the sides' upper rim (0 on their lower rim), and the piece's index.
inline constexpr std::uint32_t kPieceVertexFloats = 8;

// The 49 points (along, across) of the edge with this key, from (0, 0) to (1, 0).
std::vector<CutPoint> edgeCurve(std::uint32_t key);
// The outline of one piece, clockwise on the picture, starting at its top-left corner.
std::vector<CutPoint> pieceOutline(std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t rows,
                                   std::uint32_t seed);
// Triangles (three point indices each) covering a simple outline, every one turning the outline's way.
std::vector<std::uint32_t> earClip(const std::vector<CutPoint>& outline);
// The top faces and the bevelled sides of every piece as plain triangle lists of piece vertices, pieces in index
// order; `aspect` is a piece's height over its width.
struct CutMeshes {
  std::vector<float> tops;
  std::vector<float> sides;
};
CutMeshes cutPieces(std::uint32_t cols, std::uint32_t rows, std::uint32_t seed, double aspect);

}  // namespace lum
