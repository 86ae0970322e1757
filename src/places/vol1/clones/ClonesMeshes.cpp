/*
 * Builds the three thrown shapes as flat triangle lists, each made once on its first call through
 * a function-local static, which C++ initialises only once. Curved parts come from addGrid: it
 * samples a parametric surface on a grid, takes each corner's normal from finite differences
 * turned to face away from an outward function, and passes triangles to addTriangle, which flips
 * winding to match those normals. The stone is a sphere whose radius wobbles with direction, the
 * ball a unit sphere shaded in six alternating wedges, the anvil three boxes and two lathed
 * surfaces. Each also gathers a sparse set of hull points for its physics body.
 */
#include "places/vol1/clones/ClonesMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace lum {
namespace {

using Vec = std::array<double, 3>;

constexpr double kPi = std::numbers::pi;
// Parameter step of the finite differences in gridCorner.
constexpr double kNudge = 0.001;

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec crossOf(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double lengthOf(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec scaled(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

void push(std::vector<float>& list, const Vec& v) {
  for (const double value : v) list.push_back(static_cast<float>(value));
}

struct Corner {
  Vec point;
  Vec normal;
};

// A triangle wound so that its face normal agrees with its corners' normals.
void addTriangle(ClonesMesh& mesh, Corner a, Corner b, Corner c, float shade) {
  // If the face normal and the summed corner normals point opposite ways, b and c are swapped, so
  // every triangle turns counter-clockwise seen from the side its normals face.
  const Vec face = crossOf(minus(b.point, a.point), minus(c.point, a.point));
  const Vec corners{a.normal[0] + b.normal[0] + c.normal[0], a.normal[1] + b.normal[1] + c.normal[1],
                    a.normal[2] + b.normal[2] + c.normal[2]};
  if (dot(face, corners) < 0) std::swap(b, c);
  for (const Corner* corner : {&a, &b, &c}) {
    push(mesh.positions, corner->point);
    push(mesh.normals, corner->normal);
    mesh.shades.push_back(shade);
  }
}

// A surface over a grid of parameters (u across `rows`, v round `columns`), its normal from the differences a
// little either way in both, turned to face `outward`; two triangles a cell.
using Surface = std::function<Vec(double, double)>;

Corner gridCorner(const Surface& surface, double u, double v, const std::function<Vec(const Vec&)>& outward) {
  const Vec point = surface(u, v);
  // Along u the samples are clamped to [0, 1] so they never pass the surface's ends; along v the
  // angle simply wraps.
  const Vec alongU = minus(surface(std::min(u + kNudge, 1.0), v), surface(std::max(u - kNudge, 0.0), v));
  const Vec alongV = minus(surface(u, v + kNudge), surface(u, v - kNudge));
  // The normal is alongV × alongU; where its length is under 1e-8, the grid has collapsed to a
  // point and the outward direction stands in.
  Vec normal = crossOf(alongV, alongU);
  const double length = lengthOf(normal);
  Vec away = outward(point);
  // Where the grid closes to a point (a pole, the horn's tip), the normal is the way out of it.
  if (lengthOf(away) < 1e-12) away = alongU;
  normal = length < 1e-8 ? scaled(away, 1 / std::max(lengthOf(away), 1e-12)) : scaled(normal, 1 / length);
  if (dot(normal, away) < 0) normal = scaled(normal, -1);
  return {point, normal};
}

void addGrid(ClonesMesh& mesh, int rows, int columns, const Surface& surface,
             const std::function<Vec(const Vec&)>& outward, const std::function<float(const Vec&)>& shade) {
  // u = i / rows in [0, 1] and v = 2π j / columns; j = columns gives angle 2π, the same points as
  // j = 0, closing the seam.
  const auto corner = [&](int i, int j) {
    return gridCorner(surface, static_cast<double>(i) / rows, 2 * kPi * j / columns, outward);
  };
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const Corner a = corner(i, j);
      const Corner b = corner(i + 1, j);
      const Corner c = corner(i, j + 1);
      const Corner d = corner(i + 1, j + 1);
      // Two triangles a cell, each shaded from its first corner; a 16 by 32 grid makes 1024
      // triangles, 3072 vertices.
      addTriangle(mesh, a, b, c, shade(a.point));
      addTriangle(mesh, c, b, d, shade(c.point));
    }
  }
}

double stoneRadius(const Vec& d) {
  const double a = std::cos(kPi * (0.42 * d[1] + 0.71 * d[0] - 0.57 * d[2]));
  const double b = std::cos(2 * kPi * (0.88 * d[1] - 0.33 * d[0] + 0.34 * d[2]));
  const double c = std::cos(3 * kPi * (-0.26 * d[1] + 0.54 * d[0] + 0.8 * d[2]));
  // The weighted cosines sum to at most 1.85 in size, so the radius stays within 0.84 to 1.16.
  return 1 + 0.16 * (a + 0.55 * b + 0.3 * c) / 1.85;
}

// A sphere of 16 latitudes by 32 longitudes shaped by `radius`; u runs from pole to pole.
ClonesMesh sphere(const std::function<double(const Vec&)>& radius, const std::function<float(const Vec&)>& shade) {
  // u runs the polar angle from 0 at +y to π at -y; d is a unit direction scaled by radius(d).
  const Surface surface = [&](double u, double azimuth) {
    const double polar = std::clamp(u, 0.0, 1.0) * kPi;
    const Vec d{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
    return scaled(d, radius(d));
  };
  ClonesMesh mesh;
  addGrid(mesh, 16, 32, surface, [](const Vec& p) { return p; }, shade);
  // One hull point at each pole and 32 round each of the 15 latitudes between: 482 in all.
  for (int i = 0; i <= 16; ++i) {
    const int around = i == 0 || i == 16 ? 1 : 32;
    for (int j = 0; j < around; ++j) push(mesh.hullPoints, surface(i / 16.0, 2 * kPi * j / 32));
  }
  return mesh;
}

float ballShade(const Vec& p) {
  // The angle about the x axis, from atan2(z, y), cut into six equal wedges, even ones light and
  // odd ones dark.
  const int wedge = static_cast<int>(std::floor((std::atan2(p[2], p[1]) + kPi) / (2 * kPi) * 6));
  return wedge % 2 == 0 ? 0.92f : 0.05f;
}

void addBox(ClonesMesh& mesh, double w, double y0, double y1, double z0, double z1) {
  // Spans ±w in x, y0 to y1 and z0 to z1, all lowered by 1.3; the first box runs y -1.3 to -0.95.
  const Vec low{-w, y0 - 1.3, z0};
  const Vec high{w, y1 - 1.3, z1};
  for (int axis = 0; axis < 3; ++axis) {
    for (const double side : {-1.0, 1.0}) {
      Vec normal{};
      normal[axis] = side;
      const int u = (axis + 1) % 3;
      const int v = (axis + 2) % 3;
      const auto at = [&](int su, int sv) {
        Vec p{};
        p[axis] = side > 0 ? high[axis] : low[axis];
        p[u] = su ? high[u] : low[u];
        p[v] = sv ? high[v] : low[v];
        return Corner{p, normal};
      };
      addTriangle(mesh, at(0, 0), at(1, 0), at(1, 1), 0.3f);
      addTriangle(mesh, at(0, 0), at(1, 1), at(0, 1), 0.3f);
    }
  }
  // Bit 0 of the corner number picks high x, bit 1 high y, bit 2 high z.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec point{corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1], corner & 4 ? high[2] : low[2]};
    push(mesh.hullPoints, point);
  }
}

// Applied to cos and sin in waistPoint it gives (x/a)^4 + (z/b)^4 = 1, a rounded-rectangle section
// rather than an ellipse.
double signedRoot(double value) { return (value < 0 ? -1.0 : 1.0) * std::sqrt(std::fabs(value)); }

Vec waistPoint(double f, double e) {
  // u is 1 at both ends and 0 halfway, so the half-widths narrow from 0.72 by 0.95 to 0.4 by 0.55;
  // the height f - 0.95 runs from -0.95, the first box's top, to 0.05, the second box's bottom.
  const double u = 0.5 + 0.5 * std::cos(2 * kPi * f);
  return {(0.4 + 0.32 * u) * signedRoot(std::cos(e)), f - 0.95, (0.55 + 0.4 * u) * signedRoot(std::sin(e))};
}

Vec hornPoint(double f, double e) {
  // s falls from 1 at the base to 0 at f 1, shrinking the circular section round centre height 1 -
  // 0.45 s to a point at z 2.9.
  const double s = std::pow(1 - f, 0.75);
  return {0.55 * s * std::cos(e), 1.0 - 0.45 * s + 0.45 * s * std::sin(e), 0.95 + 1.95 * f};
}

void addLathed(ClonesMesh& mesh, int levels, const Surface& surface, const std::function<Vec(const Vec&)>& outward) {
  addGrid(mesh, levels, 32, surface, outward, [](const Vec&) { return 0.3f; });
  // Hull points from each fourth level and fourth column: 5 by 8 = 40 for 16 levels, 6 by 8 = 48
  // for 20.
  for (int k = 0; k <= levels; k += 4) {
    for (int m = 0; m < 32; m += 4) push(mesh.hullPoints, surface(static_cast<double>(k) / levels, 2 * kPi * m / 32));
  }
}

ClonesMesh anvil() {
  ClonesMesh mesh;
  addBox(mesh, 0.85, 0, 0.35, -1, 1);
  addBox(mesh, 0.62, 1.35, 2.3, -1.3, 1.25);
  addBox(mesh, 0.5, 1.95, 2.3, -1.65, -1.3);
  addLathed(mesh, 16, waistPoint, [](const Vec& p) { return Vec{p[0], 0, p[2]}; });
  addLathed(mesh, 20, hornPoint, [](const Vec& p) {
    // Outward from the horn's centre line at this z, s worked back from z; the max stops rounding
    // past the tip, where outward is zero and gridCorner falls back to alongU.
    const double s = std::pow(std::max(1 - (p[2] - 0.95) / 1.95, 0.0), 0.75);
    return Vec{p[0], p[1] - (1.0 - 0.45 * s), 0};
  });
  return mesh;
}

}  // namespace

const ClonesMesh& clonesStoneMesh() {
  static const ClonesMesh mesh = sphere(stoneRadius, [](const Vec&) { return 0.45f; });
  return mesh;
}

const ClonesMesh& clonesBallMesh() {
  static const ClonesMesh mesh = sphere([](const Vec&) { return 1.0; }, ballShade);
  return mesh;
}

const ClonesMesh& clonesAnvilMesh() {
  static const ClonesMesh mesh = anvil();
  return mesh;
}

float clonesAnvilReach() {
  static const float reach = [] {
    const std::vector<float>& points = clonesAnvilMesh().hullPoints;
    double largest = 0;
    // Squared lengths of x, y, z triples in double, with a single square root of the largest.
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
      largest = std::max(largest, double(points[i]) * points[i] + double(points[i + 1]) * points[i + 1] +
                                      double(points[i + 2]) * points[i + 2]);
    }
    return static_cast<float>(std::sqrt(largest));
  }();
  return reach;
}

}  // namespace lum
