/*
 * Builds a faceted gem as the intersection of half-spaces: a flat table and five rings of eight
 * facets. It finds the gem's corners and face polygons, then splits it into one convex cell per
 * given point by clipping against the bisector planes to every other point. Each cell is stored as
 * a bounding sphere plus face planes relative to the sphere's centre. shardTileMasks separately
 * projects each shard's bounding sphere onto the screen and marks the tiles it touches. The gem is
 * built once, on the first call to gemCut, and shared after that.
 */
#include "places/vol2/ShardCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lum {
namespace {

using Vec = std::array<double, 3>;

// The float 0.28f is widened here, so gemPlanes' float copy of the table plane is exact.
constexpr double kTable = double(0.28f);
constexpr double kEighthTurn = 0.7853981633974483;
// A point counts as on or inside a plane within this distance, and clipping tolerates kClipSlack.
constexpr double kOnPlane = 1e-7;
constexpr double kClipSlack = 1e-9;

Vec operator-(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec operator+(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec operator*(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec normalised(const Vec& a) { return a * (1.0 / length(a)); }

Vec normalOf(const std::array<double, 4>& plane) { return {plane[0], plane[1], plane[2]}; }

// The facet rings from the table down to the point: polar angle of the normal, whether it faces up (+1), sideways
// (0) or down (-1), and the turn of its first facet in eighths.
struct Ring {
  double tilt;
  double side;
  double offset;
};
constexpr Ring kRings[5] = {
    {0.6021385919380436, 1, 0},    // the crown's star facets, up to the table
    {0.3490658503988659, 1, 0.5},  // the crown's main facets, between them
    {1.5707963267948966, 0, 0},    // the girdle, upright at radius 1
    {0.7112216701876893, -1, 0},   // the pavilion's main facets
    {0.7417649320975901, -1, 0},   // the pavilion's lower facets, to the point
};

std::array<double, 4> facetPlane(const Ring& ring, int facet) {
  // Facets are an eighth turn apart, with a half offset for ring 1. Girdle facet 0 has f = 0, n =
  // (1, 0, 0) and d = 1, so it gives x <= 1.
  const double f = (facet + ring.offset) * kEighthTurn;
  const Vec n = normalised(
      {std::sin(ring.tilt) * std::cos(f), ring.side * std::cos(ring.tilt), std::sin(ring.tilt) * std::sin(f)});
  // Each plane passes through the radius-1 point at angle f on y = 0.
  return {n[0], n[1], n[2], dot(n, {std::cos(f), 0.0, std::sin(f)})};
}

bool withinAll(const GemCut& cut, const Vec& point) {
  return std::all_of(cut.planes.begin(), cut.planes.end(),
                     [&](const auto& plane) { return dot(normalOf(plane), point) <= plane[3] + kOnPlane; });
}

// The corners where three planes meet inside every plane.
std::vector<CellPoint> cornersOf(const GemCut& cut) {
  std::vector<CellPoint> corners;
  const std::size_t n = cut.planes.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      for (std::size_t k = j + 1; k < n; ++k) {
        const Vec a = normalOf(cut.planes[i]), b = normalOf(cut.planes[j]), c = normalOf(cut.planes[k]);
        // This is Cramer's rule in cross-product form. A near-zero determinant means the three
        // planes share no single point.
        const double det = dot(a, cross(b, c));
        if (std::fabs(det) < 1e-12) continue;
        const Vec point =
            (cross(b, c) * cut.planes[i][3] + cross(c, a) * cut.planes[j][3] + cross(a, b) * cut.planes[k][3]) *
            (1.0 / det);
        // All 10660 triples of 41 planes are tried. A corner where more than three planes meet is
        // found several times, hence the dedupe.
        if (withinAll(cut, point)) corners.push_back(point);
      }
    }
  }
  dropNearDuplicates(corners);
  return corners;
}

// One cut of a cell by the plane n·x <= d: each face clipped, and the cut's own face added after them.
std::vector<CellFace> clipCell(const std::vector<CellFace>& cell, const Vec& n, double d) {
  std::vector<CellFace> clipped;
  std::vector<CellPoint> cutPoints;
  for (const CellFace& face : cell) {
    CellFace kept{face.normal, face.d, {}};
    const std::size_t corners = face.polygon.size();
    for (std::size_t k = 0; k < corners; ++k) {
      const Vec& v = face.polygon[k];
      const Vec& next = face.polygon[(k + 1) % corners];
      // e is the signed distance past the cutting plane, and a vertex counts as in within
      // kClipSlack.
      const double e = dot(n, v) - d;
      const double eNext = dot(n, next) - d;
      const bool in = e <= kClipSlack;
      if (in) {
        kept.polygon.push_back(v);
        if (std::fabs(e) <= kClipSlack) cutPoints.push_back(v);
      }
      if (in != (eNext <= kClipSlack)) {
        // The crossing uses t = e / (e - eNext). With e = 0.2 and eNext = -0.2 it is the midpoint.
        // One end is in and the other out, so the denominator is not zero.
        const Vec crossing = v + (next - v) * (e / (e - eNext));
        kept.polygon.push_back(crossing);
        cutPoints.push_back(crossing);
      }
    }
    dropNearDuplicates(kept.polygon);
    if (kept.polygon.size() >= 3) clipped.push_back(std::move(kept));
  }
  dropNearDuplicates(cutPoints);
  // The cut's own face is added only when at least three distinct points lie on the plane and
  // something of the cell is left.
  if (!clipped.empty() && cutPoints.size() >= 3) {
    orderAroundNormal(cutPoints, n);
    clipped.push_back(CellFace{n, d, std::move(cutPoints)});
  }
  return clipped;
}

// The cell of point i: the template cut by the plane halfway to every other point.
std::vector<CellFace> cellOf(const GemPoint* points, std::size_t count, std::size_t i) {
  std::vector<CellFace> cell = gemCut().faces;
  const Vec p{points[i][0], points[i][1], points[i][2]};
  for (std::size_t j = 0; j < count && !cell.empty(); ++j) {
    if (j == i) continue;
    const Vec q{points[j][0], points[j][1], points[j][2]};
    const Vec h = q - p;
    // A point coinciding with p is skipped; otherwise the normal would divide by a zero length.
    if (length(h) < 1e-7) continue;
    const Vec n = h * (1.0 / length(h));
    // The plane through the midpoint with normal towards q keeps the half nearer p. The loop stops
    // once nothing is left.
    cell = clipCell(cell, n, dot(n, (p + q) * 0.5));
  }
  return cell;
}

bool writeCell(const std::vector<CellFace>& cell, ShardCell& out) {
  // Fewer than four faces cannot enclose a solid.
  if (cell.size() < 4 || cell.size() > std::size_t(ShardCell::kMostFaces)) return false;
  std::vector<CellPoint> corners;
  for (const CellFace& face : cell) corners.insert(corners.end(), face.polygon.begin(), face.polygon.end());
  dropNearDuplicates(corners);
  Vec centre{0, 0, 0};
  for (const CellPoint& corner : corners) centre = centre + corner;
  // The centre is the mean of the distinct corners, not the volume's centroid. The farthest corner
  // sets the radius, so the sphere holds every corner.
  centre = centre * (1.0 / double(corners.size()));
  double radius = 0;
  for (const CellPoint& corner : corners) radius = std::max(radius, length(corner - centre));
  if (radius < 0.001) return false;
  for (int axis = 0; axis < 3; ++axis) out.centre[axis] = float(centre[std::size_t(axis)]);
  out.radius = float(radius);
  out.faceCount = std::int32_t(cell.size());
  for (std::size_t f = 0; f < cell.size(); ++f) {
    const Vec n = cell[f].normal;
    out.planes[f][0] = float(n[0]);
    out.planes[f][1] = float(n[1]);
    out.planes[f][2] = float(n[2]);
    // n·x <= d becomes n·(x - centre) <= d - n·centre. The plane x <= 1 with centre (0.5, 0, 0) is
    // stored as 0.5.
    out.planes[f][3] = float(cell[f].d - dot(n, centre));
  }
  return true;
}

// The screen rectangle, 0 to 1 from the left and from the top, that a sphere covers; false when it covers none.
struct ScreenBox {
  float left = 0, right = 1, top = 0, bottom = 1;
};

bool boxOf(const CatchShardRecord& shard, float aspect, ScreenBox& box) {
  constexpr float eye = 7.27375f;
  constexpr float tangent = 0.36397f;
  const float x = shard.centre[0], y = shard.centre[1];
  const float depth = eye - shard.centre[2];
  const float r = shard.size;
  box = ScreenBox{};
  // Non-finite input or a non-positive aspect returns the whole screen as true, so the shard is
  // kept rather than culled.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(depth) || !std::isfinite(r) || !(aspect > 0)) {
    return true;
  }
  // A sphere wholly behind the eye covers nothing. One reaching the eye covers the whole screen.
  if (depth <= -r) return false;
  if (r >= depth) return true;
  // The sphere's outline has tangent slopes (depth * x ± r * sqrt(x² + l)) / l in x, and likewise
  // in y. These are scaled by tangent, and by aspect in x, into 0 to 1. y is flipped so 0 is the
  // top, and every side is padded by 0.001.
  const float l = depth * depth - r * r;
  const float tx = std::sqrt(x * x + l);
  const float ty = std::sqrt(y * y + l);
  box.left = 0.5f * (1 + (depth * x - r * tx) / (l * aspect * tangent)) - 0.001f;
  box.right = 0.5f * (1 + (depth * x + r * tx) / (l * aspect * tangent)) + 0.001f;
  box.top = 0.5f * (1 - (depth * y + r * ty) / (l * tangent)) - 0.001f;
  box.bottom = 0.5f * (1 - (depth * y - r * ty) / (l * tangent)) + 0.001f;
  // The function returns false only when the box lies wholly off screen.
  return !(box.left > 1 || box.top > 1 || box.right < 0 || box.bottom < 0);
}

// Held to the tiles before it becomes a whole number, as a shard near the eye reaches far beyond the screen.
int tileOf(float at, int tiles) { return int(std::clamp(std::floor(float(tiles) * at), 0.0f, float(tiles - 1))); }

}  // namespace

GemCut buildGemCut() {
  GemCut cut;
  cut.planes[0] = {0, 1, 0, kTable};
  for (int ring = 0; ring < 5; ++ring)
    for (int facet = 0; facet < 8; ++facet)
      cut.planes[std::size_t(1 + 8 * ring + facet)] = facetPlane(kRings[ring], facet);
  cut.vertices = cornersOf(cut);
  for (const auto& plane : cut.planes) {
    // Each face's polygon is made of the corners lying on its plane. A plane touching fewer than
    // three corners is dropped from the faces.
    CellFace face{normalOf(plane), plane[3], {}};
    for (const CellPoint& v : cut.vertices)
      if (std::fabs(dot(face.normal, v) - face.d) < kOnPlane) face.polygon.push_back(v);
    if (face.polygon.size() < 3) continue;
    orderAroundNormal(face.polygon, face.normal);
    cut.faces.push_back(std::move(face));
  }
  return cut;
}

const GemCut& gemCut() {
  static const GemCut cut = buildGemCut();
  return cut;
}

bool insideGem(float x, float y, float z) {
  const Vec p{x, y, z};
  // The table is tested first, then planes 1 onward. There is no tolerance here, so a point
  // exactly on a face counts as inside.
  if (p[1] > kTable) return false;
  const GemCut& cut = gemCut();
  for (std::size_t i = 1; i < GemCut::kPlanes; ++i)
    if (dot(normalOf(cut.planes[i]), p) > cut.planes[i][3]) return false;
  return true;
}

void gemPlanes(float (*out)[4], std::size_t n) {
  const GemCut& cut = gemCut();
  // At most kPlanes planes are copied, and fewer when n is smaller.
  for (std::size_t i = 0; i < std::min(n, GemCut::kPlanes); ++i)
    for (std::size_t c = 0; c < 4; ++c) out[i][c] = float(cut.planes[i][c]);
}

std::size_t cutShardCells(const GemPoint* points, std::size_t count, ShardCell* cells, std::size_t capacity) {
  if (points == nullptr || cells == nullptr) return 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < count && written < capacity; ++i)
    if (writeCell(cellOf(points, count, i), cells[written])) ++written;
  return written;
}

void shardTileMasks(const CatchShardRecord* shards, std::size_t count, float aspect, ShardTileMasks& masks) {
  std::memset(masks.words, 0, sizeof masks.words);
  if (shards == nullptr) return;
  // Shards beyond kMostShards get no bits.
  const std::size_t listed = std::min(count, std::size_t(ShardTileMasks::kMostShards));
  for (std::size_t i = 0; i < listed; ++i) {
    ScreenBox box;
    if (!boxOf(shards[i], aspect, box)) continue;
    const int firstColumn = tileOf(box.left, ShardTileMasks::kColumns);
    const int lastColumn = tileOf(box.right, ShardTileMasks::kColumns);
    const int firstRow = tileOf(box.top, ShardTileMasks::kRows);
    const int lastRow = tileOf(box.bottom, ShardTileMasks::kRows);
    // Each tile has three 32-bit words, and shard i sets bit i % 32 of word i / 32. Shard 40, for
    // example, sets bit 8 of word 1.
    for (int row = firstRow; row <= lastRow; ++row)
      for (int column = firstColumn; column <= lastColumn; ++column)
        masks.words[(row * ShardTileMasks::kColumns + column) * 3 + int(i / 32)] |= 1u << (i % 32);
  }
}

void dropNearDuplicates(std::vector<CellPoint>& points) {
  std::vector<CellPoint> kept;
  for (const CellPoint& point : points) {
    // Every pair is compared, and the first of any points closer than 1e-7 is kept in its original
    // order.
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const CellPoint& other) {
      const Vec d = point - other;
      return dot(d, d) < 1e-14;
    });
    if (!near) kept.push_back(point);
  }
  points = std::move(kept);
}

void orderAroundNormal(std::vector<CellPoint>& polygon, const std::array<double, 3>& normal) {
  if (polygon.empty()) return;
  Vec centre{0, 0, 0};
  for (const CellPoint& v : polygon) centre = centre + v;
  centre = centre * (1.0 / double(polygon.size()));
  // The helper axis switches to y when the normal lies near x, so the projection never nears zero
  // length.
  const Vec axis = std::fabs(normal[0]) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
  const Vec u = normalised(axis - normal * dot(normal, axis));
  const Vec w = cross(normal, u);
  const auto angle = [&](const CellPoint& v) { return std::atan2(dot(w, v - centre), dot(u, v - centre)); };
  // Sorting by atan2 in the (u, n × u) basis orders the points counter-clockwise seen from the
  // normal's tip. This holds for convex polygons, whose mean lies inside.
  std::sort(polygon.begin(), polygon.end(),
            [&](const CellPoint& a, const CellPoint& b) { return angle(a) < angle(b); });
}

}  // namespace lum
