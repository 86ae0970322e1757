/*
 * Builds the twelve shapes make knows as triangle meshes, mostly from solids of revolution. lathe
 * turns a profile of height and radius points around the vertical axis, and roundedCone, ellipsoid
 * and limb produce such profiles. appendPart places a piece into a shape with a turn in the x-y
 * plane and an offset, and tags its u coordinate with a part number. reshape bends a mesh and
 * recomputes its normals. triangleFlags derives per-triangle bits from where a mesh's vertices lie
 * against each triangle's plane.
 */
#include "places/vol5/ArrivalShapes.h"

#include <algorithm>
#include <cmath>

#include "places/vol5/ArrivalVectors.h"

namespace lum::ArrivalShapes {

namespace {

using namespace arrival;

// A Gaussian bump: 1 at 0, about 0.37 where value equals width, and nearly 0 beyond twice the
// width.
float bell(float value, float width) {
  const float t = value / width;
  return std::exp(-t * t);
}

Vector3 positionOf(const RayVertex& v) { return v.position; }

// Corner 0, 1 or 2 of a triangle, found through the index list.
Vector3 cornerOf(const TriangleMesh& mesh, std::size_t triangle, int corner) {
  return positionOf(mesh.vertices[mesh.indices[3 * triangle + std::size_t(corner)]]);
}

// Takes a vector so the builders below can pass brace lists of profile points.
TriangleMesh latheOf(const std::vector<ProfilePoint>& profile, int segments, float xs = 1, float zs = 1) {
  return lathe(profile, segments, xs, zs);
}

// The steps a rounded end takes over its quarter turn.
int quarterSteps(Fineness fineness) { return fineness.coarse ? 2 : 4; }

// The fineness scales the ring count and the segment count before the ellipsoid is built.
TriangleMesh ellipsoidOf(float rx, float ry, float rz, int rings, int segments, Fineness fineness) {
  return ellipsoid(rx, ry, rz, fineness.along(rings), fineness.around(segments));
}

// A hat's lining and crown open at the head's ring; the curled and the wide brim carry a band.
struct HatProfile {
  float zScale;
  std::vector<ProfilePoint> crown;
  std::vector<ProfilePoint> lining;
};

const std::vector<ProfilePoint> kBand{{0.016f, 0.1035f}, {0.04f, 0.1025f}};

// Kinds 0 and 1 have their own profiles, and every other kind takes the last one. Points are
// height, then radius. Each crown and lining starts on the ring at height 0 and radius 0.088, and
// ends at radius 0 on the axis, closing the top.
HatProfile hatProfile(int kind) {
  switch (kind) {
    case 0:
      return {1.14f,
              {{0, 0.088f},
               {0, 0.098f},
               {0.012f, 0.108f},
               {0.035f, 0.112f},
               {0.055f, 0.095f},
               {0.065f, 0.05f},
               {0.068f, 0}},
              {{0, 0.088f}, {0.012f, 0.098f}, {0.034f, 0.102f}, {0.051f, 0.087f}, {0.059f, 0.046f}, {0.062f, 0}}};
    case 1:
      return {1.1f,
              {{0, 0.088f},
               {0, 0.135f},
               {0.012f, 0.14f},
               {0.016f, 0.1f},
               {0.06f, 0.098f},
               {0.1f, 0.085f},
               {0.125f, 0.05f},
               {0.132f, 0}},
              {{0, 0.088f}, {0.016f, 0.092f}, {0.058f, 0.09f}, {0.096f, 0.078f}, {0.119f, 0.046f}, {0.126f, 0}}};
    default:
      return {1.08f,
              {{0, 0.088f},
               {0, 0.17f},
               {0.01f, 0.175f},
               {0.014f, 0.1f},
               {0.07f, 0.095f},
               {0.11f, 0.088f},
               {0.118f, 0.05f},
               {0.12f, 0}},
              {{0, 0.088f}, {0.014f, 0.092f}, {0.068f, 0.087f}, {0.105f, 0.08f}, {0.112f, 0.046f}, {0.114f, 0}}};
  }
}

}  // namespace

TriangleMesh lathe(std::span<const ProfilePoint> profile, int segments, float xs, float zs) {
  TriangleMesh mesh;
  const std::size_t n = profile.size();
  // Fewer than two profile points, or fewer than three segments, give an empty mesh.
  if (n < 2 || segments < 3) return mesh;
  // Each ring repeats its first vertex at the end so that u can run from 0 to 1 across the seam;
  // 12 profile points at 24 segments make 300 vertices.
  const auto columns = std::uint32_t(segments + 1);
  mesh.vertices.reserve(n * columns);
  for (std::size_t i = 0; i < n; ++i) {
    // The slope comes from the neighbours on both sides, and is one-sided at the two ends.
    const std::size_t prev = i == 0 ? 0 : i - 1;
    const std::size_t next = std::min(i + 1, n - 1);
    const float dy = profile[next].y - profile[prev].y;
    const float dr = profile[next].r - profile[prev].r;
    for (int j = 0; j <= segments; ++j) {
      const float t = float(j) * 2.0f * kPi / float(segments);
      const float c = std::cos(t), s = std::sin(t);
      RayVertex v;
      v.position = {xs * profile[i].r * c, profile[i].y, zs * profile[i].r * s};
      // Perpendicular to the profile's slope and scaled for the x and z stretch. With xs and zs at
      // 1 it is (dy cos t, -dr, dy sin t): outward for a profile climbing upward, and downward for
      // a flat ring widening at constant height.
      const Vector3 normal{zs * dy * c, -xs * zs * dr, xs * dy * s};
      const float len = length(normal);
      // Where the slope vanishes, the normal falls back to straight up for a shrinking radius and
      // straight down otherwise.
      v.normal = len > 1e-9f ? mul(normal, 1.0f / len) : Vector3{0, dr < 0 ? 1.0f : -1.0f, 0};
      v.u = float(j) / float(segments);
      v.v = float(i) / float(n - 1);
      mesh.vertices.push_back(v);
    }
  }
  for (std::uint32_t e = 0; e + 1 < n; ++e) {
    const std::uint32_t o = e * columns, w = (e + 1) * columns;
    for (std::uint32_t j = 0; j < std::uint32_t(segments); ++j) {
      // A triangle is made only when its ring has a radius, so ends closed at radius 0 produce no
      // collapsed triangles; at a pole, only one triangle of each quad is kept.
      if (profile[e].r > 0.000001f) mesh.indices.insert(mesh.indices.end(), {o + j, w + j, o + j + 1});
      if (profile[e + 1].r > 0.000001f) mesh.indices.insert(mesh.indices.end(), {o + j + 1, w + j, w + j + 1});
    }
  }
  return mesh;
}

TriangleMesh roundedCone(float a, float b, float c, Fineness fineness) {
  // The profile climbs a quarter circle of radius b that ends at height 0, then a quarter circle
  // of radius c centred at height a that closes at a + c. lathe joins the two with a straight
  // taper from b to c.
  const int steps = quarterSteps(fineness);
  const float turn = kPi / 2 / float(steps);
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= steps; ++k) {
    const float g = -kPi / 2 + float(k) * turn;
    // The bottom point is pinned to radius 0 so the profile closes exactly on the axis; the top
    // point is pinned in the same way below.
    profile.push_back({b * std::sin(g), k == 0 ? 0.0f : b * std::cos(g)});
  }
  for (int k = 0; k <= steps; ++k) {
    const float g = float(k) * turn;
    profile.push_back({c * std::sin(g) + a, k == steps ? 0.0f : c * std::cos(g)});
  }
  return latheOf(profile, fineness.around(12));
}

TriangleMesh ellipsoid(float rx, float ry, float rz, int rings, int segments) {
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= rings; ++k) {
    // Latitudes run from -pi/2 to pi/2, giving ry times the sine as height and a unit radius that
    // lathe stretches by rx and rz; both poles are pinned to radius 0.
    const float f = kPi * float(k) / float(rings) - kPi / 2;
    profile.push_back({ry * std::sin(f), k == 0 || k == rings ? 0.0f : std::cos(f)});
  }
  return latheOf(profile, segments, rx, rz);
}

TriangleMesh limb(float h, float rb, float rt, float s, float w) {
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= 3; ++k) {
    // Four points of the bottom cap, at -pi/2 through -pi/8 in steps of pi/8; the shaft then
    // starts at height 0.
    const float g = float(k) * kPi / 8 - kPi / 2;
    profile.push_back({rb * std::sin(g), k == 0 ? 0.0f : rb * std::cos(g)});
  }
  for (int k = 0; k <= 8; ++k) {
    const float o = float(k) / 8;
    // The shaft tapers linearly from rb to rt and swells by w times a bump centred at s. sin(o pi)
    // is 0 at both ends, so the shaft meets the caps at rb and rt. For the upper arm at o = 0.5,
    // the radius is 0.046 + 0.008 * exp(-(0.2/0.24)^2), about 0.050.
    profile.push_back({o * h, rb + o * (rt - rb) + w * bell(o - s, 0.24f) * std::sin(o * kPi)});
  }
  for (int k = 1; k <= 4; ++k) {
    const float g = float(k) * kPi / 8;
    // The top cap starts one step above the shaft's end and closes on the axis at h + rt.
    profile.push_back({rt * std::sin(g) + h, k == 4 ? 0.0f : rt * std::cos(g)});
  }
  return latheOf(profile, 14);
}

void appendPart(TriangleMesh& shape, const TriangleMesh& piece, int part, const Vector3& offset, float angle) {
  // The piece is turned in the x-y plane, then moved by the offset; z is only shifted.
  const float c = std::cos(angle), s = std::sin(angle);
  const auto base = std::uint32_t(shape.vertices.size());
  for (const RayVertex& from : piece.vertices) {
    const auto& p = from.position;
    const auto& n = from.normal;
    RayVertex v;
    v.position = {offset[0] + c * p[0] - s * p[1], offset[1] + s * p[0] + c * p[1], offset[2] + p[2]};
    v.normal = {c * n[0] - s * n[1], s * n[0] + c * n[1], n[2]};
    // Each part gets its own band of u: part p covers 2p to 2p + 1, leaving a gap of one between
    // bands, so part 3 spans 6 to 7.
    v.u = 2.0f * float(part) + std::clamp(from.u, 0.0f, 1.0f);
    v.v = from.v;
    shape.vertices.push_back(v);
  }
  // Indices are moved past the vertices already in the shape.
  for (std::uint32_t index : piece.indices) shape.indices.push_back(index + base);
}

TriangleMesh reshape(TriangleMesh mesh, const Shaping& shaping) {
  std::vector<Vector3> oldNormals(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    oldNormals[i] = mesh.vertices[i].normal;
    mesh.vertices[i].position = shaping(mesh.vertices[i].position);
  }
  std::vector<Vector3> sums(mesh.vertices.size(), Vector3{});
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
    const Vector3 p0 = mesh.vertices[i0].position;
    // The cross product's length is twice the triangle's area, so larger faces weigh more in each
    // vertex's sum.
    Vector3 face = cross(sub(mesh.vertices[i1].position, p0), sub(mesh.vertices[i2].position, p0));
    // The face normal is flipped when it disagrees with its corners' old normals, so the result
    // keeps the original side whatever the winding.
    if (dot(face, add(add(oldNormals[i0], oldNormals[i1]), oldNormals[i2])) < 0) face = mul(face, -1.0f);
    for (std::uint32_t i : {i0, i1, i2}) sums[i] = add(sums[i], face);
  }
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    Vector3 welded{};
    // Every vertex within a distance of 1e-6 adds its sum, so the duplicates on lathe seams and
    // poles share one normal. This compares all pairs of vertices, and a vertex whose total is
    // zero keeps its old normal.
    for (std::size_t k = 0; k < mesh.vertices.size(); ++k) {
      const Vector3 apart = sub(mesh.vertices[k].position, mesh.vertices[i].position);
      if (dot(apart, apart) < 1e-12f) welded = add(welded, sums[k]);
    }
    const float len = length(welded);
    if (len > 1e-12f) mesh.vertices[i].normal = mul(welded, 1.0f / len);
  }
  return mesh;
}

Vector3 shapeBack(const Vector3& p) {
  const float x = p[0], y = p[1], z = p[2];
  // Only points behind z = 0 and above height 0.9 move.
  if (!(z < 0 && y > 0.9f)) return p;
  // t rises from 0 at z = 0 to 1 at z = -0.06, so the change fades in over the first 0.06 of
  // depth.
  const float t = std::clamp(-z / 0.06f, 0.0f, 1.0f);
  const float blades = bell(std::abs(x) - 0.085f, 0.05f) * bell(y - 1.245f, 0.085f);
  const float groove = bell(x, 0.045f) * smooth((y - 0.95f) / 0.15f) * (1 - smooth((y - 1.3f) / 0.08f));
  // The blade bumps, centred 0.085 either side of x = 0 at height 1.245, push the surface back by
  // up to 0.012. The groove along x = 0 pulls it forward by up to 0.005.
  return {x, y, z - 0.012f * t * blades + 0.005f * t * groove};
}

Vector3 shapeSkull(const Vector3& p) {
  const float h = std::clamp(p[1] / 0.115f, -1.0f, 1.0f);
  // Below the middle, m is h^2(2h + 3), which reaches 1 at h = -1, so the width narrows by up to
  // 22% at the bottom. Above the middle, sin(h pi) widens it by up to 3.5% at h = 0.5 and by
  // nothing at the top.
  const float m = h < 0 ? h * h * (2 * h + 3) : std::sin(h * kPi);
  const float k = h < 0 ? -0.22f : 0.035f;
  Vector3 out{p[0] * (1 + k * m), p[1], p[2]};
  if (p[2] < 0) {
    const float e = bell(h - 0.18f, 0.45f);
    const float q = std::clamp((-0.25f - h) / 0.75f, 0.0f, 1.0f);
    // On the back half, q ramps through a smoothstep from h = -0.25 down to -1, pulling depth in
    // by up to 28%, while e adds up to 7.5% around h = 0.18. At h = -1 the depth is about 0.72 of
    // the original.
    out[2] = (1 - 0.28f * q * q * (3 - 2 * q)) * p[2] * (1 + 0.075f * e);
  }
  return out;
}

TriangleMesh cutHairline(const TriangleMesh& mesh) {
  TriangleMesh kept;
  // All vertices are kept and only triangles are dropped, so the kept indices stay valid.
  kept.vertices = mesh.vertices;
  for (std::size_t t = 0; t < mesh.indices.size() / 3; ++t) {
    const Vector3 centre = mul(add(add(cornerOf(mesh, t, 0), cornerOf(mesh, t, 1)), cornerOf(mesh, t, 2)), 1.0f / 3);
    const float a = centre[2] / 0.098f;
    // a is the centre's depth over 0.098. Up to a = 0.25 the threshold is -0.8, and it climbs to
    // 0.35 at a = 0.75 and beyond; at a = 0.5 it is -0.225. A triangle stays when its centre's
    // height over 0.115 exceeds the threshold.
    const float threshold = a < 0.25f ? -0.8f : -0.8f + 1.15f * std::clamp(2 * (a - 0.25f), 0.0f, 1.0f);
    if (centre[1] / 0.115f > threshold)
      kept.indices.insert(kept.indices.end(), mesh.indices.begin() + std::ptrdiff_t(3 * t),
                          mesh.indices.begin() + std::ptrdiff_t(3 * t + 3));
  }
  return kept;
}

std::vector<std::uint8_t> triangleFlags(const TriangleMesh& mesh, float reachA, float reachB) {
  const std::size_t triangles = mesh.indices.size() / 3;
  std::vector<std::uint8_t> flags(triangles, 0);
  // Fewer than three indices give an empty list, so the gatherer appends no flags.
  if (mesh.indices.size() < 3) return {};
  // The mesh's longest edge widens every triangle's reach.
  float longest = 0;
  for (std::size_t t = 0; t < triangles; ++t)
    for (int k = 0; k < 3; ++k)
      longest = std::max(longest, length(sub(cornerOf(mesh, t, (k + 1) % 3), cornerOf(mesh, t, k))));
  for (std::size_t t = 0; t < triangles; ++t) {
    const Vector3 p0 = cornerOf(mesh, t, 0), p1 = cornerOf(mesh, t, 1), p2 = cornerOf(mesh, t, 2);
    Vector3 normal = cross(sub(p1, p0), sub(p2, p0));
    const float area = length(normal);
    // Degenerate triangles, including those whose area is not a number, keep flag 0.
    if (!(area > 1e-12f)) continue;
    normal = mul(normal, 1.0f / area);
    const Vector3 centre = mul(add(add(p0, p1), p2), 1.0f / 3);
    const float rho = std::max({length(sub(p0, centre)), length(sub(p1, centre)), length(sub(p2, centre))});
    // The tolerance scales with the triangle's size, so vertices on or very near its plane count
    // on neither side.
    const float eps = 0.00001f * rho + 0.000001f;
    // With the gatherer's values, the reach is the triangle's radius plus 0.52 plus the longest
    // edge.
    const float reach = rho + reachA + reachB + longest;
    // Four bits start set. Bit 8 survives when no vertex lies behind the plane, and bit 2 when
    // none lies behind within reach; bits 4 and 1 do the same for the front. A far vertex behind
    // clears only bit 8, giving 7, so bit 8 set implies bit 2 set, and bit 4 set implies bit 1
    // set.
    std::uint8_t flag = 15;
    // Every triangle tests every vertex of the mesh, so the cost is the triangle count times the
    // vertex count.
    for (const RayVertex& vertex : mesh.vertices) {
      const Vector3 apart = sub(vertex.position, centre);
      const float side = dot(apart, normal);
      const bool near = dot(apart, apart) <= reach * reach;
      if (side < -eps) flag &= std::uint8_t(near ? ~(8 | 2) : ~8);
      if (side > eps) flag &= std::uint8_t(near ? ~(4 | 1) : ~4);
    }
    flags[t] = flag;
  }
  return flags;
}

TriangleMesh figure(bool woman, Fineness fineness) {
  TriangleMesh shape;
  // A piece spanning heights 1.4 to 1.5, as part 3, comes first in both figures.
  appendPart(shape, latheOf({{1.4f, 0.052f}, {1.5f, 0.048f}}, fineness.around(12), 1, 1.05f), 3);
  // The woman's figure adds a closed solid from the ground to 1.44 as part 0 and a shell open at
  // both ends from 0.96 as part 1, then returns.
  if (woman) {
    appendPart(shape,
               latheOf({{0, 0},
                        {0, 0.27f},
                        {0.12f, 0.266f},
                        {0.55f, 0.23f},
                        {0.95f, 0.16f},
                        {1.02f, 0.15f},
                        {1.2f, 0.17f},
                        {1.3f, 0.176f},
                        {1.35f, 0.17f},
                        {1.385f, 0.152f},
                        {1.412f, 0.118f},
                        {1.44f, 0}},
                       fineness.around(24), 1, 0.62f),
               0);
    appendPart(shape,
               latheOf({{0.96f, 0.168f},
                        {0.98f, 0.184f},
                        {1.1f, 0.19f},
                        {1.22f, 0.194f},
                        {1.31f, 0.192f},
                        {1.365f, 0.178f},
                        {1.405f, 0.14f},
                        {1.44f, 0.088f}},
                       fineness.around(24), 1, 0.64f),
               1);
    return shape;
  }
  const TriangleMesh coat = latheOf({{0.8f, 0},
                                     {0.8f, 0.2f},
                                     {0.83f, 0.208f},
                                     {0.98f, 0.188f},
                                     {1.1f, 0.182f},
                                     {1.22f, 0.19f},
                                     {1.3f, 0.194f},
                                     {1.35f, 0.188f},
                                     {1.385f, 0.17f},
                                     {1.41f, 0.135f},
                                     {1.432f, 0.085f},
                                     {1.44f, 0}},
                                    fineness.around(40), 1, 0.6f);
  // The other figure's body starts at 0.8 and is bent by shapeBack before being added; a ring at
  // 1.436 to 1.458 follows as part 4.
  appendPart(shape, reshape(coat, shapeBack), 0);
  appendPart(shape, latheOf({{1.436f, 0.064f}, {1.458f, 0.06f}, {1.458f, 0.053f}}, fineness.around(12)), 4);
  const TriangleMesh leg = roundedCone(0.76f, 0.06f, 0.086f, fineness);
  const TriangleMesh shoe = ellipsoidOf(0.05f, 0.045f, 0.12f, 6, 10, fineness);
  // The leg and the shoe are symmetric about x = 0, so placing them on both sides needs only the
  // offset's sign.
  for (float side : {-1.0f, 1.0f}) {
    appendPart(shape, leg, 1, {side * 0.094f, 0.08f, 0});
    appendPart(shape, shoe, 2, {side * 0.096f, 0.045f, 0.035f});
  }
  return shape;
}

TriangleMesh upperArm() {
  TriangleMesh shape;
  appendPart(shape, limb(0.3f, 0.052f, 0.04f, 0.3f, 0.008f), 0);
  return shape;
}

TriangleMesh forearm() {
  TriangleMesh shape;
  appendPart(shape, limb(0.265f, 0.034f, 0.032f, 0.26f, 0.011f), 0);
  // The ring at the forearm's end uses 12 segments whatever the fineness, just as limb always uses
  // 14.
  appendPart(shape, latheOf({{0.253f, 0.034f}, {0.257f, 0.038f}, {0.285f, 0.036f}, {0.287f, 0.028f}}, 12), 1);
  return shape;
}

TriangleMesh hand(Fineness fineness) {
  struct Finger {
    float x, length, angle;
  };
  static constexpr Finger kFingers[] = {
      {-0.029f, 0.058f, 0.16f}, {-0.01f, 0.068f, 0.05f}, {0.01f, 0.064f, -0.05f}, {0.029f, 0.05f, -0.17f}};
  TriangleMesh shape;
  appendPart(
      shape,
      latheOf({{0, 0}, {0, 0.027f}, {0.025f, 0.039f}, {0.065f, 0.042f}, {0.095f, 0.038f}, {0.104f, 0}},
              fineness.around(12), 1, 0.36f),
      0);
  // Each finger starts at height 0.094 and leans by its own angle in the x-y plane; the last
  // piece, turned by -0.85, sits low and to one side. All of them are part 0.
  for (const Finger& finger : kFingers)
    appendPart(shape, roundedCone(finger.length, 0.0092f, 0.0075f, fineness), 0, {finger.x, 0.094f, 0},
               finger.angle);
  appendPart(shape, roundedCone(0.05f, 0.0115f, 0.0095f, fineness), 0, {0.034f, 0.034f, 0.004f}, -0.85f);
  return shape;
}

TriangleMesh hair(Fineness fineness) {
  TriangleMesh shape;
  // The cut ellipsoid and a smaller, flatter one moved down 0.135 and back 0.078 form a single
  // part.
  appendPart(shape, cutHairline(ellipsoidOf(0.093f, 0.128f, 0.111f, 16, 24, fineness)), 0);
  appendPart(shape, ellipsoidOf(0.074f, 0.085f, 0.026f, 8, 12, fineness), 0, {0, -0.135f, -0.078f});
  return shape;
}

TriangleMesh head(int variant, Fineness fineness) {
  TriangleMesh shape;
  appendPart(shape, reshape(ellipsoidOf(0.08f, 0.115f, 0.098f, 20, 32, fineness), shapeSkull), 0);
  const TriangleMesh ear = ellipsoidOf(0.011f, 0.03f, 0.018f, 6, 8, fineness);
  // The ears mirror each other through the offset's sign and opposite tilts.
  appendPart(shape, ear, 2, {0.082f, -0.008f, 0.004f}, -0.15f);
  appendPart(shape, ear, 2, {-0.082f, -0.008f, 0.004f}, 0.15f);
  // Only variant 1 adds a piece, so variants 0 and 2 build the same mesh.
  if (variant == 1) appendPart(shape, ellipsoidOf(0.046f, 0.04f, 0.036f, 8, 12, fineness), 1, {0, 0.03f, -0.11f});
  return shape;
}

TriangleMesh hat(int kind, Fineness fineness) {
  const HatProfile profile = hatProfile(kind);
  const int around = fineness.around(24);
  TriangleMesh shape;
  appendPart(shape, lathe(profile.crown, around, 1, profile.zScale), 0);
  appendPart(shape, lathe(profile.lining, around, 1, profile.zScale), 2);
  // Kind 0 gets a flat ellipsoid in front at depth 0.135. The other kinds get the band as part 1,
  // scaled by their own depth factor.
  if (kind == 0)
    appendPart(shape, ellipsoidOf(0.07f, 0.007f, 0.05f, 6, 12, fineness), 0, {0, 0.01f, 0.135f});
  else
    appendPart(shape, lathe(kBand, around, 1, profile.zScale), 1);
  return shape;
}

TriangleMesh make(std::uint32_t number, Fineness fineness) {
  switch (number) {
    case kMan:
      return figure(false, fineness);
    case kWoman:
      return figure(true, fineness);
    case kUpperArm:
      return upperArm();
    case kForearm:
      return forearm();
    case kHand:
      return hand(fineness);
    case kHair:
      return hair(fineness);
    case kHead0:
    case kHead1:
    case kHead2:
      // The variant is the number's distance from kHead0, and for hats the distance from kCap.
      return head(int(number - kHead0), fineness);
    case kCap:
    case kCurledBrim:
    case kWideBrim:
      return hat(int(number - kCap), fineness);
    default:
      // Any other number gives an empty mesh, which the gatherer refuses for having fewer than
      // three indices.
      return {};
  }
}

}  // namespace lum::ArrivalShapes
