/*
 * Builds the fixed vertex lists for one goose and for the marsh reeds, as flat triangle lists with
 * no index buffer. lathe turns a function giving one Ring per row into a closed tube with smoothed
 * normals and a colour zone per vertex; it is used for body, neck and head. wing adds flat-shaded
 * top and bottom plates, and gooseMesh appends all seven parts in a fixed order. placeReeds and
 * reedMesh each consume an xorshift stream through geeseDraw, so the order of draws fixes every
 * result that follows.
 */
#include "places/vol8/GeeseMeshes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "os/Random.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Point {
  float x = 0, y = 0, z = 0;
};

Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Point a) { return std::sqrt(dot(a, a)); }

// A unit normal, or straight up when the vectors give none.
Point normalOr(Point n) {
  const float l = length(n);
  if (l > 1e-9f) return {n.x / l, n.y / l, n.z / l};
  return {0, 1, 0};
}

// One ring of a lathe part: its half-widths, the height of its centre and its place along the body.
struct Ring {
  float rx, ry, yc, z;
};

using ZoneRule = std::function<float(const Point& position, const Point& normal)>;

void lathe(std::vector<GooseVertex>& mesh, int rows, int cols, float part, const std::function<Ring(int)>& ring,
           const ZoneRule& zone) {
  // grid holds rows × cols ring points, row by row; centres holds each ring's mean point, which is
  // used only to turn normals outward.
  std::vector<Point> grid(static_cast<std::size_t>(rows * cols));
  std::vector<Point> centres(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    const Ring r = ring(i);
    Point sum;
    for (int j = 0; j < cols; ++j) {
      const float theta = 2 * kPi * static_cast<float>(j) / static_cast<float>(cols);
      const Point p{r.rx * std::cos(theta), r.yc + r.ry * std::sin(theta), r.z};
      grid[static_cast<std::size_t>(i * cols + j)] = p;
      sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    }
    const float n = static_cast<float>(cols);
    centres[static_cast<std::size_t>(i)] = {sum.x / n, sum.y / n, sum.z / n};
  }
  // Rows clamp, so the first and last rings take a one-sided difference. Columns wrap, so column
  // cols - 1 neighbours column 0 and the seam closes.
  const auto at = [&](int i, int j) {
    i = std::clamp(i, 0, rows - 1);
    j = (j % cols + cols) % cols;
    return grid[static_cast<std::size_t>(i * cols + j)];
  };
  const auto vertex = [&](int i, int j) {
    j %= cols;
    const Point p = at(i, j);
    // The normal is the cross product of the around-ring tangent and the along-body tangent, both
    // central differences. Where a ring has shrunk to a point, as the body's first and last rings
    // do, the around-ring difference is zero and normalOr gives straight up.
    Point n = normalOr(cross(at(i, j + 1) - at(i, j - 1), at(i + 1, j) - at(i - 1, j)));
    // The cross product's sign depends on which way rows and columns run, so it is flipped to
    // point away from the ring centre. A point lying on the centre gives a dot of 0 and keeps its
    // normal.
    if (dot(p - centres[static_cast<std::size_t>(i)], n) < 0) n = {-n.x, -n.y, -n.z};
    mesh.push_back({{p.x, p.y, p.z}, part, {n.x, n.y, n.z}, zone(p, n)});
  };
  // Each quad between ring i and ring i + 1 becomes two triangles of six vertices. The body gives
  // 21 bands × 18 quads × 6 = 2268 vertices.
  for (int i = 0; i + 1 < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      vertex(i, j);
      vertex(i + 1, j);
      vertex(i + 1, j + 1);
      vertex(i, j);
      vertex(i + 1, j + 1);
      vertex(i, j + 1);
    }
  }
}

// Over the 22 rows t runs from 0 to 1 and z from -0.21 at the front to 0.40 at the tail. At t = 0,
// r is 0, and at t = 1, close is 0, so both ends pinch shut.
Ring bodyRing(int i) {
  const float t = static_cast<float>(i) / 21.0f;
  // The min(0.9, …) cap keeps the sine at sin(0.9π) ≈ 0.31 or more near the tail, so the rear
  // stays thick until the close. For example, at t = 0.5: 0.5^0.72 ≈ 0.607, sin(0.607π) ≈ 0.944,
  // and 0.944^0.55 ≈ 0.969, which gives rx ≈ 0.145 and ry ≈ 0.124.
  const float r = std::pow(std::max(0.0f, std::sin(kPi * std::min(0.9f, std::pow(t, 0.72f)))), 0.55f);
  // a lowers the height from t = 0.72 and b narrows the width from t = 0.8. At t = 1 this leaves
  // ry at 38% and rx at 75% before the close.
  const float a = std::clamp((t - 0.72f) / 0.28f, 0.0f, 1.0f);
  const float b = std::clamp((t - 0.8f) / 0.2f, 0.0f, 1.0f);
  float rx = 0.15f * r * (1 - 0.25f * b);
  float ry = 0.128f * r * (1 - 0.62f * a);
  // Over the last 4% the square root rounds the pinch off rather than coming to a cone.
  if (t > 0.96f) {
    const float close = std::sqrt(std::max(0.0f, 1 - (t - 0.96f) / 0.04f));
    rx *= close;
    ry *= close;
  }
  return {rx, ry, -0.006f + 0.018f * t, -0.21f + 0.61f * t};
}

// Ten rings run from z -0.16, behind the body's front ring at -0.21, to z -0.50. The width tapers
// from 0.050 to 0.031 and the centre drops from 0.035 to 0.012.
Ring neckRing(int i) {
  const float c = static_cast<float>(i) / 9.0f;
  const float rx = 0.05f - 0.019f * c;
  return {rx, 1.05f * rx, 0.035f - 0.023f * c, -0.16f - 0.34f * c};
}

// Fourteen rings run from z -0.49, just behind the neck's last ring at -0.50, to z -0.67. Rows
// with s below 0.62 (rows 0 to 8) form the skull and the rest form the bill.
Ring headRing(int i) {
  const float s = static_cast<float>(i) / 13.0f;
  const float z = -0.49f - 0.18f * s;
  if (s < 0.62f) {
    // p rises from sin(0.08π) and falls to zero as s reaches 0.62. At s ≈ 0.31 it is about 0.99,
    // which gives rx ≈ 0.048.
    const float p = std::pow(std::max(0.0f, std::sin(kPi * (0.08f + 0.92f * s / 0.62f))), 0.6f);
    return {0.012f + 0.036f * p, 0.012f + 0.04f * p, 0.022f, z};
  }
  const float b = (s - 0.62f) / 0.38f;
  // The bill narrows linearly to a 0.002 tip and its centre drops from 0.016 to 0.012.
  return {0.002f + 0.02f * (1 - b), 0.002f + 0.016f * (1 - b), 0.016f - 0.004f * b, z};
}

// Zone 2 is the tail past z 0.31, and zone 3 is steeply downward faces between z 0.22 and the
// tail. Zone 1 is the rest of the underside (n.y below -0.25), and zone 0 is everything else.
float bodyZone(const Point& p, const Point& n) {
  if (p.z > 0.31f) return 2;
  if (p.z > 0.22f && n.y < -0.45f) return 3;
  if (n.y < -0.25f) return 1;
  return 0;
}

float headZone(const Point& p, const Point& n) {
  // The cheek is a band between z -0.585 and -0.5 on faces turned sideways or strongly downward.
  // The rest of the head is zone 2, like the neck.
  const bool cheek = p.z > -0.585f && p.z < -0.5f && n.y < 0.35f && (std::fabs(n.x) > 0.35f || n.y < -0.5f);
  return cheek ? 3 : 2;
}

// v runs along the span from spanFrom to spanTo, and u runs across the chord from the leading-edge
// z to the trailing-edge z.
struct Wing {
  float spanFrom, spanTo, leadRoot, leadTip, trailRoot, trailTip, thickness, topZone, bottomZone;
  bool curved;
};

// The inner tip and the outer root share x 0.4, leading edge -0.095 and trailing edge 0.15, so the
// two plates' outlines meet.
constexpr Wing kInner{0.07f, 0.4f, -0.075f, -0.095f, 0.17f, 0.15f, 0.03f, 0, 4, false};
constexpr Wing kOuter{0.4f, 0.82f, -0.095f, -0.03f, 0.15f, 0.005f, 0.014f, 5, 4, true};

void wing(std::vector<GooseVertex>& mesh, const Wing& w, float side, float part) {
  for (const float sign : {1.0f, -1.0f}) {
    const auto at = [&](float u, float v) {
      const float lead = w.leadRoot + (w.leadTip - w.leadRoot) * v;
      // With curved set, v² holds the trailing edge near its root value longer before it sweeps in
      // to 0.005 at the tip.
      const float trail = w.trailRoot + (w.trailTip - w.trailRoot) * (w.curved ? v * v : v);
      // The sign term is half the thickness. Since min(1.3u, 1) reaches 1 at u ≈ 0.77, where
      // sin(π) = 0, the top and bottom surfaces coincide over the rear of the chord; the bulge
      // peaks near u ≈ 0.38.
      return Point{side * (w.spanFrom + (w.spanTo - w.spanFrom) * v),
                   0.035f + 0.014f * std::sin(kPi * u) * (1 - 0.6f * v) +
                       sign * 0.5f * std::sin(kPi * std::min(1.3f * u, 1.0f)) * w.thickness * (1 - 0.7f * v),
                   lead + u * (trail - lead)};
    };
    const float zone = sign > 0 ? w.topZone : w.bottomZone;
    // Each side has 8 span × 5 chord quads, and each quad has one flat normal. That makes 2 × 40 ×
    // 6 = 480 vertices per wing.
    for (int k = 0; k < 8; ++k) {
      const float vLow = static_cast<float>(k) / 8, vHigh = static_cast<float>(k + 1) / 8;
      for (int q = 0; q < 5; ++q) {
        const float uLow = static_cast<float>(q) / 5, uHigh = static_cast<float>(q + 1) / 5;
        const Point p00 = at(uLow, vLow), p01 = at(uLow, vHigh), p11 = at(uHigh, vHigh), p10 = at(uHigh, vLow);
        Point n = normalOr(cross(p01 - p00, p10 - p00));
        // The normal is flipped so the top side (sign +1) faces up and the bottom side faces down.
        if (sign * n.y < 0) n = {-n.x, -n.y, -n.z};
        for (const Point& p : {p00, p01, p11, p00, p11, p10}) mesh.push_back({{p.x, p.y, p.z}, part, {n.x, n.y, n.z}, zone});
      }
    }
  }
}

// a + b·u as one rounding, as every draw of the builders is made.
float spread(float a, float b, float u) { return std::fma(b, u, a); }

// Appends a ribbon along the spine points, the width and kind given at each fraction t from base to tip.
void ribbon(std::vector<ReedVertex>& mesh, const std::vector<Point>& spine, float kind,
            const std::function<float(float)>& width, float index, const ReedPlace& reed) {
  // m is the segment count. A spine of fewer than two points adds nothing.
  const int m = static_cast<int>(spine.size()) - 1;
  if (m < 1) return;
  const auto vertex = [&](int k, float sign) {
    // The tangent comes from neighbours clamped at the ends. (-d.y, d.x)/l is its perpendicular in
    // the x-y plane; z is ignored, and every spine here has z = 0.
    const Point d = spine[static_cast<std::size_t>(std::min(k + 1, m))] - spine[static_cast<std::size_t>(std::max(k - 1, 0))];
    const float l = std::max(std::sqrt(d.x * d.x + d.y * d.y), 1e-6f);
    const float t = static_cast<float>(k) / static_cast<float>(m);
    const Point& p = spine[static_cast<std::size_t>(k)];
    mesh.push_back({{p.x, p.y, p.z}, index, {-d.y / l, d.x / l}, sign, width(t), reed.x, reed.z, reed.height,
                    kind + 0.5f * t});
  };
  // Each segment gives two triangles, with sideSign -1 and +1 marking the two edges a shader can
  // offset by width.
  for (int i = 0; i < m; ++i) {
    vertex(i, -1);
    vertex(i + 1, -1);
    vertex(i + 1, 1);
    vertex(i, -1);
    vertex(i + 1, 1);
    vertex(i, 1);
  }
}

}  // namespace

float geeseDraw(std::uint32_t& state) {
  // 24 bits fit a float's mantissa exactly, so every result is exact; the largest is 1 - 2^-24,
  // never 1.
  return static_cast<float>(xorshift32(state) & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

std::vector<GooseVertex> gooseMesh() {
  std::vector<GooseVertex> mesh;
  // 5928 is the lathe parts (2268 + 648 + 1092) plus four wings of 480 vertices each.
  mesh.reserve(5928);
  // The part numbers passed here follow the GooseVertex part list, and the neck uses zone 2
  // throughout.
  lathe(mesh, 22, 18, 0, bodyRing, bodyZone);
  lathe(mesh, 10, 12, 5, neckRing, [](const Point&, const Point&) { return 2.0f; });
  lathe(mesh, 14, 14, 6, headRing, headZone);
  wing(mesh, kInner, 1, 1);
  wing(mesh, kOuter, 1, 2);
  wing(mesh, kInner, -1, 3);
  wing(mesh, kOuter, -1, 4);
  return mesh;
}

std::vector<ReedPlace> placeReeds(std::uint32_t state) {
  struct Group {
    int count;
    float x0, xs, z0, zs, h0, hs, lean;
  };
  // Each group holds count, x0 and spread xs, z0 and spread zs, h0 and spread hs, and the lean
  // bound. The counts total 74 + 70 + 48 = 192.
  constexpr Group groups[] = {{74, -1.15f, 0.45f, -9.0f, 5.4f, 1.8f, 0.79999995f, 0.05f},
                              {70, 0.74f, 0.40999997f, -9.5f, 5.7f, 1.8f, 0.70000005f, 0.05f},
                              {48, -0.75f, 1.5f, -3.4f, 0.80000019f, 0.55f, 0.7f, 0.08f}};
  std::vector<ReedPlace> reeds;
  reeds.reserve(192);
  // Each reed takes four draws in the fixed order x, z, height, lean. Changing that order or any
  // count moves every later reed.
  for (const Group& g : groups) {
    for (int i = 0; i < g.count && reeds.size() < 192; ++i) {
      ReedPlace reed{};
      reed.x = spread(g.x0, g.xs, geeseDraw(state));
      reed.z = spread(g.z0, g.zs, geeseDraw(state));
      reed.height = spread(g.h0, g.hs, geeseDraw(state));
      // spread(-1, 2, u) lies in [-1, 1), so the lean stays within ±g.lean.
      reed.lean = g.lean * spread(-1, 2, geeseDraw(state));
      reeds.push_back(reed);
    }
  }
  return reeds;
}

std::vector<ReedVertex> reedMesh(const std::vector<ReedPlace>& placement, std::uint32_t seed) {
  std::vector<ReedVertex> mesh;
  // 280 per reed is an upper bound: stem 72 + at most three leaves × 48 + seed head 48 = 264.
  mesh.reserve(placement.size() * 280);
  // This stream is kept apart from the placement state, so the shape draws do not change where
  // reeds stand.
  std::uint32_t state = seed ^ 0x9E3779B9u;
  std::vector<Point> spine;
  for (std::size_t n = 0; n < placement.size(); ++n) {
    const ReedPlace& reed = placement[n];
    const float index = static_cast<float>(n);
    const float h = reed.height, lean = reed.lean;
    spine.clear();
    // The stem's 13 points bend as t², so the tip's sideways offset is h × lean.
    for (int i = 0; i <= 12; ++i) {
      const float t = static_cast<float>(i) / 12;
      spine.push_back({t * t * h * lean, h * t, 0});
    }
    ribbon(mesh, spine, 0, [](float t) { return 0.0045f * (1 - 0.45f * t); }, index, reed);
    // The result is 2 or 3 leaves. Each leaf takes four draws and a seed head takes three, so the
    // stream position depends on every earlier reed.
    const int leaves = static_cast<int>(2 * geeseDraw(state)) + 2;
    for (int leaf = 0; leaf < leaves; ++leaf) {
      // a is where the leaf leaves the stem, as a fraction 0.25 to 0.70 of its height; the start
      // point lies on the stem's curve at that fraction.
      const float a = spread(0.25f, 0.45f, geeseDraw(state));
      const float side = geeseDraw(state) < 0.5f ? -1.0f : 1.0f;
      const float c = spread(0.28f, 0.19999999f, geeseDraw(state));
      // e is negative, so the e·g² term bends each leaf back down after it rises.
      const float e = -0.45f * spread(0.4f, 0.70000005f, geeseDraw(state));
      spine.clear();
      for (int j = 0; j <= 8; ++j) {
        const float g = 0.125f * static_cast<float>(j);
        spine.push_back({a * a * h * lean + 0.8f * side * c * g, h * a + c * (0.55f * g + e * g * g), 0});
      }
      ribbon(mesh, spine, 1, [](float t) { return 0.0015f + 0.01f * std::sin(kPi * std::min(t + 0.15f, 1.0f)); },
             index, reed);
    }
    // Only reeds taller than 1.4 get a seed head.
    if (h > 1.4f) {
      float o = spread(0.04f, 0.1f, geeseDraw(state));
      if (geeseDraw(state) < 0.5f) o = -o;
      const float rise = spread(0.22f, 0.120000005f, geeseDraw(state));
      spine.clear();
      for (int j = 0; j <= 8; ++j) {
        const float g = 0.125f * static_cast<float>(j);
        // The head starts 0.02 below the stem tip at the stem's tip bend h × lean, rises by about
        // rise × 0.65, and curls sideways by o.
        spine.push_back({h * lean + o * g * g, (h - 0.02f) + g * rise * (1 - 0.35f * g), 0});
      }
      ribbon(mesh, spine, 2,
             [](float t) { return 0.004f + 0.034f * std::pow(std::sin(kPi * (0.08f + 0.84f * t)), 0.7f); }, index,
             reed);
    }
  }
  return mesh;
}

}  // namespace lum
