/*
 * Builds mesh pieces by appending vertices and triangles to a TriangleMesh. Each function takes
 * base(mesh) as its first index before pushing, so the indices it emits count from there and the
 * mesh's earlier contents keep their own indices. The curved shapes repeat their seam vertex, with
 * the last ring or column copying the first, so their strips close without wrapping indices back
 * to the start.
 */
#include "places/vol5/DepartureShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "places/vol5/DepartureVectors.h"

namespace lum::DepartureShapes {
namespace {

using namespace departure;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSpringing = 14.0f;  // the vault's springing line and half-width
// Height of the crown above the springing line, so the crown of a band with no inset is at y 22.
constexpr float kRise = 8.0f;

Point normalized(const Point& p) {
  const float l = length(p);
  // A zero-length vector falls back to +y instead of being divided by zero.
  return l > 0 ? mul(p, 1.0f / l) : Point{0, 1, 0};
}

// The index the next pushed vertex will get.
std::uint32_t base(const TriangleMesh& mesh) { return std::uint32_t(mesh.vertices.size()); }

void triangle(TriangleMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Strips of two vertices a step, joined as (g, g+1, g+3) and (g, g+3, g+2).
void stripTriangles(TriangleMesh& mesh, std::uint32_t first, int steps) {
  // Needs 2 × (steps + 1) vertices starting at `first`, in bottom/top pairs.
  for (int s = 0; s < steps; ++s) {
    const std::uint32_t g = first + 2 * std::uint32_t(s);
    triangle(mesh, g, g + 1, g + 3);
    triangle(mesh, g, g + 3, g + 2);
  }
}

}  // namespace

void addQuad(TriangleMesh& mesh, const Point& a, const Point& b, const Point& c, const Point& d, const Point& normal) {
  const std::uint32_t first = base(mesh);
  mesh.vertices.push_back({a, normal, 0, 0});
  mesh.vertices.push_back({b, normal, 1, 0});
  mesh.vertices.push_back({c, normal, 1, 1});
  mesh.vertices.push_back({d, normal, 0, 1});
  // Corners a, b, c, d get texture coordinates (0,0), (1,0), (1,1), (0,1); splitting along a–c
  // keeps whatever winding the caller's corner order gives.
  triangle(mesh, first, first + 1, first + 2);
  triangle(mesh, first, first + 2, first + 3);
}

void addBox(TriangleMesh& mesh, const Point& cornerOne, const Point& cornerTwo) {
  // Sorting each axis lets any two opposite corners give the same box: six faces, each with four
  // vertices of its own and a flat normal.
  Point lo, hi;
  for (int axis = 0; axis < 3; ++axis) {
    lo[axis] = std::min(cornerOne[axis], cornerTwo[axis]);
    hi[axis] = std::max(cornerOne[axis], cornerTwo[axis]);
  }
  addQuad(mesh, {lo[0], lo[1], lo[2]}, {lo[0], hi[1], lo[2]}, {lo[0], hi[1], hi[2]}, {lo[0], lo[1], hi[2]}, {-1, 0, 0});
  addQuad(mesh, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {hi[0], hi[1], hi[2]}, {hi[0], lo[1], hi[2]}, {1, 0, 0});
  addQuad(mesh, {lo[0], lo[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], lo[1], lo[2]}, {0, -1, 0});
  addQuad(mesh, {lo[0], hi[1], lo[2]}, {lo[0], hi[1], hi[2]}, {hi[0], hi[1], hi[2]}, {hi[0], hi[1], lo[2]}, {0, 1, 0});
  addQuad(mesh, {lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {lo[0], hi[1], lo[2]}, {0, 0, -1});
  addQuad(mesh, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}, {0, 0, 1});
}

void addCapsule(TriangleMesh& mesh, const Point& a, const Point& b, float radiusA, float radiusB) {
  // The end spheres come first, so a capsule of zero length is still two spheres.
  addEllipsoid(mesh, a, {radiusA, radiusA, radiusA});
  addEllipsoid(mesh, b, {radiusB, radiusB, radiusB});
  const float span = length(sub(b, a));
  // A span that is too short, or NaN, leaves only the spheres, because the tube needs a direction.
  if (!(span > 0.00001f)) return;
  const Point d = mul(sub(b, a), 1.0f / span);
  // The helper axis is swapped when d lies within about 26 degrees of y, so the cross product
  // never comes near zero.
  const Point reference = std::fabs(d[1]) > 0.9f ? Point{1, 0, 0} : Point{0, 1, 0};
  const Point u = normalized(cross(reference, d));
  const Point v = cross(u, d);
  const std::uint32_t first = base(mesh);
  // Thirteen rings make 12 sides: i = 12 lands on t = 2π and repeats ring 0, closing the tube. The
  // normal at both ends is the radial direction o, and v runs from 0 at a to 1 at b.
  for (int i = 0; i <= 12; ++i) {
    const float t = float(i) * 2.0f * kPi / 12.0f;
    const Point o = add(mul(u, std::cos(t)), mul(v, std::sin(t)));
    mesh.vertices.push_back({add(a, mul(o, radiusA)), o, 0, 0});
    mesh.vertices.push_back({add(b, mul(o, radiusB)), o, 0, 1});
  }
  stripTriangles(mesh, first, 12);
}

void addDisc(TriangleMesh& mesh, float x, float y, float z, float radius, float normalY) {
  const std::uint32_t first = base(mesh);
  mesh.vertices.push_back({{x, y, z}, {0, normalY, 0}, 0.5f, 0.5f});
  // The centre plus 33 rim points, the last repeating the first at 2π, joined as a fan of 32
  // triangles in the same order whatever normalY is.
  for (int v = 0; v <= 32; ++v) {
    const float angle = float(v) * 2.0f * kPi / 32.0f;
    mesh.vertices.push_back({{x + radius * std::cos(angle), y, z + radius * std::sin(angle)}, {0, normalY, 0}, 0, 0});
  }
  for (std::uint32_t k = 0; k < 32; ++k) triangle(mesh, first, first + 1 + k, first + 2 + k);
}

void addEllipsoid(TriangleMesh& mesh, const Point& centre, const Point& radii) {
  const std::uint32_t first = base(mesh);
  // Nine rows run from the top pole (p = 0) to the bottom (p = π), with 15 columns in each, column
  // 14 repeating column 0: 135 vertices.
  for (int j = 0; j <= 8; ++j) {
    const float p = float(j) * kPi / 8.0f;
    for (int k = 0; k <= 14; ++k) {
      const float q = float(k) * 2.0f * kPi / 14.0f;
      const float sp = std::sin(p), cp = std::cos(p), sq = std::sin(q), cq = std::cos(q);
      const Point position{centre[0] + radii[0] * sp * cq, centre[1] + radii[1] * cp, centre[2] + radii[2] * sp * sq};
      // The normal is the ellipsoid's gradient, the offset divided by each axis's radius squared,
      // so it stays perpendicular to the surface when the radii differ.
      mesh.vertices.push_back({position, normalized({sp * cq / radii[0], cp / radii[1], sp * sq / radii[2]}), 0, 0});
    }
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    for (std::uint32_t k = 0; k < 14; ++k) {
      // c + 1 is the next column and c + 15 the same column one row down. Rows 0 and 8 each
      // collapse to a pole, so the first row skips the triangle that touches the upper pole and
      // the last row skips the one that touches the lower pole: 14 × 14 = 196 triangles.
      const std::uint32_t c = first + 15 * i + k;
      if (i != 0) triangle(mesh, c, c + 16, c + 1);
      if (i != 7) triangle(mesh, c, c + 15, c + 16);
    }
  }
}

void addVerticalCylinder(TriangleMesh& mesh, float x, float z, float radius, float bottom, float top) {
  const std::uint32_t first = base(mesh);
  for (int f = 0; f <= 32; ++f) {
    const float angle = float(f) * 2.0f * kPi / 32.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    // A bottom and a top vertex for each angle, 33 pairs so the seam closes, with radial normals;
    // the caps are separate discs with vertices of their own.
    mesh.vertices.push_back({{x + radius * c, bottom, z + radius * s}, {c, 0, s}, 0, 0});
    mesh.vertices.push_back({{x + radius * c, top, z + radius * s}, {c, 0, s}, 0, 0});
  }
  for (std::uint32_t g = 0; g < 32; ++g) {
    const std::uint32_t l = first + 2 * g;
    triangle(mesh, l, l + 2, l + 3);
    triangle(mesh, l, l + 3, l + 1);
  }
  addDisc(mesh, x, bottom, z, radius, -1);
  addDisc(mesh, x, top, z, radius, 1);
}

void addVaultBand(TriangleMesh& mesh, float inset, float z0, float z1) {
  const float a = kSpringing - inset;
  const float b = kRise - inset;
  const std::uint32_t first = base(mesh);
  for (int s = 0; s <= 64; ++s) {
    const float t = float(s) * kPi / 64.0f;
    // A half ellipse from (-a, 14) through the crown (0, 14 + b) to (a, 14); the inset narrows the
    // width and the rise alike, so inset 0.5 gives a = 13.5, b = 7.5 and the crown at y 21.5.
    const float x = -a * std::cos(t), y = kSpringing + b * std::sin(t);
    // The ellipse's gradient turned to point into the hall: (0, -1, 0) at the crown, +x at t = 0.
    const Point n = normalized({std::cos(t) / a, -std::sin(t) / b, 0});
    // u runs from 0 to 1 along the arc; v is 0 at z0 and 1 at z1.
    mesh.vertices.push_back({{x, y, z0}, n, float(s) / 64.0f, 0});
    mesh.vertices.push_back({{x, y, z1}, n, float(s) / 64.0f, 1});
  }
  stripTriangles(mesh, first, 64);
}

void addVaultBandSide(TriangleMesh& mesh, float inset0, float inset1, float z, float normalZ) {
  const float a0 = kSpringing - inset0, b0 = kRise - inset0;
  const float a1 = kSpringing - inset1, b1 = kRise - inset1;
  // Sixty-four separate quads, each going along the inset0 arc from t0 to t1 and back along the
  // inset1 arc, with four fresh vertices apiece: 256 in all.
  for (int s = 0; s < 64; ++s) {
    const float t0 = float(s) * kPi / 64.0f, t1 = float(s + 1) * kPi / 64.0f;
    addQuad(mesh, {-a0 * std::cos(t0), kSpringing + b0 * std::sin(t0), z},
            {-a0 * std::cos(t1), kSpringing + b0 * std::sin(t1), z},
            {-a1 * std::cos(t1), kSpringing + b1 * std::sin(t1), z},
            {-a1 * std::cos(t0), kSpringing + b1 * std::sin(t0), z}, {0, 0, normalZ});
  }
}

}  // namespace lum::DepartureShapes
