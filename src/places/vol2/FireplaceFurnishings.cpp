/*
 * Builds the room's generated meshes: two brass vessels lathed from a Catmull-Rom profile, a bed
 * of squashed-sphere stones scattered by a hash over the firebox floor, and four thin bars framing
 * the opening. vesselRings samples the profile once into rings with slopes; addVessel sweeps those
 * rings round, and vesselCentreX tests them against the starting camera's right picture edge to
 * place the pair. Each builder appends to a RoomMesh, offsetting its indices by the vertices
 * already there, and gives every vertex atlas coordinates 0, 0.
 */
#include "places/vol2/FireplaceFurnishings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "places/vol2/FireplaceCamera.h"
#include "places/vol2/FireplaceUniforms.h"

namespace lum {
namespace {

constexpr int kProfilePoints = 9;
constexpr int kRingSteps = 6;
constexpr std::uint32_t kAround = 64;
constexpr float kVesselRadius = 0.35f;
constexpr float kVesselHeight = 0.95f;
constexpr float kVesselZ = -1.95f;
constexpr float kPi = 3.14159265358979f;
// The share of the picture's half-width a vessel may reach, and the least gap between the two vessels.
constexpr float kFramedShare = 0.97f;
constexpr float kVesselGap = 0.05f;

struct ProfilePoint {
  float radius, height;
};

// Radius is in units of kVesselRadius and height in units of kVesselHeight: a closed foot at 0,
// the belly at full radius at 0.4, and a lip flaring out at the top.
constexpr std::array<ProfilePoint, kProfilePoints> kProfile = {
    {{0, 0}, {0.4f, 0}, {0.44f, 0.05f}, {0.86f, 0.2f}, {1, 0.4f}, {0.88f, 0.6f}, {0.48f, 0.82f}, {0.44f, 0.94f},
     {0.52f, 1}}};

// The Catmull-Rom curve of the profile's segment k at t.
ProfilePoint curveAt(int k, float t) {
  // Indices past either end repeat the end point, so the outer spans still have four controls and
  // the curve passes through every profile point.
  const auto at = [](int i) { return kProfile[std::size_t(std::clamp(i, 0, kProfilePoints - 1))]; };
  const ProfilePoint p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
  const auto blend = [t](float a, float b, float c, float d) {
    return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (3 * b - a - 3 * c + d) * t * t * t);
  };
  return {blend(p0.radius, p1.radius, p2.radius, p3.radius), blend(p0.height, p1.height, p2.height, p3.height)};
}

// One ring of a vessel: its radius and height, and the outline's slope there (dr, dy) over its length.
struct VesselRing {
  float radius, y, dr, dy, length;
};

constexpr int kVesselRings = (kProfilePoints - 1) * kRingSteps + 1;

std::array<VesselRing, kVesselRings> vesselRings() {
  std::array<VesselRing, kVesselRings> rings{};
  for (int i = 0; i < kVesselRings; ++i) {
    // The min keeps the last ring, i = 48, on span 7 at t = 1, which is the profile's final point,
    // instead of on span 8, which does not exist.
    const int k = std::min(kProfilePoints - 2, i / kRingSteps);
    const float t = float(i - kRingSteps * k) / kRingSteps;
    const ProfilePoint c = curveAt(k, t);
    // The slope is a central difference over a sixteenth of the span, one-sided at t = 0 or 1; the
    // 1e-12 floor keeps length from being zero.
    const ProfilePoint after = curveAt(k, std::min(t + 0.0625f, 1.0f)), before = curveAt(k, std::max(t - 0.0625f, 0.0f));
    const float dr = kVesselRadius * (after.radius - before.radius), dy = kVesselHeight * (after.height - before.height);
    rings[std::size_t(i)] = {kVesselRadius * std::max(c.radius, 0.0f), kVesselHeight * c.height, dr, dy,
                             std::sqrt(std::max(1e-12f, dr * dr + dy * dy))};
  }
  return rings;
}

float aroundAngle(std::uint32_t j) { return 2 * kPi * float(j % kAround) / float(kAround); }

void addVessel(RoomMesh& mesh, float centreX) {
  const auto base = std::uint32_t(mesh.vertices.size());
  for (const VesselRing& ring : vesselRings()) {
    for (std::uint32_t j = 0; j <= kAround; ++j) {
      const float cosA = std::cos(aroundAngle(j)), sinA = std::sin(aroundAngle(j));
      // The normal turns the profile's tangent (dr, dy) a quarter turn to (dy, -dr) and sweeps it
      // round, so it points outward where the outline rises.
      const float across = ring.dy / ring.length;
      mesh.vertices.push_back({{centreX + ring.radius * cosA, ring.y, kVesselZ + ring.radius * sinA},
                               {across * cosA, -ring.dr / ring.length, across * sinA},
                               0.0f,
                               0.0f});
    }
  }
  const std::uint32_t row = kAround + 1;
  for (int f = 1; f < kVesselRings; ++f) {
    for (std::uint32_t j = 0; j < kAround; ++j) {
      // Rows hold 65 vertices, the last repeating angle 0, so q + 1 reaches the seam copy and no
      // index wraps to the row's start.
      const std::uint32_t q = base + row * std::uint32_t(f - 1) + j;
      mesh.indices.insert(mesh.indices.end(), {q, q + row, q + 1, q + 1, q + row, q + row + 1});
    }
  }
}

// The right vessel's axis: beside the opening, as far out as the starting camera still sees the whole vessel. Each
// point of it must lie inside the picture's right edge, a plane through the eye, which bounds the axis's x. The
// left vessel mirrors it. Where two whole vessels cannot fit side by side, they keep clear of each other.
float vesselCentreX(float openingHalfWidth, float aspect) {
  FireplaceUniforms view;
  aimCamera(FireplaceCamera{}.eye, 0, view);
  const float edge = view.tanHalfHeight * aspect * kFramedShare;
  const auto along = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  // A point is inside the right edge while its right component is at most edge times its forward
  // one. Moving the axis by X adds X times right[0] and forward[0] to those, so each ring point
  // bounds X by (edge * forward - right) / perAxis, and the least bound wins.
  const float perAxis = view.right[0] - edge * view.forward[0];
  float most = openingHalfWidth + kVesselRadius;
  for (const VesselRing& ring : vesselRings()) {
    for (std::uint32_t j = 0; j < kAround; ++j) {
      const std::array<float, 3> fromEye{ring.radius * std::cos(aroundAngle(j)) - view.eye[0], ring.y - view.eye[1],
                                         kVesselZ + ring.radius * std::sin(aroundAngle(j)) - view.eye[2]};
      most = std::min(most, (edge * along(fromEye, view.forward) - along(fromEye, view.right)) / perAxis);
    }
  }
  // The 0.4 m floor keeps the two axes at least 0.8 m apart, 0.1 m more than the vessels' widest
  // diameter of about 0.7 m.
  return std::max(most, kVesselRadius + kVesselGap);
}

// The stones' hash: a value in 0..1 from the stone's key and an offset.
float stoneRandom(std::uint32_t key, std::int32_t offset) {
  std::uint32_t x = key + std::uint32_t(offset);
  x ^= x >> 13;
  x *= 1274126177u;
  x ^= x >> 16;
  return float(double(x) / 4294967296.0);
}

void addStone(RoomMesh& mesh, float x, float y, float z, float radius) {
  constexpr int kRings = 9, kRound = 13;
  // Nine latitudes in eighths of pi and 13 longitudes, the 13th closing the seam, make 117
  // vertices; dividing the normal's y by flat gives the squashed sphere's true normal.
  const float flat = 0.62f;
  const auto base = std::uint32_t(mesh.vertices.size());
  for (int p = 0; p < kRings; ++p) {
    const float phi = float(p) * kPi / 8;
    for (int q = 0; q < kRound; ++q) {
      const float beta = float(q % 12) * 2 * kPi / 12;
      const float nx = std::sin(phi) * std::cos(beta), ny = std::cos(phi) / flat, nz = std::sin(phi) * std::sin(beta);
      const float length = std::sqrt(std::max(1e-12f, nx * nx + ny * ny + nz * nz));
      mesh.vertices.push_back({{x + radius * std::sin(phi) * std::cos(beta), y + radius * flat * std::cos(phi),
                                z + radius * std::sin(phi) * std::sin(beta)},
                               {nx / length, ny / length, nz / length},
                               0.0f,
                               0.0f});
    }
  }
  for (std::uint32_t p = 0; p + 1 < kRings; ++p) {
    for (std::uint32_t q = 0; q + 1 < kRound; ++q) {
      const std::uint32_t m = base + kRound * p + q;
      mesh.indices.insert(mesh.indices.end(), {m, m + kRound, m + 1, m + 1, m + kRound, m + kRound + 1});
    }
  }
}

}  // namespace

std::array<RoomMesh, 2> turnedVessels(const FireplaceLayout& layout, float aspect) {
  std::array<RoomMesh, 2> meshes{};
  const float x = vesselCentreX(layout.openingHalfWidth, aspect);
  // Both vessels of this room are brass; the chrome mesh stays empty.
  addVessel(meshes[1], -x);
  addVessel(meshes[1], x);
  return meshes;
}

RoomMesh mediaBed(const FireplaceLayout& layout) {
  RoomMesh mesh;
  const float w = layout.openingHalfWidth;
  // The bed runs 6 cm in from each side of the opening, x from 0.06 - w to w - 0.06; when no width
  // is left there are no stones.
  const float c = (w - 0.06f) - (0.06f - w);
  if (c <= 0) return mesh;
  const float depth = 0.24000025f;
  // About 1600 stones a square metre, and at least one: w = 1.5 gives c = 2.88, and 2.88 x 0.24 x
  // 1600 gives 1105 stones.
  const auto count = std::uint32_t(std::max(c * depth * 1600.0f, 1.0f));
  mesh.vertices.reserve(std::size_t(count) * 117);
  for (std::uint32_t g = 0; g < count; ++g) {
    const std::uint32_t k = g * 374761393u;
    const float x = (0.06f - w) + c * stoneRandom(k, -1239016699);
    // Radius is 1.1 to 2.1 cm; the centre sits 0.85 to 1.9 half-heights (0.62 of the radius) above
    // the floor at 0.55 m, so some stones dip slightly into it.
    const float radius = 0.011f + 0.01f * stoneRandom(k, 2004795789);
    const float y = 0.55f + 0.62f * radius * (0.85f + 1.05f * stoneRandom(k, -1809768135));
    // Depth runs from -3.54 to -3.30, inside the firebox, whose back is at -3.6.
    const float z = -3.5400002f + depth * stoneRandom(k, -1524392417);
    addStone(mesh, x, y, z, radius);
  }
  return mesh;
}

void trimQuad(RoomMesh& mesh, float x0, float x1, float y0, float y1) {
  constexpr float kZ = -3.11f;
  const auto n = std::uint32_t(mesh.vertices.size());
  for (const auto& [x, y] : {std::array{x0, y0}, std::array{x1, y0}, std::array{x1, y1}, std::array{x0, y1}}) {
    mesh.vertices.push_back({{x, y, kZ}, {0, 0, 1}, 0.0f, 0.0f});
  }
  mesh.indices.insert(mesh.indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}

RoomMesh openingTrim(const FireplaceLayout& layout) {
  RoomMesh mesh;
  const float w = layout.openingHalfWidth, outer = w + 0.026f;
  // The top and bottom bars span the whole outer width and are 2.6 cm tall; the side bars fill
  // only the height between them, so no quads overlap.
  trimQuad(mesh, -outer, outer, 1.25f, 1.276f);
  trimQuad(mesh, -outer, outer, 0.524f, 0.55f);
  trimQuad(mesh, -outer, -w, 0.55f, 1.25f);
  trimQuad(mesh, w, outer, 0.55f, 1.25f);
  return mesh;
}

}  // namespace lum
