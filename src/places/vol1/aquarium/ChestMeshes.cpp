/*
 * Builds the chest's two static meshes out of flat quads, each with four vertices and six indices,
 * with v carrying the surface kind. chestMesh stacks an outer wood box and an inward-facing inner
 * box, closes the rim between them, and adds metal bands, a lock plate and a coin heap.
 * chestLidMesh joins an outer and an inner half-cylinder shell with end caps and flat edge strips,
 * then lays three straps over them.
 */
#include "places/vol1/aquarium/ChestMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lum {
namespace {

constexpr float kRimHeight = 0.04f;
constexpr float kHalfWidth = 0.045f;
constexpr int kArcSegments = 16;

RayVertex vertexAt(TankVec p, TankVec n, float u, float v) { return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, u, v}; }

void addQuadIndices(TriangleMesh& mesh, std::uint32_t c) {
  // Two triangles fanned from the first corner, so winding and facing follow the order the four
  // vertices were pushed in.
  mesh.indices.insert(mesh.indices.end(), {c, c + 1, c + 2, c, c + 2, c + 3});
}

TankVec arcPoint(float x, float radius, float angle) {
  // Angle 0 lies at z = 0.03 - radius on y = 0 and angle pi at 0.03 + radius, passing over the top
  // at y = radius. For radius 0.03 the arc runs from the hinge at z = 0 to the front at z = 0.06.
  return {x, radius * std::sin(angle), 0.03f - radius * std::cos(angle)};
}

TankVec arcNormal(float angle) { return {0, std::sin(angle), -std::cos(angle)}; }

float coinDraw(std::uint32_t k) {
  const std::uint32_t f = (k ^ (k >> 16)) * 0xC2B2AE35u;
  // Both XOR terms stay below 2^24, so the result lies in [0, 1).
  return static_cast<float>((f & 0xFFFFFFu) ^ (f >> 15)) / 16777216.0f;
}

// A heap of coins inside the chest: a domed oval of seven rings of 22 around a centre.
void addCoins(TriangleMesh& mesh) {
  const auto c = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(vertexAt({0, 0.038f, 0}, {0, 1, 0}, 0, kChestCoins));
  for (std::uint32_t ring = 0; ring < 7; ++ring)
    for (std::uint32_t j = 0; j < 22; ++j) {
      // m runs from 1/7 out to 1. The dome height 0.033 cos(m pi/2) falls to zero at the outer
      // ring, where the jitter is clamped at zero before the 0.005 lift.
      const float m = static_cast<float>(ring + 1) / 7.0f, a = kTankTwoPi * static_cast<float>(j) / 22.0f;
      const float h1 = coinDraw((j * 0x85EBCA6Bu) ^ (ring * 0x9E3779B9u));
      const float h2 = coinDraw((j * 0x9E3779B9u) ^ (ring * 0x85EBCA6Bu));
      const float h = std::max(0.0f, 0.033f * std::cos(m * kTankPi / 2) + (h1 - 0.5f) * 0.0016f);
      const TankVec p{0.0392f * m * std::sin(a), h + 0.005f, 0.0245f * m * std::cos(a)};
      // Inner rings' normals lean outward, while the outer ring's point straight up: at m = 1,
      // lean is 0 and y is 1.
      const float l = std::sqrt(p.x * p.x + p.z * p.z + 1e-12f), lean = 0.7f * (1.0f - m * m);
      mesh.vertices.push_back(vertexAt(p, {lean * p.x / l, 1.0f - 0.5f * (1.0f - m * m), lean * p.z / l}, h2,
                                       kChestCoins));
    }
  const std::uint32_t r0 = c + 1;
  // A fan of 22 triangles from the centre to the first ring. The modulo closes the last triangle
  // onto spoke 0, as it does in the strips below.
  for (std::uint32_t j = 0; j < 22; ++j) mesh.indices.insert(mesh.indices.end(), {c, r0 + (j + 1) % 22, r0 + j});
  for (std::uint32_t ring = 0; ring < 6; ++ring) {
    // Six strips join each ring to the next, two triangles per spoke, giving 264 triangles over
    // the 154 ring vertices.
    const std::uint32_t a = c + 1 + 22 * ring, b = a + 22;
    for (std::uint32_t j = 0; j < 22; ++j) {
      const std::uint32_t k = (j + 1) % 22;
      mesh.indices.insert(mesh.indices.end(), {a + j, b + k, a + k, a + j, b + j, b + k});
    }
  }
}

// One strap segment of the lid from angle a0 to a1, centred at x with half width w.
void addStrapSegment(TriangleMesh& mesh, float x, float w, float a0, float a1) {
  // Just outside the lid's outer radius of 0.03, so the straps sit on its surface.
  constexpr float kStrapRadius = 0.0312f;
  const auto c = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(vertexAt(arcPoint(x - w, kStrapRadius, a0), arcNormal(a0), 0, kChestMetal));
  mesh.vertices.push_back(vertexAt(arcPoint(x + w, kStrapRadius, a0), arcNormal(a0), 1, kChestMetal));
  mesh.vertices.push_back(vertexAt(arcPoint(x + w, kStrapRadius, a1), arcNormal(a1), 1, kChestMetal));
  mesh.vertices.push_back(vertexAt(arcPoint(x - w, kStrapRadius, a1), arcNormal(a1), 0, kChestMetal));
  addQuadIndices(mesh, c);
}

// A strap over the half-turn from `from` (a fraction of pi) to its end; a segment holding `from` is cut there.
void addStrap(TriangleMesh& mesh, float x, float w, float from) {
  const float start = from * kTankPi;
  for (int k = 0; k < kArcSegments; ++k) {
    const float a0 = kTankPi * static_cast<float>(k) / kArcSegments;
    const float a1 = kTankPi * static_cast<float>(k + 1) / kArcSegments;
    // Segments wholly before the start are skipped and the one holding it is clipped. With from =
    // 0.55, segments 0 to 7 end by 0.5 pi and are dropped, and segment 8 runs from 0.55 pi to
    // 0.5625 pi.
    if (a1 <= start) continue;
    addStrapSegment(mesh, x, w, std::max(a0, start), a1);
  }
}

}  // namespace

void chestQuad(TriangleMesh& mesh, TankVec p0, TankVec p1, TankVec p2, TankVec p3, float v, float uLength) {
  const TankVec normal = cross(p1 - p0, p3 - p0);
  const TankVec n = normalisedOr(normal, normal, 1e-9f);
  const auto c = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(vertexAt(p0, n, 0, v));
  mesh.vertices.push_back(vertexAt(p1, n, uLength, v));
  mesh.vertices.push_back(vertexAt(p2, n, uLength, v));
  mesh.vertices.push_back(vertexAt(p3, n, 0, v));
  addQuadIndices(mesh, c);
}

void chestBox(TriangleMesh& mesh, float x0, float x1, float y0, float z0, float z1, float v, bool inward,
              bool withTop) {
  const float y1 = kRimHeight;
  // Every face of one box gets the same u length, 20 times its largest extent; for the outer box
  // that is 20 * 0.09 = 1.8.
  const float uLength = 20.0f * std::max({std::fabs(x1 - x0), std::fabs(y1 - y0), std::fabs(z1 - z0)});
  auto quad = [&](TankVec a, TankVec b, TankVec c, TankVec d) {
    // Reversing the corner order flips both the cross-product normal and the winding.
    if (inward) chestQuad(mesh, d, c, b, a, v, uLength);
    else chestQuad(mesh, a, b, c, d, v, uLength);
  };
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // front
  quad({x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1});  // right
  quad({x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0});  // back
  quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});  // left
  if (withTop) quad({x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0});
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // bottom
}

void chestLidArc(TriangleMesh& mesh, float radius, float v, bool inward) {
  const float side = inward ? -1.0f : 1.0f;
  for (int k = 0; k < kArcSegments; ++k) {
    const float a0 = kTankPi * static_cast<float>(k) / kArcSegments;
    const float a1 = kTankPi * static_cast<float>(k + 1) / kArcSegments;
    const float u0 = static_cast<float>(k) / kArcSegments, u1 = static_cast<float>(k + 1) / kArcSegments;
    const RayVertex corners[4] = {
        vertexAt(arcPoint(-kHalfWidth, radius, a0), arcNormal(a0) * side, u0, v),
        vertexAt(arcPoint(kHalfWidth, radius, a0), arcNormal(a0) * side, u0, v),
        vertexAt(arcPoint(kHalfWidth, radius, a1), arcNormal(a1) * side, u1, v),
        vertexAt(arcPoint(-kHalfWidth, radius, a1), arcNormal(a1) * side, u1, v),
    };
    const auto c = static_cast<std::uint32_t>(mesh.vertices.size());
    // The inward shell reverses its corners and negates its normal, so it faces the hollow with a
    // matching winding.
    if (inward) mesh.vertices.insert(mesh.vertices.end(), {corners[3], corners[2], corners[1], corners[0]});
    else mesh.vertices.insert(mesh.vertices.end(), std::begin(corners), std::end(corners));
    addQuadIndices(mesh, c);
  }
}

TriangleMesh chestMesh() {
  TriangleMesh mesh;
  chestBox(mesh, -0.045f, 0.045f, 0, -0.03f, 0.03f, kChestWood, false, false);
  // The inner box is 0.005 smaller on each side and its floor 0.005 higher, which gives the walls
  // and floor their thickness.
  chestBox(mesh, -0.04f, 0.04f, 0.005f, -0.025f, 0.025f, kChestInside, true, false);
  const float y = kRimHeight;
  // Four strips at rim height close the gap between the outer and inner walls.
  chestQuad(mesh, {-0.045f, y, 0.03f}, {0.045f, y, 0.03f}, {0.045f, y, 0.025f}, {-0.045f, y, 0.025f}, kChestWood,
            0.2f);
  chestQuad(mesh, {0.045f, y, -0.03f}, {-0.045f, y, -0.03f}, {-0.045f, y, -0.025f}, {0.045f, y, -0.025f},
            kChestWood, 0.2f);
  chestQuad(mesh, {0.045f, y, 0.03f}, {0.045f, y, -0.03f}, {0.04f, y, -0.03f}, {0.04f, y, 0.03f}, kChestWood, 0.2f);
  chestQuad(mesh, {-0.045f, y, -0.03f}, {-0.045f, y, 0.03f}, {-0.04f, y, 0.03f}, {-0.04f, y, -0.03f}, kChestWood,
            0.2f);
  // Metal bands 0.0012 deep on the front and back faces, at the same x as the lid's two side
  // straps.
  for (float x : {-0.027f, 0.027f}) {
    chestBox(mesh, x - 0.004f, x + 0.004f, 0, 0.03f, 0.0312f, kChestMetal, false, true);
    chestBox(mesh, x - 0.004f, x + 0.004f, 0, -0.0312f, -0.03f, kChestMetal, false, true);
  }
  chestBox(mesh, -0.008f, 0.008f, 0.022f, 0.03f, 0.0324f, kChestMetal, false, true);
  addCoins(mesh);
  return mesh;
}

TriangleMesh chestLidMesh() {
  constexpr float kOuter = 0.03f, kInner = 0.025f;
  TriangleMesh mesh;
  chestLidArc(mesh, kOuter, kChestWood, false);
  chestLidArc(mesh, kInner, kChestInside, true);
  // End caps fill the ring between the outer and inner radius; the two sides use opposite vertex
  // orders, so their caps face opposite ways.
  for (float x : {-kHalfWidth, kHalfWidth})
    for (int k = 0; k < kArcSegments; ++k) {
      const float a0 = kTankPi * static_cast<float>(k) / kArcSegments;
      const float a1 = kTankPi * static_cast<float>(k + 1) / kArcSegments;
      const TankVec o0 = arcPoint(x, kOuter, a0), o1 = arcPoint(x, kOuter, a1);
      const TankVec i0 = arcPoint(x, kInner, a0), i1 = arcPoint(x, kInner, a1);
      if (x < 0) chestQuad(mesh, o0, o1, i1, i0, kChestWood, 0.1f);
      else chestQuad(mesh, i0, i1, o1, o0, kChestWood, 0.1f);
    }
  // Flat strips at y = 0 close the shell's edges: z 0.055 to 0.06 where angle pi ends, and z 0 to
  // 0.005 at the hinge.
  chestQuad(mesh, {-0.045f, 0, 0.06f}, {0.045f, 0, 0.06f}, {0.045f, 0, 0.055f}, {-0.045f, 0, 0.055f}, kChestWood,
            0.1f);
  chestQuad(mesh, {0.045f, 0, 0.005f}, {-0.045f, 0, 0.005f}, {-0.045f, 0, 0}, {0.045f, 0, 0}, kChestWood, 0.1f);
  addStrap(mesh, -0.027f, 0.004f, 0);
  addStrap(mesh, 0.027f, 0.004f, 0);
  // The middle strap is wider and starts at 0.55 pi, so it covers only the front part of the arc.
  addStrap(mesh, 0, 0.0048f, 0.55f);
  return mesh;
}

}  // namespace lum
