/*
 * Cuts a cols by rows grid into jigsaw pieces and turns them into vertex lists. Each inner edge is
 * a spline through control points jittered by hashes of its key. pieceOutline walks a piece's four
 * sides clockwise, using for each shared side the same key as its neighbour, so both trace the
 * same points. earClip triangulates the outline. cutPieces then emits each piece's top triangles,
 * plus a bevelled band of side quads between the outline and a copy pushed inward along the
 * averaged normals. Every vertex is written in the eight-float layout and carries the piece's
 * index.
 */
#include "places/vol4/JigsawCut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "places/vol4/JigsawPuzzle.h"

namespace lum {
namespace {

constexpr std::uint32_t kEdgePoints = 48;  // an edge's points in an outline; its last is the next side's first
constexpr double kInset = 0.06;            // how far the sides' upper rim lies inside the outline, in grid units

std::uint32_t edgeSeed(std::uint32_t seed) { return seed * 0x9E3779B1u; }

// Each horizontal-edge slot owns a block of 32 keys, numbered row-major over cols + 1 columns.
// edgeCurve reads key to key + 3 and edgePoints reads key + 7, so the vertical edge at key + 16
// shares no hashes with it. The unsigned sums wrap.
std::uint32_t horizontalKey(std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t seed) {
  return (col + (cols + 1) * row) * 32u + edgeSeed(seed);
}

std::uint32_t verticalKey(std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t seed) {
  return horizontalKey(col, row, cols, seed) + 16u;
}

void edgePoints(double x0, double y0, bool vertical, std::uint32_t key, bool reversed, std::vector<CutPoint>& out) {
  // The sign puts the bump on one side or the other, so the tab can land on either piece. Both
  // neighbours compute the same sign from the same key.
  const std::vector<CutPoint> curve = edgeCurve(key);
  const double sign = unitHash(key + 7, 0) < 0.5 ? -1.0 : 1.0;
  for (std::uint32_t k = 0; k < kEdgePoints; ++k) {
    // Forward walks points 0 to 47, and reversed walks 48 down to 1. Each side therefore leaves
    // out its far end, which is the next side's first point.
    const CutPoint& c = curve[reversed ? kEdgePoints - k : k];
    // A vertical edge swaps the two axes: along runs down y, and the bump goes along x.
    out.push_back(vertical ? CutPoint{x0 + sign * c.y, y0 + c.x} : CutPoint{x0 + c.x, y0 + sign * c.y});
  }
}

// (b - a) x (c - a), x right and y down: positive where a, b, c turn the way of a clockwise outline.
double turn(const CutPoint& a, const CutPoint& b, const CutPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool strictlyInside(const CutPoint& q, const CutPoint& a, const CutPoint& b, const CutPoint& c) {
  // Points on an edge or at a corner do not count as inside, so collinear outline points never
  // block an ear.
  return turn(a, b, q) > 0 && turn(b, c, q) > 0 && turn(c, a, q) > 0;
}

CutPoint unitNormal(const CutPoint& from, const CutPoint& to) {
  // The normal (dy, -dx) points outward for a clockwise outline in y-down coordinates. Travelling
  // right along a top edge gives (0, -1), which points up the picture.
  const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
  // A segment between repeated points gives a zero normal.
  return length > 1e-12 ? CutPoint{dy / length, -dx / length} : CutPoint{};
}

std::vector<CutPoint> outlineNormals(const std::vector<CutPoint>& outline) {
  const std::size_t n = outline.size();
  std::vector<CutPoint> normals(n);
  for (std::size_t i = 0; i < n; ++i) {
    const CutPoint& p = outline[i];
    const CutPoint arriving = unitNormal(outline[(i + n - 1) % n], p);
    const CutPoint leaving = unitNormal(p, outline[(i + 1) % n]);
    const CutPoint sum{arriving.x + leaving.x, arriving.y + leaving.y};
    const double length = std::hypot(sum.x, sum.y);
    // Each point takes the mean direction of its two segments' normals. Where they cancel, as
    // where the outline doubles back, it takes the leaving segment's normal.
    normals[i] = length > 1e-9 ? CutPoint{sum.x / length, sum.y / length} : leaving;
  }
  return normals;
}

// A piece's cell and the values pushVertex needs to place its vertices; the defaults describe a 1
// by 1 cut.
struct PieceFrame {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  double aspect = 1;
  float index = 0;
};

void pushVertex(std::vector<float>& list, const PieceFrame& piece, const CutPoint& at, CutPoint normal, float rim) {
  if (normal.x != 0 || normal.y != 0) {
    // Vertex y is scaled by aspect below, so the normal's y is divided by aspect and the result
    // renormalised to keep it perpendicular. With aspect 2, (0.6, 0.8) becomes (0.6, 0.4), then
    // about (0.83, 0.55).
    const double ny = piece.aspect > 1e-9 ? normal.y / piece.aspect : normal.y;
    const double length = std::hypot(normal.x, ny);
    normal = length > 1e-12 ? CutPoint{normal.x / length, ny / length} : CutPoint{};
  }
  // x and y are offsets from the cell's centre, with y expressed in piece widths through aspect. u
  // and v place the point on the whole picture, with v flipped because row 0 is the top. Point (0,
  // 0) gives x, y = -0.5, -0.5·aspect and u, v = 0, 1.
  const float vertex[kPieceVertexFloats] = {float(at.x - (piece.col + 0.5)),
                                            float((at.y - (piece.row + 0.5)) * piece.aspect),
                                            float(at.x / piece.cols),
                                            float(1.0 - at.y / piece.rows),
                                            float(normal.x),
                                            float(normal.y),
                                            rim,
                                            piece.index};
  list.insert(list.end(), vertex, vertex + kPieceVertexFloats);
}

}  // namespace

std::vector<CutPoint> edgeCurve(std::uint32_t key) {
  // Each parameter hashes its own key offset. For hashes in [0, 1], the tab's centre e lies in
  // 0.44 to 0.56, its scale s in 0.9 to 1.1, and the shoulders j1 and j2 shift by up to ±0.02.
  const auto u = [](std::uint32_t k) { return unitHash(k, 0); };
  const double e = 0.5 + (u(key) - 0.5) * 0.12;
  const double s = 0.9 + 0.2 * u(key + 1);
  const double j1 = (u(key + 2) - 0.5) * 0.04, j2 = (u(key + 3) - 0.5) * 0.04;
  // The control points run: flat shoulders, a neck narrowing to 0.07·s either side of e, then a
  // head bulging to 0.13·s and peaking 0.255·s across.
  const std::array<CutPoint, 13> control = {{{0, 0},
                                             {0.22, j1},
                                             {e - 0.115 * s, 0},
                                             {e - 0.07 * s, 0.055 * s},
                                             {e - 0.13 * s, 0.15 * s},
                                             {e - 0.085 * s, 0.23 * s},
                                             {e, 0.255 * s},
                                             {e + 0.085 * s, 0.23 * s},
                                             {e + 0.13 * s, 0.15 * s},
                                             {e + 0.07 * s, 0.055 * s},
                                             {e + 0.115 * s, 0},
                                             {0.78, j2},
                                             {1, 0}}};
  const auto at = [&control](int k) {
    // Past either end, the neighbour is mirrored through the end point, so the end segments also
    // have four points.
    if (k < 0) return CutPoint{2 * control[0].x - control[1].x, 2 * control[0].y - control[1].y};
    if (k > 12) return CutPoint{2 * control[12].x - control[11].x, 2 * control[12].y - control[11].y};
    return control[std::size_t(k)];
  };
  std::vector<CutPoint> curve;
  curve.reserve(49);
  // A Catmull-Rom spline: 12 segments of 4 samples each, plus the final point, give the 49 points.
  // At t = 0 the spline equals p1, so each segment starts on its control point.
  for (int k = 0; k < 12; ++k) {
    const CutPoint p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    for (int q = 0; q < 4; ++q) {
      const double t = 0.25 * q, t2 = t * t, t3 = t2 * t;
      const auto spline = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
      };
      curve.push_back({spline(p0.x, p1.x, p2.x, p3.x), spline(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  curve.push_back(control[12]);
  return curve;
}

std::vector<CutPoint> pieceOutline(std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t rows,
                                   std::uint32_t seed) {
  std::vector<CutPoint> outline;
  // A cell outside the grid gets an empty outline.
  if (col >= cols || row >= rows) return outline;
  // A side on the board's border adds only its starting corner, so it becomes a single straight
  // segment to the next side's first point.
  if (row > 0) {
    edgePoints(col, row, false, horizontalKey(col, row, cols, seed), false, outline);
  } else {
    outline.push_back({double(col), 0.0});
  }
  if (col + 1 == cols) {
    outline.push_back({double(cols), double(row)});
  } else {
    edgePoints(col + 1, row, true, verticalKey(col + 1, row, cols, seed), false, outline);
  }
  if (row + 1 == rows) {
    outline.push_back({double(col + 1), double(rows)});
  } else {
    // The bottom and left sides use the keys of the edges below and to the left, walked backward
    // to keep the outline clockwise. The neighbouring pieces walk those same keys forward, so
    // shared edges match point for point.
    edgePoints(col, row + 1, false, horizontalKey(col, row + 1, cols, seed), true, outline);
  }
  if (col > 0) {
    edgePoints(col, row, true, verticalKey(col, row, cols, seed), true, outline);
  } else {
    outline.push_back({0.0, double(row + 1)});
  }
  return outline;
}

std::vector<std::uint32_t> earClip(const std::vector<CutPoint>& outline) {
  std::vector<std::uint32_t> remaining(outline.size());
  for (std::uint32_t i = 0; i < remaining.size(); ++i) remaining[i] = i;
  std::vector<std::uint32_t> triangles;
  // corner(at) is the remaining vertex at position at, together with its neighbours before and
  // after, wrapping around.
  const auto corner = [&](std::size_t at) {
    const std::size_t m = remaining.size();
    return std::array<std::uint32_t, 3>{remaining[(at + m - 1) % m], remaining[at], remaining[(at + 1) % m]};
  };
  const auto cross = [&](const std::array<std::uint32_t, 3>& c) {
    return turn(outline[c[0]], outline[c[1]], outline[c[2]]);
  };
  const auto emit = [&](const std::array<std::uint32_t, 3>& c) {
    // Only triangles with a positive turn are kept; a degenerate or reflex one is dropped.
    if (cross(c) > 0) triangles.insert(triangles.end(), c.begin(), c.end());
  };
  while (remaining.size() >= 4) {
    // ear stays at remaining.size() until an ear is found, and the scan stops at the first one.
    std::size_t flattest = 0, ear = remaining.size();
    double flattestTurn = std::numeric_limits<double>::infinity();
    for (std::size_t at = 0; at < remaining.size() && ear == remaining.size(); ++at) {
      const std::array<std::uint32_t, 3> c = corner(at);
      const double t = cross(c);
      // The flattest corner is remembered as a fallback in case no corner qualifies as an ear.
      if (std::abs(t) < flattestTurn) {
        flattestTurn = std::abs(t);
        flattest = at;
      }
      // Reflex or nearly straight corners cannot be ears.
      if (t <= 1e-14) continue;
      const bool empty = std::none_of(remaining.begin(), remaining.end(), [&](std::uint32_t q) {
        return q != c[0] && q != c[1] && q != c[2] &&
               strictlyInside(outline[q], outline[c[0]], outline[c[1]], outline[c[2]]);
      });
      if (empty) ear = at;
    }
    // With no ear, the flattest corner is cut anyway so that every pass removes one point. Its
    // triangle is kept only if it turns clockwise.
    const std::size_t cut = ear < remaining.size() ? ear : flattest;
    emit(corner(cut));
    remaining.erase(remaining.begin() + std::ptrdiff_t(cut));
  }
  // The last three points make the final triangle, kept only if clockwise. An outline of fewer
  // than three points gives no triangles.
  if (remaining.size() == 3) emit(corner(1));
  return triangles;
}

CutMeshes cutPieces(std::uint32_t cols, std::uint32_t rows, std::uint32_t seed, double aspect) {
  CutMeshes meshes;
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < cols; ++col) {
      // Pieces are numbered row by row: column 3, row 2 of a 10-wide cut is piece 23.
      const PieceFrame piece{col, row, cols, rows, aspect, float(row * cols + col)};
      const std::vector<CutPoint> outline = pieceOutline(col, row, cols, rows, seed);
      // Top faces carry a zero normal and rim 1.
      for (std::uint32_t i : earClip(outline)) pushVertex(meshes.tops, piece, outline[i], {}, 1.0f);
      const std::vector<CutPoint> normals = outlineNormals(outline);
      const std::size_t n = outline.size();
      const auto inset = [&](std::size_t i) {
        // inset moves a point kInset inward, against its outward normal, to form the bevel's upper
        // rim.
        return CutPoint{outline[i].x - kInset * normals[i].x, outline[i].y - kInset * normals[i].y};
      };
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        // Each outline segment from i to j becomes a quad of two triangles, reaching from the
        // outline (rim 0) to the inset copy (rim 1).
        pushVertex(meshes.sides, piece, outline[i], normals[i], 0.0f);
        pushVertex(meshes.sides, piece, outline[j], normals[j], 0.0f);
        pushVertex(meshes.sides, piece, inset(j), normals[j], 1.0f);
        pushVertex(meshes.sides, piece, outline[i], normals[i], 0.0f);
        pushVertex(meshes.sides, piece, inset(j), normals[j], 1.0f);
        pushVertex(meshes.sides, piece, inset(i), normals[i], 1.0f);
      }
    }
  }
  return meshes;
}

}  // namespace lum
