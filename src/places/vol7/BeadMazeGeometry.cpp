/*
 * Builds the bead maze's fixed geometry on the CPU. Each wire starts from a hand-placed list of
 * control points, is sampled as a centripetal Catmull-Rom curve, resampled to kPoints evenly
 * spaced points, and given tangents and normals carried along it without twisting; sampleWire
 * reads positions between those points. The toy mesh is the rounded base, six 21x21 vertex grids,
 * then one tube per wire, all eight-float vertices with material 0 for the base and i+1 for wire
 * i. The bead table and its per-wire counts fix which beads ride which wire.
 */
#include "places/vol7/BeadMazeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr std::uint32_t kSamplesPerSegment = 48;
constexpr float kTubeRadius = 0.03f;
// The first and last vertex of a ring sit at angles 0 and 2π, the same place, so a ring has 14
// distinct positions and 14 quads.
constexpr std::uint32_t kRingVertices = 15;
constexpr std::uint32_t kAxisSteps = 21;

BeadVec operator+(BeadVec a, BeadVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
BeadVec operator-(BeadVec a, BeadVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
BeadVec operator*(float s, BeadVec a) { return {s * a.x, s * a.y, s * a.z}; }
float dot(BeadVec a, BeadVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float lengthOf(BeadVec a) { return std::sqrt(dot(a, a)); }
BeadVec cross(BeadVec a, BeadVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
BeadVec mix(BeadVec a, BeadVec b, float f) { return a + f * (b - a); }

std::vector<BeadVec> flatControls(std::initializer_list<std::array<float, 2>> xy, float z) {
  std::vector<BeadVec> points;
  for (const auto& p : xy) points.push_back({p[0], p[1], z});
  return points;
}

std::vector<BeadVec> loopWireControls() {
  std::vector<BeadVec> points = {
      {-1.05f, -0.06f, 0}, {-1.05f, 0.22f, 0}, {-0.92f, 0.52f, -0.05f}, {-0.5f, 0.62f, -0.1f}};
  for (int k = 0; k <= 6; ++k) {
    const float t = static_cast<float>(k) / 6.0f;
    // Seven points go once round a circle of radius 0.42 from its bottom back to its bottom while
    // z rises from -0.1 to 0.19, so the loop's ends pass each other in depth instead of meeting.
    const float a = 2.0f * std::numbers::pi_v<float> * t - std::numbers::pi_v<float> / 2.0f;
    points.push_back({0.05f + 0.42f * std::cos(a), 1.03f + 0.42f * std::sin(a), -0.1f + 0.29f * t});
  }
  for (BeadVec p : {BeadVec{0.6f, 0.62f, 0.19f}, BeadVec{0.92f, 0.52f, 0.1f}, BeadVec{1.05f, 0.22f, 0},
                    BeadVec{1.05f, -0.06f, 0}}) {
    points.push_back(p);
  }
  return points;
}

std::vector<BeadVec> zigzagWireControls() {
  std::vector<BeadVec> points = flatControls({{-1.45f, -0.06f}, {-1.45f, 0.3f}, {-1.36f, 0.78f}}, 0.5f);
  for (int k = 0; k <= 6; ++k) {
    // Seven points alternating between heights 0.84 and 1.12 across x from -1.1 to 1.1.
    points.push_back({-1.1f + 2.2f * static_cast<float>(k) / 6.0f, k % 2 == 0 ? 0.84f : 1.12f, 0.5f});
  }
  for (BeadVec p : flatControls({{1.36f, 0.78f}, {1.45f, 0.3f}, {1.45f, -0.06f}}, 0.5f)) points.push_back(p);
  return points;
}

std::vector<BeadVec> controlPoints(std::uint32_t wire) {
  // The wires sit at increasing z, from -0.74 for wire 0 to 0.82 for wire 4, and each starts and
  // ends at y = -0.06, just below the base's top; any other index gives no points.
  switch (wire) {
    case 0:
      return flatControls({{-1.6f, -0.06f}, {-1.6f, 0.22f}, {-1.55f, 0.72f}, {-1.26f, 1.28f}, {-0.7f, 1.66f}, {0, 1.8f},
                           {0.7f, 1.66f}, {1.26f, 1.28f}, {1.55f, 0.72f}, {1.6f, 0.22f}, {1.6f, -0.06f}},
                          -0.74f);
    case 1:
      return flatControls({{-1.32f, -0.06f}, {-1.32f, 0.22f}, {-1.2f, 0.78f}, {-0.95f, 1.22f}, {-0.62f, 1.1f},
                           {-0.32f, 0.52f}, {0, 0.26f}, {0.32f, 0.52f}, {0.62f, 1.1f}, {0.95f, 1.22f}, {1.2f, 0.78f},
                           {1.32f, 0.22f}, {1.32f, -0.06f}},
                          -0.4f);
    case 2:
      return loopWireControls();
    case 3:
      return zigzagWireControls();
    case 4:
      return flatControls({{-1.15f, -0.06f}, {-1.15f, 0.3f}, {-1.08f, 0.8f}, {-0.86f, 0.96f}, {-0.58f, 0.84f},
                           {-0.34f, 0.58f}, {-0.08f, 0.64f}, {0.18f, 0.48f}, {0.44f, 0.38f}, {0.66f, 0.46f},
                           {0.88f, 0.34f}, {1.1f, 0.26f}, {1.24f, 0.12f}, {1.26f, -0.06f}},
                          0.82f);
    default:
      return {};
  }
}

// Centripetal Catmull-Rom through p1..p2 in Barry and Goldman's pyramid form; f is the fraction of the middle
// knot interval.
BeadVec centripetal(BeadVec p0, BeadVec p1, BeadVec p2, BeadVec p3, float f) {
  const float t0 = 0;
  // Knot spacing is the square root of each chord's length, floored at 0.0001 so repeated points
  // do not divide by zero; f = 0 gives p1 and f = 1 gives p2.
  const float t1 = t0 + std::max(std::sqrt(lengthOf(p1 - p0)), 0.0001f);
  const float t2 = t1 + std::max(std::sqrt(lengthOf(p2 - p1)), 0.0001f);
  const float t3 = t2 + std::max(std::sqrt(lengthOf(p3 - p2)), 0.0001f);
  const float t = t1 + f * (t2 - t1);
  const BeadVec a1 = mix(p0, p1, (t - t0) / (t1 - t0));
  const BeadVec a2 = mix(p1, p2, (t - t1) / (t2 - t1));
  const BeadVec a3 = mix(p2, p3, (t - t2) / (t3 - t2));
  const BeadVec b1 = mix(a1, a2, (t - t0) / (t2 - t0));
  const BeadVec b2 = mix(a2, a3, (t - t1) / (t3 - t1));
  return mix(b1, b2, (t - t1) / (t2 - t1));
}

std::vector<BeadVec> splineSamples(const std::vector<BeadVec>& p) {
  const std::size_t n = p.size();
  std::vector<BeadVec> samples;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    // Past each end a phantom point mirrors the neighbour, 2p0 - p1, so the end segments also have
    // a point on both sides.
    const BeadVec before = j == 0 ? 2.0f * p[0] - p[1] : p[j - 1];
    const BeadVec after = j + 2 < n ? p[j + 2] : 2.0f * p[n - 1] - p[n - 2];
    for (std::uint32_t m = 0; m < kSamplesPerSegment; ++m) {
      samples.push_back(centripetal(before, p[j], p[j + 1], after, static_cast<float>(m) / kSamplesPerSegment));
    }
  }
  // n - 1 segments of 48 samples plus the last point: wire 0's 11 controls give 481 samples.
  samples.push_back(p[n - 1]);
  return samples;
}

void resampleEvenly(const std::vector<BeadVec>& samples, BeadWire& wire) {
  std::vector<float> along(samples.size(), 0.0f);
  // along[i] is the polyline length up to sample i, so wire.length is the length of the sampled
  // curve.
  for (std::size_t i = 1; i < samples.size(); ++i) along[i] = along[i - 1] + lengthOf(samples[i] - samples[i - 1]);
  wire.length = along.back();
  std::size_t j = 0;
  for (std::uint32_t l = 0; l < BeadWire::kPoints; ++l) {
    // Targets step by length / 479 from 0 to the full length; j only moves forward because targets
    // rise and stops at the last segment, so the last target lands exactly on the last sample.
    const float target = static_cast<float>(l) * wire.length / (BeadWire::kPoints - 1);
    while (j + 2 < samples.size() && along[j + 1] < target) ++j;
    const float span = std::max(along[j + 1] - along[j], 0.000001f);
    wire.points.push_back(mix(samples[j], samples[j + 1], std::clamp((target - along[j]) / span, 0.0f, 1.0f)));
  }
}

void addTangents(BeadWire& wire) {
  const std::uint32_t last = BeadWire::kPoints - 1;
  for (std::uint32_t i = 0; i <= last; ++i) {
    // Central differences inside, one-sided at the two ends; a zero difference falls back to
    // straight up.
    const BeadVec d = wire.points[std::min(i + 1, last)] - wire.points[i == 0 ? 0 : i - 1];
    const float len = lengthOf(d);
    wire.tangents.push_back(len <= 0.000001f ? BeadVec{0, 1, 0} : (1.0f / len) * d);
  }
}

// The part of r at right angles to t, made unit; nothing when r lies along t.
bool perpendicular(BeadVec r, BeadVec t, BeadVec& out) {
  const BeadVec n = r - dot(r, t) * t;
  const float len = lengthOf(n);
  if (len < 0.00001f) return false;
  out = (1.0f / len) * n;
  return true;
}

// Each normal is the last one with its part along the new tangent taken out, so the frame turns no more than
// the wire does and the tubes do not twist.
void carryNormals(BeadWire& wire) {
  BeadVec reference{0, 0, 1};
  for (const BeadVec& t : wire.tangents) {
    BeadVec n;
    // When the tangent lies along the previous normal, a fresh normal comes from the x axis, or
    // the y axis when the tangent is mostly along x.
    if (!perpendicular(reference, t, n)) {
      const BeadVec a = std::fabs(t.x) < 0.9f ? BeadVec{1, 0, 0} : BeadVec{0, 1, 0};
      if (!perpendicular(a, t, n)) n = {0, 0, 1};
    }
    wire.normals.push_back(n);
    reference = n;
  }
}

void pushVertex(TriangleMesh& mesh, BeadVec position, float material, BeadVec normal, float along) {
  mesh.vertices.insert(mesh.vertices.end(),
                       {position.x, position.y, position.z, material, normal.x, normal.y, normal.z, along});
}

std::uint32_t vertexCount(const TriangleMesh& mesh) {
  return static_cast<std::uint32_t>(mesh.vertices.size() / kToyVertexFloats);
}

void pushQuad(TriangleMesh& mesh, std::uint32_t a, std::uint32_t rowStride) {
  // Two triangles over the grid cell from a to a + 1 and the same pair one row on.
  mesh.triangles.insert(mesh.triangles.end(), {a, a + rowStride, a + 1, a + 1, a + rowStride, a + rowStride + 1});
}

// fixed is the axis the face is flat across, inner varies fastest through the vertex grid, outer
// slowest, and side picks the + or - face.
struct BoxFace {
  int fixed;
  int inner;
  int outer;
  float side;
};

// Opposite faces swap inner and outer, which keeps every face's triangles counterclockwise seen
// from outside: on +x, y then z gives +x; on -x, z then y gives -x.
constexpr std::array<BoxFace, 6> kBoxFaces = {{
    {0, 2, 1, 1}, {0, 1, 2, -1}, {1, 0, 2, 1}, {1, 2, 0, -1}, {2, 1, 0, 1}, {2, 0, 1, -1},
}};

void addBoxFace(TriangleMesh& mesh, const BoxFace& face, const std::array<std::array<float, 21>, 3>& axes) {
  constexpr std::array<float, 3> half = {1.86f, 0.13f, 1.0f};
  constexpr float radius = 0.09f;
  const std::uint32_t base = vertexCount(mesh);
  for (float outer : axes[face.outer]) {
    for (float inner : axes[face.inner]) {
      std::array<float, 3> raw{};
      raw[face.fixed] = face.side * half[face.fixed];
      raw[face.inner] = inner;
      raw[face.outer] = outer;
      std::array<float, 3> core{};
      // Each grid point is clamped into a box shrunk by the radius and pushed back out by the
      // radius along the gap, which rounds edges and corners; on the +y face, y 0.13 clamps to
      // 0.04 and returns to 0.13.
      for (int a = 0; a < 3; ++a) core[a] = std::clamp(raw[a], -(half[a] - radius), half[a] - radius);
      const BeadVec away{raw[0] - core[0], raw[1] - core[1], raw[2] - core[2]};
      const float len = lengthOf(away);
      BeadVec normal{};
      if (len <= 0.000001f) {
        std::array<float, 3> own{};
        own[face.fixed] = face.side;
        normal = {own[0], own[1], own[2]};
      } else {
        normal = (1.0f / len) * away;
      }
      // The -0.13 shift puts the base's top face at y = 0 and its bottom at -0.26.
      pushVertex(mesh, BeadVec{core[0], core[1] - 0.13f, core[2]} + radius * normal, 0, normal, 0);
    }
  }
  for (std::uint32_t o = 0; o + 1 < kAxisSteps; ++o) {
    for (std::uint32_t c = 0; c + 1 < kAxisSteps; ++c) pushQuad(mesh, base + o * kAxisSteps + c, kAxisSteps);
  }
}

}  // namespace

const std::array<BeadSpec, kBeads>& beadTable() {
  static constexpr std::array<BeadSpec, kBeads> table = {{
      {0.175f, 0.175f, 5, 5, 3}, {0.17f, 0.105f, 1, 8, 1},   {0.155f, 0.205f, 0, 8, 2}, {0.165f, 0.165f, 4, 8, 0},
      {0.15f, 0.15f, 0, 0, 3},   {0.15f, 0.1f, 5, 8, 1},     {0.135f, 0.18f, 7, 8, 2},  {0.14f, 0.14f, 1, 1, 3},
      {0.14f, 0.095f, 6, 8, 1},  {0.135f, 0.135f, 2, 8, 0},  {0.135f, 0.135f, 6, 6, 3}, {0.135f, 0.09f, 4, 8, 1},
      {0.125f, 0.165f, 1, 8, 2}, {0.13f, 0.13f, 7, 7, 3},    {0.125f, 0.125f, 0, 8, 0}, {0.125f, 0.125f, 3, 8, 2},
  }};
  return table;
}

// Wire 0 holds beads 0-3 and each later wire w starts at 1 + 3w: 4, 7, 10 and 13, so wire 4 ends
// at bead 15.
std::uint32_t firstBeadOf(std::uint32_t wire) { return wire == 0 ? 0 : 1 + 3 * wire; }

std::uint32_t beadsOn(std::uint32_t wire) {
  if (wire >= kBeadWires) return 0;
  return wire == 0 ? 4 : 3;
}

float packedLength(std::uint32_t wire) {
  // A 0.16 margin plus each bead's full length and a 0.006 gap: wire 1's beads 4-6 give 0.16 +
  // 2(0.15 + 0.1 + 0.18) + 0.018 = 1.038.
  float length = 0.16f;
  for (std::uint32_t b = firstBeadOf(wire); b < firstBeadOf(wire) + beadsOn(wire); ++b) {
    length += 2.0f * beadTable()[b].along + 0.006f;
  }
  return length;
}

BeadWire makeBeadWire(std::uint32_t wire) {
  BeadWire result;
  const std::vector<BeadVec> controls = controlPoints(wire);
  // Fewer than two controls, as for an unknown wire, gives an empty wire of length 0.
  if (controls.size() < 2) return result;
  resampleEvenly(splineSamples(controls), result);
  addTangents(result);
  carryNormals(result);
  return result;
}

BeadWireSample sampleWire(const BeadWire& wire, double s) {
  BeadWireSample sample;
  const std::size_t count = wire.points.size();
  if (count < 2 || !(wire.length > 0)) return sample;
  // A distance along the wire maps to a fractional index into the points; k stops at the
  // second-to-last point, so with 480 points s at the end gives k = 478 and r = 1.
  const double u = std::isfinite(s) ? std::clamp(s / wire.length, 0.0, 1.0) : 0.0;
  const double f = u * double(count - 1);
  const std::size_t k = std::min(static_cast<std::size_t>(f), count - 2);
  const float r = static_cast<float>(f - double(k));
  sample.centre = mix(wire.points[k], wire.points[k + 1], r);
  // The mixed tangent is renormalised and the mixed normal has its tangent part removed again, so
  // the sample's frame stays square.
  const BeadVec t = mix(wire.tangents[k], wire.tangents[k + 1], r);
  sample.tangent = lengthOf(t) > 0.000001f ? (1.0f / lengthOf(t)) * t : wire.tangents[k];
  const BeadVec n = mix(wire.normals[k], wire.normals[k + 1], r);
  const BeadVec across = n - dot(n, sample.tangent) * sample.tangent;
  sample.normal = lengthOf(across) > 0.000001f ? (1.0f / lengthOf(across)) * across : wire.normals[k];
  return sample;
}

std::array<BeadWire, kBeadWires> makeBeadWires() {
  std::array<BeadWire, kBeadWires> wires;
  for (std::uint32_t i = 0; i < kBeadWires; ++i) wires[i] = makeBeadWire(i);
  return wires;
}

std::array<float, 21> roundedAxis(float half, float radius) {
  const float d = half - radius;
  const float quarter = std::numbers::pi_v<float> / 2.0f;
  std::array<float, 21> axis{};
  std::size_t k = 0;
  // Six points round a quarter circle, nine flat steps from -d to d, and six more round to +half:
  // half 0.13 with radius 0.09 runs from -0.13 to 0.13, flat from -0.04 to 0.04.
  for (int i = 0; i <= 5; ++i) axis[k++] = -d - radius * std::cos(quarter * static_cast<float>(i) / 6.0f);
  for (int j = 0; j <= 8; ++j) axis[k++] = -d + 2.0f * d * static_cast<float>(j) / 8.0f;
  for (int j = 1; j <= 6; ++j) axis[k++] = d + radius * std::sin(quarter * static_cast<float>(j) / 6.0f);
  return axis;
}

void makeToyBox(TriangleMesh& mesh) {
  const std::array<std::array<float, 21>, 3> axes = {roundedAxis(1.86f, 0.09f), roundedAxis(0.13f, 0.09f),
                                                     roundedAxis(1.0f, 0.09f)};
  for (const BoxFace& face : kBoxFaces) addBoxFace(mesh, face, axes);
}

void addWireTube(TriangleMesh& mesh, const BeadWire& wire, std::uint32_t i) {
  if (wire.points.empty()) return;
  const std::uint32_t base = vertexCount(mesh);
  const float material = static_cast<float>(i + 1);
  const std::uint32_t last = static_cast<std::uint32_t>(wire.points.size()) - 1;
  // A ring at every second point, 0 to 478, so 240 rings, with along running from 0 to 478/479.
  for (std::uint32_t p = 0; p < last; p += 2) {
    const BeadVec bitangent = cross(wire.tangents[p], wire.normals[p]);
    for (std::uint32_t k = 0; k < kRingVertices; ++k) {
      const float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / (kRingVertices - 1);
      // d is unit and at right angles to the wire, so it serves as both the offset direction and
      // the vertex normal.
      const BeadVec d = std::cos(theta) * wire.normals[p] + std::sin(theta) * bitangent;
      pushVertex(mesh, wire.points[p] + kTubeRadius * d, material, d, static_cast<float>(p) / static_cast<float>(last));
    }
  }
  const std::uint32_t rings = (vertexCount(mesh) - base) / kRingVertices;
  for (std::uint32_t q = 0; q + 1 < rings; ++q) {
    for (std::uint32_t k = 0; k + 1 < kRingVertices; ++k) pushQuad(mesh, base + q * kRingVertices + k, kRingVertices);
  }
}

}  // namespace lum
