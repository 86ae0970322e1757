/*
 * Builds the apple mesh and a unit sphere as position, normal and triangle-index lists. Both lay
 * their vertices out as a grid: rows running from one pole to the other, and round each row one
 * more vertex than there are columns, so the last vertex repeats the first at a full turn.
 * appleMesh samples appleSurface on that grid and takes each normal from appleNormal's finite
 * differences. It then appends a six-vertex, three-sided stalk whose positions carry w = 1.
 * sphereMesh uses the same grid with each normal equal to its position.
 */
#include "places/vol8/OrchardMeshes.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

using orchard::Point;

constexpr float kPi = 3.1415927f;

// The apple's surface at profile angle t (0 the calyx below, pi the stalk's dimple) and turn f.
Point appleSurface(float t, float f) {
  // The radius swells a little across the body: 1 at the calyx (t = 0), about 1.07 near t = 1.2,
  // and about 0.94 at t = pi, since sin(4.08) is about -0.81.
  const float r = 1 + 0.07f * std::sin(1.3f * t);
  // Height runs from -0.9 to 0.9, and two narrow Gaussian terms pull each pole inward. At t = pi,
  // y = 0.9 - 0.2 = 0.7, which makes the stalk's dimple. At t = 0, y = -0.9 + 0.1 = -0.8, a
  // shallower hollow at the calyx.
  const float y = -0.9f * std::cos(t) - 0.2f * std::exp(-(kPi - t) * (kPi - t) / 0.1f) +
                  0.1f * std::exp(-t * t / 0.08f);
  // w = 0 marks a body vertex.
  return {r * std::sin(t) * std::cos(f), y, r * std::sin(t) * std::sin(f), 0};
}

// Takes central differences round the turn and along the profile, with the profile step clamped
// into [0, pi]. At either pole sin(t) is 0, so the difference round the turn vanishes and the
// cross product has no length. `ring` then picks straight down for ring 0 and straight up for any
// other ring.
Point appleNormal(float t, float f, std::uint32_t ring) {
  const Point around = appleSurface(t, f + 0.001f) - appleSurface(t, f - 0.001f);
  const Point up = appleSurface(std::min(kPi, t + 0.001f), f) - appleSurface(std::max(0.0f, t - 0.001f), f);
  Point n = orchard::cross(around, up);
  const float l = orchard::length(n);
  if (l > 1e-9f) {
    n = n * (1 / l);
  } else {
    n = ring == 0 ? Point{0, -1, 0, 0} : Point{0, 1, 0, 0};
  }
  // The cross product's sign depends on the order of the two differences, so the normal is flipped
  // to point away from the apple's centre.
  if (orchard::dot(n, appleSurface(t, f)) < 0) n = n * -1.0f;
  return n;
}

}  // namespace

OrchardMesh appleMesh(OrchardAppleCut cut) {
  OrchardMesh mesh;
  // Yields rings + 1 rows of columns + 1 vertices; the defaults give 11 × 15 = 165.
  for (std::uint32_t a = 0; a <= cut.rings; ++a) {
    const float t = static_cast<float>(a) * kPi / static_cast<float>(cut.rings);
    for (std::uint32_t i = 0; i <= cut.columns; ++i) {
      const float f = 6.2831855f * static_cast<float>(i) / static_cast<float>(cut.columns);
      mesh.positions.push_back(appleSurface(t, f));
      mesh.normals.push_back(appleNormal(t, f, a));
    }
  }
  const std::uint32_t stride = cut.columns + 1;
  for (std::uint32_t a = 0; a < cut.rings; ++a) {
    for (std::uint32_t j = 0; j < cut.columns; ++j) {
      const std::uint32_t e = stride * a + j;
      // Two triangles per grid cell, joining this ring to the next. With 14 columns (stride 15),
      // cell 0 gives 0, 15, 1 and 1, 15, 16.
      mesh.indices.insert(mesh.indices.end(), {e, e + stride, e + 1, e + 1, e + stride, e + stride + 1});
    }
  }
  // The stalk's vertices follow the body's, so its indices start at the body's vertex count.
  const auto stalkBase = static_cast<std::uint32_t>(mesh.positions.size());
  for (int s = 0; s < 2; ++s) {
    for (int k = 0; k < 3; ++k) {
      const float f = 6.2831855f * static_cast<float>(k) / 3;
      // A unit circle of three corners at y = 0 and again at y = 1. w = 1 separates these stalk
      // vertices from the body.
      mesh.positions.push_back({std::cos(f), static_cast<float>(s), std::sin(f), 1});
      mesh.normals.push_back({std::cos(f), 0, std::sin(f), 0});
    }
  }
  for (std::uint32_t k = 0; k < 3; ++k) {
    const std::uint32_t b = stalkBase + k;
    // `% 3` wraps the third side back to corner 0.
    const std::uint32_t next = stalkBase + (k + 1) % 3;
    mesh.indices.insert(mesh.indices.end(), {b, b + 3, next, next, b + 3, next + 3});
  }
  return mesh;
}

OrchardMesh sphereMesh(std::uint32_t segments, std::uint32_t rows) {
  OrchardMesh mesh;
  for (std::uint32_t b = 0; b <= rows; ++b) {
    // Row 0 is the +y pole (cos 0 = 1) and the last row is -y.
    const float t = kPi * static_cast<float>(b) / static_cast<float>(rows);
    for (std::uint32_t i = 0; i <= segments; ++i) {
      const float f = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const Point p{std::sin(t) * std::cos(f), std::cos(t), std::sin(t) * std::sin(f), 0};
      mesh.positions.push_back(p);
      mesh.normals.push_back(p);
    }
  }
  for (std::uint32_t b = 0; b < rows; ++b) {
    for (std::uint32_t j = 0; j < segments; ++j) {
      const std::uint32_t e = (segments + 1) * b + j;
      const std::uint32_t g = e + segments + 1;
      // Same cell layout as the apple; g is the vertex straight across in the next row.
      mesh.indices.insert(mesh.indices.end(), {e, g, e + 1, e + 1, g, g + 1});
    }
  }
  return mesh;
}

}  // namespace lum
