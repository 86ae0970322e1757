// The station wagon's mesh in its own frame: x across, y up, z forward from the rear bumper at -2.56 to the front
// bumper at 2.5. Every face is wound so that its normal points outwards.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "places/vol3/falls/FallsWagon.h"

namespace lum {

namespace {

using Point = std::array<float, 3>;
enum Material : int { kPaint = 0, kGlass = 1, kChrome = 2, kTyre = 3, kHeadlamp = 4, kTailLamp = 5, kTrim = 6 };

Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Appends flat-shaded faces. Each face gets vertices of its own, all carrying the face's normal
// and material, and its indices point only at those new vertices.
class MeshBuilder {
 public:
  explicit MeshBuilder(FallsWagonMesh& mesh) : mesh_(mesh) {}

  // The normal is (b − a) × (d − a), so the corner order decides by the right-hand rule which way
  // the face points. The quad is split into triangles a b c and a c d.
  void quad(const Point& a, const Point& b, const Point& c, const Point& d, int material) {
    const std::uint32_t n = first(normalOf(minus(b, a), minus(d, a)), material, {a, b, c, d});
    mesh_.corners.insert(mesh_.corners.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
  }
  // The same quad mirrored across x = 0 when `side` is negative, wound the other way so it still faces out.
  void sidedQuad(float side, Point a, Point b, Point c, Point d, int material) {
    // Mirroring x reverses the corners' turning sense, so the reversed order a, d, c, b keeps the
    // normal pointing out.
    for (Point* p : {&a, &b, &c, &d}) (*p)[0] *= side;
    if (side < 0) quad(a, d, c, b, material); else quad(a, b, c, d, material);
  }
  void triangle(const Point& a, const Point& b, const Point& c, int material) {
    const std::uint32_t n = first(normalOf(minus(b, a), minus(c, a)), material, {a, b, c});
    mesh_.corners.insert(mesh_.corners.end(), {n, n + 1, n + 2});
  }
  // A closed box of six outward faces.
  void box(const Point& low, const Point& high, int material) {
    const float x0 = low[0], y0 = low[1], z0 = low[2], x1 = high[0], y1 = high[1], z1 = high[2];
    // Each face lists its corners so that (b − a) × (d − a) points away from the box; for example,
    // the rear face comes out as −z.
    quad({x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, material);  // rear
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, material);  // front
    quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, material);  // top
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, material);  // bottom
    quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, material);  // left
    quad({x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, material);  // right
  }

 private:
  static Point normalOf(const Point& u, const Point& v) {
    const Point n = cross(u, v);
    // The length is floored so that a degenerate face does not divide by zero.
    const float length = std::max(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-12f);
    return {n[0] / length, n[1] / length, n[2] / length};
  }
  // Returns the index of the first vertex appended. Indices are absolute, so faces can be added in
  // any order.
  std::uint32_t first(const Point& normal, int material, std::initializer_list<Point> points) {
    const auto n = std::uint32_t(mesh_.points.size());
    for (const Point& p : points) mesh_.points.push_back({p, normal, float(material), 0.0f});
    return n;
  }

  FallsWagonMesh& mesh_;
};

// The body's lower edge at z: raised round the two wheel arches.
float lowerEdge(float z) {
  float edge = 0.28f;
  for (const float arch : {1.32f, -1.32f}) {
    const float d = z - arch;
    // Around each axle (z = ±1.32) the edge follows a circle of radius 0.4 about hub height 0.31.
    // At the axle it is 0.71, which is 0.09 above the tyre's top at 0.62.
    if (std::fabs(d) < 0.4f) edge = std::max(edge, 0.31f + std::sqrt(0.16f - d * d));
  }
  return edge;
}

// How far the side bulges out at height y.
float sideWidth(float y) {
  if (y > 0.62f) {
    const float a = (y - 0.62f) / 0.31f;
    return 0.78f - 0.045f * a * a;
  }
  const float a = (0.62f - y) / 0.34f;
  return 0.78f - 0.03f * a * a;
}

// Only the rear, front, top and bottom are flat here; the two sides come from sides() with their
// bulge.
void bodyBox(MeshBuilder& m) {
  const float x = 0.735f, y0 = 0.28f, y1 = 0.93f, z0 = -2.4f, z1 = 2.34f;
  m.quad({x, y0, z0}, {-x, y0, z0}, {-x, y1, z0}, {x, y1, z0}, kPaint);
  m.quad({-x, y0, z1}, {x, y0, z1}, {x, y1, z1}, {-x, y1, z1}, kPaint);
  m.quad({-x, y1, z0}, {-x, y1, z1}, {x, y1, z1}, {x, y1, z0}, kPaint);
  m.quad({-x, y0, z0}, {x, y0, z0}, {x, y0, z1}, {-x, y0, z1}, kPaint);
}

void sides(MeshBuilder& m) {
  // 87 slices cover the 4.74 m from z −2.4 to 2.34, about 5.4 cm each. Each slice is split at the
  // height halfway between its lower edge and 0.93, so two quads follow the bulge.
  constexpr int kSlices = 87;
  for (const float side : {-1.0f, 1.0f}) {
    for (int k = 1; k <= kSlices; ++k) {
      const float z0 = -2.4f + 4.74f * float(k - 1) / kSlices;
      const float z1 = -2.4f + 4.74f * float(k) / kSlices;
      const float e0 = lowerEdge(z0), e1 = lowerEdge(z1);
      const float m0 = (e0 + 0.93f) * 0.5f, m1 = (e1 + 0.93f) * 0.5f;
      m.sidedQuad(side, {sideWidth(e0), e0, z0}, {sideWidth(m0), m0, z0}, {sideWidth(m1), m1, z1},
                  {sideWidth(e1), e1, z1}, kPaint);
      m.sidedQuad(side, {sideWidth(m0), m0, z0}, {sideWidth(0.93f), 0.93f, z0}, {sideWidth(0.93f), 0.93f, z1},
                  {sideWidth(m1), m1, z1}, kPaint);
      // Only slices touching an arch qualify, where the lower edge has risen above the sill's
      // 0.28.
      if (e0 > 0.281f || e1 > 0.281f) {
        // Faces down onto the tyre, closing the wheel well above it.
        m.sidedQuad(side, {0.66f, e0, z0}, {sideWidth(e0), e0, z0}, {sideWidth(e1), e1, z1}, {0.66f, e1, z1},
                    kTrim);
      }
    }
  }
}

void frontAndLamps(MeshBuilder& m) {
  // The bonnet slopes from the windscreen's foot (0.95 at z 0.72) to 0.9 at the nose. Below it the
  // nose face runs down to 0.62, the top of the bumper.
  m.quad({-0.78f, 0.95f, 0.72f}, {-0.78f, 0.9f, 2.34f}, {0.78f, 0.9f, 2.34f}, {0.78f, 0.95f, 0.72f}, kPaint);
  m.quad({-0.78f, 0.62f, 2.34f}, {0.78f, 0.62f, 2.34f}, {0.78f, 0.9f, 2.34f}, {-0.78f, 0.9f, 2.34f}, kPaint);
  // The grille and headlamps stand 1 cm ahead of the nose face (2.35 against 2.34), and the tail
  // lamps 1 cm behind the rear face (−2.41), so none of them share the body's plane.
  m.quad({-0.27f, 0.66f, 2.35f}, {0.27f, 0.66f, 2.35f}, {0.27f, 0.84f, 2.35f}, {-0.27f, 0.84f, 2.35f}, kTrim);
  for (const float c : {-1.0f, 1.0f}) {
    m.sidedQuad(c, {0.3f, 0.66f, 2.35f}, {0.76f, 0.66f, 2.35f}, {0.76f, 0.84f, 2.35f}, {0.3f, 0.84f, 2.35f},
                kHeadlamp);
    m.sidedQuad(c, {0.82f, 0.55f, -2.41f}, {0.5f, 0.55f, -2.41f}, {0.5f, 1.22f, -2.41f}, {0.82f, 1.22f, -2.41f},
                kTailLamp);
  }
}

void glassAndRoof(MeshBuilder& m) {
  m.quad({-0.75f, 0.95f, 0.72f}, {0.75f, 0.95f, 0.72f}, {0.68f, 1.43f, 0.3f}, {-0.68f, 1.43f, 0.3f}, kGlass);
  m.quad({-0.68f, 1.43f, 0.3f}, {0.68f, 1.43f, 0.3f}, {0.68f, 1.43f, -2.3f}, {-0.68f, 1.43f, -2.3f}, kPaint);
  m.quad({0.75f, 0.93f, -2.36f}, {-0.75f, 0.93f, -2.36f}, {-0.68f, 1.43f, -2.3f}, {0.68f, 1.43f, -2.3f}, kGlass);
  struct Segment {
    float z0, z1;
    int material;
  };
  // Pillars and windows along each side, front to back. Each is a strip from the belt line at x
  // 0.75 in to the roof line at x 0.68.
  constexpr std::array<Segment, 7> kBand = {{{0.72f, 0.36f, kPaint},
                                            {0.36f, -0.28f, kGlass},
                                            {-0.28f, -0.44f, kPaint},
                                            {-0.44f, -1.24f, kGlass},
                                            {-1.24f, -1.4f, kPaint},
                                            {-1.4f, -2.22f, kGlass},
                                            {-2.22f, -2.3f, kPaint}}};
  // Under the windscreen the roof line rises with it: 0.95 at z 0.72, about 1.36 at z 0.36, and
  // 1.43 from z 0.3 back.
  const auto roofLine = [](float z) {
    return z <= 0.3f ? 1.43f : 0.95f + 0.48f * std::clamp((0.72f - z) / 0.42f, 0.0f, 1.0f);
  };
  for (const float c : {-1.0f, 1.0f}) {
    for (const Segment& s : kBand) {
      m.sidedQuad(c, {0.75f, 0.93f, s.z0}, {0.75f, 0.93f, s.z1}, {0.68f, roofLine(s.z1), s.z1},
                  {0.68f, roofLine(s.z0), s.z0}, s.material);
    }
  }
}

void bumpers(MeshBuilder& m) {
  // Each bumper is a trim box from 0.42 to 0.62 with a thin chrome box on top reaching 0.655.
  m.box({-0.8f, 0.42f, 2.34f}, {0.8f, 0.62f, 2.5f}, kTrim);
  m.box({-0.8f, 0.42f, -2.56f}, {0.8f, 0.62f, -2.4f}, kTrim);
  m.box({-0.8f, 0.62f, 2.34f}, {0.8f, 0.655f, 2.5f}, kChrome);
  m.box({-0.8f, 0.62f, -2.56f}, {0.8f, 0.655f, -2.4f}, kChrome);
}

// Four wheels of 14 segments each. The hub height 0.31 equals the tyre's radius, so each wheel
// touches y = 0. Each has a tread from x 0.66 to 0.85, an outer wall from radius 0.31 to 0.13, and
// a chrome cap made as a fan of triangles.
void wheels(MeshBuilder& m) {
  constexpr int kSegments = 14;
  const float hub = 0.31f;
  for (const float side : {-1.0f, 1.0f}) {
    for (const float axle : {1.32f, -1.32f}) {
      for (int k = 0; k < kSegments; ++k) {
        const float a0 = 2.0f * std::numbers::pi_v<float> * float(k) / kSegments;
        const float a1 = 2.0f * std::numbers::pi_v<float> * float(k + 1) / kSegments;
        const auto at = [&](float x, float r, float a) { return Point{x, hub + r * std::sin(a), axle + r * std::cos(a)}; };
        m.sidedQuad(side, at(0.66f, 0.31f, a0), at(0.85f, 0.31f, a0), at(0.85f, 0.31f, a1), at(0.66f, 0.31f, a1),
                    kTyre);
        m.sidedQuad(side, at(0.85f, 0.31f, a0), at(0.85f, 0.13f, a0), at(0.85f, 0.13f, a1), at(0.85f, 0.31f, a1),
                    kTyre);
        Point centre = at(0.85f, 0.0f, a0), p0 = at(0.85f, 0.13f, a0), p1 = at(0.85f, 0.13f, a1);
        for (Point* p : {&centre, &p0, &p1}) (*p)[0] *= side;
        // Triangles are mirrored by hand, and their winding is flipped on the negative side as
        // sidedQuad does.
        if (side < 0) m.triangle(centre, p0, p1, kChrome); else m.triangle(centre, p1, p0, kChrome);
      }
    }
  }
}

}  // namespace

FallsWagonMesh buildWagonMesh() {
  FallsWagonMesh mesh;
  MeshBuilder builder(mesh);
  bodyBox(builder);
  sides(builder);
  frontAndLamps(builder);
  glassAndRoof(builder);
  bumpers(builder);
  wheels(builder);
  return mesh;
}

}  // namespace lum
