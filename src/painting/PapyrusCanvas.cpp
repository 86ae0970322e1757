/*
 * Turns PapyrusPath outlines into triangles appended to the canvas's vertex list. fill drops a
 * repeated closing point, finds the outline's winding from its signed area and tries ear clipping;
 * if that finds no ear, the triangles it added are removed and the shape is cut into horizontal
 * slabs filled even-odd instead. Optional fringe triangles then run along each edge, with coverage
 * falling from 1 to 0 over fringeWidth. stroke makes one filled, fringed quad per segment, or with
 * joinedStrokes one mitred strip per run of gentle turns. beginFrame must run before each frame's
 * painting, since it sets the fringe width and x stretch and clears the list.
 */
#include "painting/PapyrusCanvas.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// The canvas's own units; beginFrame compares the picture's pixel size with these.
constexpr float kCanvasWidth = 1200.0f, kCanvasHeight = 750.0f;
// Room for every vertex y plus one crossing y for each pair of edges: for 128 points, 128 +
// 128·127/2 = 8256 values.
constexpr std::size_t kMostSlabValues = kPapyrusPathMost + kPapyrusPathMost * (kPapyrusPathMost - 1) / 2;

float cross(PapyrusPoint a, PapyrusPoint b) { return a[0] * b[1] - a[1] * b[0]; }
PapyrusPoint minus(PapyrusPoint a, PapyrusPoint b) { return {a[0] - b[0], a[1] - b[1]}; }
float distance(PapyrusPoint a, PapyrusPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// A crossing of one edge with a slab's middle line, and the edge's x at the slab's top and bottom.
struct SlabCrossing {
  float atMiddle, atTop, atBottom;
};

// x where the line through a and b meets height y; callers only pass edges whose ends lie at
// different heights, so the divisor is never zero.
float xAt(PapyrusPoint a, PapyrusPoint b, float y) { return a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]); }

PapyrusPoint plus(PapyrusPoint a, PapyrusPoint b) { return {a[0] + b[0], a[1] + b[1]}; }
PapyrusPoint scaled(PapyrusPoint a, float k) { return {a[0] * k, a[1] * k}; }
float dot(PapyrusPoint a, PapyrusPoint b) { return a[0] * b[0] + a[1] * b[1]; }

// The unit normal (-dy, dx) of the segment from a to b, the side the quads of `stroke` call plus.
PapyrusPoint unitNormal(PapyrusPoint a, PapyrusPoint b) {
  const float length = distance(a, b);
  return {-(b[1] - a[1]) / length, (b[0] - a[0]) / length};
}

// A joined stroke breaks where it turns by more than 60 degrees, so that no mitre reaches past 1.16 half-widths.
constexpr float kLeastJoinCosine = 0.5f;

}  // namespace

void PapyrusPath::moveTo(PapyrusPoint p) {
  points[0] = p;
  count = 1;
}

void PapyrusPath::lineTo(PapyrusPoint p) {
  if (count < kPapyrusPathMost) points[count++] = p;
}

// Samples the cubic with its Bernstein weights at t = 1/12 … 12/12, so the last sample lands
// exactly on `end`; sampling stops early once the path is full.
void PapyrusPath::cubicTo(PapyrusPoint c1, PapyrusPoint c2, PapyrusPoint end) {
  if (count == 0) {
    moveTo(end);
    return;
  }
  const PapyrusPoint p0 = points[count - 1];
  for (int j = 1; j <= 12 && count < kPapyrusPathMost; ++j) {
    const float t = static_cast<float>(j) / 12.0f, r = 1 - t;
    const float a = r * r * r, b = 3 * r * r * t, c = 3 * r * t * t, d = t * t * t;
    points[count++] = {a * p0[0] + b * c1[0] + c * c2[0] + d * end[0], a * p0[1] + b * c1[1] + c * c2[1] + d * end[1]};
  }
}

PapyrusCanvas::PapyrusCanvas() { vertices.reserve(kPapyrusMostVertices); }

void PapyrusCanvas::beginFrame(std::uint32_t width, std::uint32_t height) {
  // A width or height of 0 counts as 1, so neither divisor below is zero.
  const float w = static_cast<float>(std::max(1u, width)), h = static_cast<float>(std::max(1u, height));
  // Keeps the fringe about 0.65 pixels wide: at 2400×1500 the scale is 2 and the fringe 0.325
  // canvas units. The scale is floored at 0.25, so tiny pictures get at most 2.6.
  fringeWidth = 0.65f / std::max(std::min(w / kCanvasWidth, h / kCanvasHeight), 0.25f);
  // A 1200×750 picture has aspect 1.6 and no stretch; 1920×1080 gives 1.78 / 1.6 ≈ 1.11.
  xStretch = (w / h) / 1.6f;
  vertices.clear();
}

void PapyrusCanvas::addTriangle(PapyrusPoint a, PapyrusPoint b, PapyrusPoint c, const PapyrusColour& colour,
                                const std::array<float, 3>& coverage) {
  const PapyrusPoint corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    // Only x is stretched, and only here; all geometry before this stays in canvas units.
    vertices.push_back({corners[k][0] * xStretch, corners[k][1], colour[0], colour[1], colour[2], coverage[k]});
  }
}

void PapyrusCanvas::fill(const PapyrusPath& path, const PapyrusColour& colour, bool fringe) {
  std::uint32_t n = path.count;
  if (n < 3) return;
  // A closing point equal to the first is dropped; with three points that leaves two, too few to
  // fill.
  if (distance(path.points[0], path.points[n - 1]) < 1e-4f) {
    if (n == 3) return;
    --n;
  }
  float area = 0;
  // Twice the signed area; its sign tells which way the outline winds, so the convexity and
  // outward tests below work for either winding through one orientation factor.
  for (std::uint32_t i = 0; i < n; ++i) area += cross(path.points[i], path.points[(i + 1) % n]);
  const float orientation = area >= 0 ? 1.0f : -1.0f;
  const std::size_t start = vertices.size();
  if (!clipEars(path.points.data(), n, orientation, colour)) {
    // Ear clipping may have emitted some triangles before giving up; they are removed so the slab
    // fill doesn't paint those parts twice.
    vertices.resize(start);
    fillSlabs(path.points.data(), n, colour);
  }
  // The fringe follows the original outline whichever fill ran.
  if (fringe) addFringe(path.points.data(), n, orientation, colour);
}

// Each pass takes the first remaining corner that turns the outline's way and has no other
// remaining vertex strictly inside its triangle, emits that triangle and removes the corner.
// Returns false when a pass finds no such corner, as with a self-crossing outline.
bool PapyrusCanvas::clipEars(const PapyrusPoint* points, std::uint32_t n, float o, const PapyrusColour& colour) {
  std::array<std::uint32_t, kPapyrusPathMost> list{};
  for (std::uint32_t i = 0; i < n; ++i) list[i] = i;
  std::uint32_t length = n, clipped = 0;
  while (length >= 3) {
    if (clipped >= n * n) return false;
    bool found = false;
    for (std::uint32_t i = 0; i < length && !found; ++i) {
      const PapyrusPoint prev = points[list[(i + length - 1) % length]], cur = points[list[i]],
                         next = points[list[(i + 1) % length]];
      // Skips corners that are straight or turn against the winding, with a small tolerance so
      // near-straight corners aren't clipped.
      if (o * cross(minus(cur, prev), minus(next, cur)) <= 1e-5f) continue;
      bool ear = true;
      for (std::uint32_t k = 0; k < length && ear; ++k) {
        if (k == i || k == (i + length - 1) % length || k == (i + 1) % length) continue;
        const PapyrusPoint q = points[list[k]];
        ear = !(o * cross(minus(cur, prev), minus(q, prev)) > 1e-5f &&
                o * cross(minus(next, cur), minus(q, cur)) > 1e-5f &&
                o * cross(minus(prev, next), minus(q, next)) > 1e-5f);
      }
      if (!ear) continue;
      addTriangle(prev, cur, next, colour, {1, 1, 1});
      // Removes the clipped corner and keeps the rest in order.
      std::copy(list.begin() + i + 1, list.begin() + length, list.begin() + i);
      --length;
      ++clipped;
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

// The y of every vertex and of every point where two edges properly cross split the shape into
// slabs inside which no edges cross, so the edges meeting a slab keep one left-to-right order all
// the way across it.
void PapyrusCanvas::fillSlabs(const PapyrusPoint* points, std::uint32_t n, const PapyrusColour& colour) {
  std::array<float, kMostSlabValues> ys{};
  std::size_t count = 0;
  for (std::uint32_t i = 0; i < n; ++i) ys[count++] = points[i][1];
  for (std::uint32_t i = 0; i < n; ++i) {
    const PapyrusPoint a = points[i], da = minus(points[(i + 1) % n], a);
    for (std::uint32_t j = i + 1; j < n && count < ys.size(); ++j) {
      const PapyrusPoint b = points[j], db = minus(points[(j + 1) % n], b);
      const float denominator = cross(da, db);
      if (std::abs(denominator) < 1e-10f) continue;
      const float s = cross(minus(b, a), db) / denominator, t = cross(minus(b, a), da) / denominator;
      // Only crossings strictly inside both edges count; shared corners are already among the
      // vertex ys.
      if (s > 1e-7f && s < 0.9999999f && t > 1e-7f && t < 0.9999999f) ys[count++] = a[1] + s * da[1];
    }
  }
  std::sort(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(count));
  std::array<SlabCrossing, kPapyrusPathMost> crossings{};
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const float y0 = ys[k], y1 = ys[k + 1];
    // Repeated ys give empty slabs, which are skipped.
    if (y1 - y0 < 1e-7f) continue;
    const float ym = (y0 + y1) / 2;
    std::size_t found = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const PapyrusPoint a = points[i], b = points[(i + 1) % n];
      // Edges with both ends on one side of the middle line, horizontal ones included, don't span
      // the slab.
      if ((a[1] < ym) == (b[1] < ym)) continue;
      crossings[found++] = {xAt(a, b, ym), xAt(a, b, y0), xAt(a, b, y1)};
    }
    std::sort(crossings.begin(), crossings.begin() + static_cast<std::ptrdiff_t>(found),
              [](const SlabCrossing& l, const SlabCrossing& r) { return l.atMiddle < r.atMiddle; });
    // Even-odd rule: the first and second crossings bound an inside run, the third and fourth the
    // next, and so on; each run becomes a trapezoid from the edges' x at the slab's top and
    // bottom.
    for (std::size_t c = 0; c + 1 < found; c += 2) {
      addQuad({crossings[c].atTop, y0}, {crossings[c + 1].atTop, y0}, {crossings[c + 1].atBottom, y1},
              {crossings[c].atBottom, y1}, colour);
    }
  }
}

void PapyrusCanvas::addQuad(PapyrusPoint a, PapyrusPoint b, PapyrusPoint c, PapyrusPoint d,
                            const PapyrusColour& colour) {
  addTriangle(a, b, c, colour, {1, 1, 1});
  addTriangle(a, c, d, colour, {1, 1, 1});
}

void PapyrusCanvas::addFringe(const PapyrusPoint* points, std::uint32_t n, float o, const PapyrusColour& colour) {
  for (std::uint32_t j = 1; j <= n; ++j) {
    const PapyrusPoint a = points[j - 1], b = points[j % n];
    const PapyrusPoint d = minus(b, a);
    const float length = std::hypot(d[0], d[1]);
    if (length < 1e-5f) continue;
    // A fringeWidth-long perpendicular to the edge, its sign taken from the orientation so that it
    // points away from the filled side.
    const PapyrusPoint e{o * d[1] * fringeWidth / length, -o * d[0] * fringeWidth / length};
    // Two triangles span from the edge (coverage 1) to its offset copy (coverage 0).
    addTriangle(a, b, {b[0] + e[0], b[1] + e[1]}, colour, {1, 1, 0});
    addTriangle(a, {b[0] + e[0], b[1] + e[1]}, {a[0] + e[0], a[1] + e[1]}, colour, {1, 0, 0});
  }
}

void PapyrusCanvas::stroke(const PapyrusPath& line, float width, const PapyrusColour& colour) {
  if (joinedStrokes) {
    strokeJoined(line, width, colour);
    return;
  }
  // Segments shorter than 1e-5 have no direction and are skipped.
  for (std::uint32_t i = 0; i + 1 < line.count; ++i) {
    const PapyrusPoint a = line.points[i], b = line.points[i + 1];
    const float length = distance(a, b);
    if (length < 1e-5f) continue;
    // Half the width along the segment's normal, so the quad is `width` across.
    const PapyrusPoint normal{-(b[1] - a[1]) / length * width / 2, (b[0] - a[0]) / length * width / 2};
    PapyrusPath quad;
    quad.moveTo({a[0] + normal[0], a[1] + normal[1]});
    quad.lineTo({b[0] + normal[0], b[1] + normal[1]});
    quad.lineTo({b[0] - normal[0], b[1] - normal[1]});
    quad.lineTo({a[0] - normal[0], a[1] - normal[1]});
    fill(quad, colour, true);
  }
}

void PapyrusCanvas::strokeJoined(const PapyrusPath& line, float width, const PapyrusColour& colour) {
  std::array<PapyrusPoint, kPapyrusPathMost> points{};
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < line.count; ++i) {
    // Consecutive points closer than 1e-5 are dropped so every segment has a defined normal.
    if (n == 0 || distance(points[n - 1], line.points[i]) >= 1e-5f) points[n++] = line.points[i];
  }
  std::uint32_t first = 0;
  for (std::uint32_t i = 1; i + 1 < n; ++i) {
    // The dot of successive unit normals is the cosine of the turn; below 0.5 the run ends at
    // point i and the next run starts from that same point, so the pieces meet.
    const float turn = dot(unitNormal(points[i - 1], points[i]), unitNormal(points[i], points[i + 1]));
    if (turn >= kLeastJoinCosine) continue;
    addStrip(points.data() + first, i + 1 - first, width / 2, colour);
    first = i;
  }
  // Fewer than two distinct points draw nothing.
  if (n >= 2) addStrip(points.data() + first, n - first, width / 2, colour);
}

void PapyrusCanvas::addStrip(const PapyrusPoint* points, std::uint32_t n, float halfWidth,
                             const PapyrusColour& colour) {
  // Each point's side offset for a half-width of 1: the mitre of its two segments' normals.
  std::array<PapyrusPoint, kPapyrusPathMost> side{};
  for (std::uint32_t i = 0; i < n; ++i) {
    const PapyrusPoint before = unitNormal(points[i == 0 ? 0 : i - 1], points[i == 0 ? 1 : i]);
    const PapyrusPoint after = i + 1 < n ? unitNormal(points[i], points[i + 1]) : before;
    const PapyrusPoint sum = plus(before, after);
    // The unit bisector of the two normals.
    const PapyrusPoint mitre = scaled(sum, 1 / std::hypot(sum[0], sum[1]));
    // Dividing by its cosine to the next segment's normal keeps the offset lines parallel to both
    // segments: a 60° turn gives length 1/cos 30° ≈ 1.155. At the ends both normals are equal and
    // the offset is the plain normal.
    side[i] = scaled(mitre, 1 / dot(mitre, after));
  }
  const auto left = [&](std::uint32_t i, float reach) { return plus(points[i], scaled(side[i], reach)); };
  const auto right = [&](std::uint32_t i, float reach) { return plus(points[i], scaled(side[i], -reach)); };
  // Each side fringe runs from the stroke's edge (coverage 1) out to fringeWidth beyond it
  // (coverage 0), along the same mitred offsets.
  const float outer = halfWidth + fringeWidth;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    addQuad(left(i, halfWidth), left(i + 1, halfWidth), right(i + 1, halfWidth), right(i, halfWidth), colour);
    addTriangle(left(i, halfWidth), left(i + 1, halfWidth), left(i + 1, outer), colour, {1, 1, 0});
    addTriangle(left(i, halfWidth), left(i + 1, outer), left(i, outer), colour, {1, 0, 0});
    addTriangle(right(i, halfWidth), right(i + 1, halfWidth), right(i + 1, outer), colour, {1, 1, 0});
    addTriangle(right(i, halfWidth), right(i + 1, outer), right(i, outer), colour, {1, 0, 0});
  }
  // Each normal turned back by a quarter gives the line's own direction here, pointing back past
  // the first point and on past the last, so each end fringe faces away from the strip.
  const PapyrusPoint start = unitNormal(points[1], points[0]), end = unitNormal(points[n - 2], points[n - 1]);
  addEdgeFringe(left(0, halfWidth), right(0, halfWidth), {start[1], -start[0]}, colour);
  addEdgeFringe(left(n - 1, halfWidth), right(n - 1, halfWidth), {end[1], -end[0]}, colour);
}

// The fringe strip beyond the edge from a to b, `outward` (a unit vector) away from the shape.
void PapyrusCanvas::addEdgeFringe(PapyrusPoint a, PapyrusPoint b, PapyrusPoint outward, const PapyrusColour& colour) {
  const PapyrusPoint e = scaled(outward, fringeWidth);
  addTriangle(a, b, plus(b, e), colour, {1, 1, 0});
  addTriangle(a, plus(b, e), plus(a, e), colour, {1, 0, 0});
}

}  // namespace lum
