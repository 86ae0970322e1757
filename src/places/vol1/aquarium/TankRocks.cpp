/*
 * Builds the rock meshes. Twelve unit-sphere corners are split into finer triangles, and each new
 * midpoint is pushed back onto the sphere. Every vertex is then moved by fourteen seeded bumps,
 * squashed above, cut flat below and scaled, and given u round the vertical axis and v from its
 * height. Normals are summed from faces of the finished shape, and only after that are seam and
 * pole vertices copied, so the copies carry the finished normals.
 */
#include "places/vol1/aquarium/TankRocks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lum {
namespace {

TankVec at(const RayVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

void setPosition(RayVertex& v, TankVec p) { v.position = {p.x, p.y, p.z}; }

// The rocks' own generator: a linear congruential state whose draws pass through an output permutation.
class RockDraws {
 public:
  // The seed is stepped once through the same recurrence, so the first draw comes from a
  // twice-stepped state and seed 0 does not leave the state at 0.
  explicit RockDraws(std::uint32_t seed) : state_(seed * 747796405u + 2891336453u) {}
  float next() {
    state_ = state_ * 747796405u + 2891336453u;
    // The top four bits pick a shift from 4 to 19, and a multiply then mixes the bits.
    const std::uint32_t w = ((state_ >> ((state_ >> 28) + 4u)) ^ state_) * 277803737u;
    // Scaled by 2^-32 in double, since a 32-bit value has more bits than a float holds.
    return static_cast<float>(static_cast<double>((w >> 22) ^ w) / 4294967296.0);
  }

 private:
  std::uint32_t state_;
};

// One lump on the rock: a unit direction, how fast its effect falls off away from that direction,
// and its signed height as a fraction of the radius.
struct Bump {
  TankVec direction;
  float sharpness;
  float amplitude;
};

// The key is the ordered pair, so the two triangles sharing an edge get one midpoint vertex. The
// upward fallback is used only when the two ends are opposite.
std::uint32_t midpoint(TriangleMesh& mesh, std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t>& cache,
                       std::uint32_t a, std::uint32_t b) {
  const auto key = std::minmax(a, b);
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  const TankVec p = normalisedOr((at(mesh.vertices[a]) + at(mesh.vertices[b])) * 0.5f, {0, 1, 0});
  mesh.vertices.push_back({{p.x, p.y, p.z}, {p.x, p.y, p.z}, 0, 0});
  const auto index = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
  cache.emplace(key, index);
  return index;
}

// Each triangle becomes three corner triangles and the middle one, all wound as the parent. The 20
// faces become 80 after one level and 320 after two, with 42 and 162 vertices.
void subdivide(TriangleMesh& mesh) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> cache;
  std::vector<std::uint32_t> faces;
  faces.reserve(mesh.indices.size() * 4);
  for (std::size_t f = 0; f < mesh.indices.size(); f += 3) {
    const std::uint32_t a = mesh.indices[f], b = mesh.indices[f + 1], c = mesh.indices[f + 2];
    const std::uint32_t ab = midpoint(mesh, cache, a, b), bc = midpoint(mesh, cache, b, c);
    const std::uint32_t ca = midpoint(mesh, cache, c, a);
    faces.insert(faces.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
  }
  mesh.indices = std::move(faces);
}

// Five draws per bump in a fixed order, so one seed always yields the same 14 bumps.
std::array<Bump, 14> drawBumps(std::uint32_t seed) {
  RockDraws draws(seed);
  std::array<Bump, 14> bumps{};
  for (Bump& bump : bumps) {
    const float a = draws.next(), b = draws.next(), c = draws.next(), d = draws.next(), e = draws.next();
    const TankVec raw{2 * a - 1, 2 * b - 1, 2 * c - 1};
    // Sharpness spans 3 to 17. The amplitude spans -0.135 to 0.165, so it leans outward.
    bump = {normalisedOr(raw, raw), 3.0f + 14.0f * d, 0.3f * (e - 0.45f)};
  }
  return bumps;
}

void shapeVertex(RayVertex& v, const std::array<Bump, 14>& bumps, TankVec scale) {
  const TankVec p = at(v);
  float f = 1;
  // A bump adds its full amplitude where p points along its direction (dot 1, exp 0). At 90
  // degrees a sharpness of 3 leaves exp(-3), about 5 percent.
  for (const Bump& bump : bumps) f += bump.amplitude * std::exp((dot(p, bump.direction) - 1.0f) * bump.sharpness);
  float y = f * p.y;
  // Heights above 0.6 keep only 55 percent of their excess, so a top at 1.0 ends at 0.82 before
  // scaling.
  if (y > 0.6f) y = 0.6f + (y - 0.6f) * 0.55f;
  // Everything below -0.35 lands on one plane, the rock's flat underside.
  y = std::max(y, -0.35f);
  const TankVec q{f * p.x * scale.x, y * scale.y, f * p.z * scale.z};
  setPosition(v, q);
  // u runs from 0 to 1 round the vertical axis and wraps on the -x side, where atan2 jumps.
  v.u = 0.5f + std::atan2(q.z, q.x) / kTankTwoPi;
  // After the clamp y stays within [-1, 1], so v stays between 4.01 and 4.99.
  v.v = 4.5f + 0.49f * std::clamp(y, -1.0f, 1.0f);
  // Cleared so that the area-weighted sum starts from zero.
  v.normal = {0, 0, 0};
}

void areaWeightedNormals(TriangleMesh& mesh) {
  for (std::size_t f = 0; f < mesh.indices.size(); f += 3) {
    RayVertex &a = mesh.vertices[mesh.indices[f]], &b = mesh.vertices[mesh.indices[f + 1]];
    RayVertex& c = mesh.vertices[mesh.indices[f + 2]];
    // The unnormalised cross product is twice the face's area long, so larger faces weigh more in
    // each corner's sum.
    const TankVec n = cross(at(b) - at(a), at(c) - at(a));
    for (RayVertex* v : {&a, &b, &c})
      for (int k = 0; k < 3; ++k) v->normal[static_cast<std::size_t>(k)] += k == 0 ? n.x : (k == 1 ? n.y : n.z);
  }
  for (RayVertex& v : mesh.vertices) {
    const TankVec n{v.normal[0], v.normal[1], v.normal[2]};
    // A zero sum stays zero, since the fallback is the vector itself.
    const TankVec unit = normalisedOr(n, n);
    v.normal = {unit.x, unit.y, unit.z};
  }
}

// Triangles across the seam point their small-u corners at copies with u + 1.
void splitSeam(TriangleMesh& mesh) {
  std::unordered_map<std::uint32_t, std::uint32_t> copies;
  for (std::size_t f = 0; f < mesh.indices.size(); f += 3) {
    float least = 2, most = -1;
    for (std::size_t k = f; k < f + 3; ++k) {
      least = std::min(least, mesh.vertices[mesh.indices[k]].u);
      most = std::max(most, mesh.vertices[mesh.indices[k]].u);
    }
    // A u span over one half marks a triangle that straddles the wrap, for example corners at
    // 0.98, 0.99 and 0.02.
    if (most - least <= 0.5f) continue;
    for (std::size_t k = f; k < f + 3; ++k) {
      const std::uint32_t original = mesh.indices[k];
      // Only the small-u corners move: in that example 0.02 becomes a copy at 1.02. The map lets
      // neighbouring triangles share one copy.
      if (mesh.vertices[original].u >= 0.5f) continue;
      auto found = copies.find(original);
      if (found == copies.end()) {
        RayVertex copy = mesh.vertices[original];
        copy.u += 1;
        mesh.vertices.push_back(copy);
        found = copies.emplace(original, static_cast<std::uint32_t>(mesh.vertices.size() - 1)).first;
      }
      mesh.indices[k] = found->second;
    }
  }
}

// A corner on the vertical axis takes the mean u of its triangle's other corners, on a copy of its own.
void splitPoles(TriangleMesh& mesh) {
  for (std::size_t f = 0; f < mesh.indices.size(); f += 3)
    for (std::size_t k = 0; k < 3; ++k) {
      const RayVertex& v = mesh.vertices[mesh.indices[f + k]];
      // On the vertical axis atan2 has no direction, so such a corner's u says nothing about its
      // triangle.
      if (std::fabs(v.position[0]) > 0.000001f || std::fabs(v.position[2]) > 0.000001f) continue;
      RayVertex copy = v;
      // These u values are read after the seam split, so they no longer straddle the wrap.
      copy.u = (mesh.vertices[mesh.indices[f + (k + 1) % 3]].u + mesh.vertices[mesh.indices[f + (k + 2) % 3]].u) / 2;
      mesh.vertices.push_back(copy);
      // Every triangle at a pole gets its own copy, so neighbouring triangles can give the pole
      // different u.
      mesh.indices[f + k] = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }
}

}  // namespace

TriangleMesh icosphereMesh(int levels) {
  // The golden ratio: the twelve corners lie on three orthogonal golden rectangles, which makes
  // the icosahedron regular.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  const TankVec corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  TriangleMesh mesh;
  for (const TankVec& c : corners) {
    const TankVec p = normalisedOr(c, c);
    mesh.vertices.push_back({{p.x, p.y, p.z}, {p.x, p.y, p.z}, 0, 0});
  }
  mesh.indices = {0, 11, 5, 0, 5, 1,  0, 1, 7,  0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
                  3, 9, 4,  3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8, 9,   4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
  // A level of 0 or less returns the bare icosahedron.
  for (int level = 0; level < levels; ++level) subdivide(mesh);
  return mesh;
}

TriangleMesh tankRockMesh(int levels, std::uint32_t seed, TankVec scale) {
  TriangleMesh mesh = icosphereMesh(levels);
  const std::array<Bump, 14> bumps = drawBumps(seed);
  // Every vertex is shaped before any normal is taken, since the normals need final positions.
  for (RayVertex& v : mesh.vertices) shapeVertex(v, bumps, scale);
  areaWeightedNormals(mesh);
  splitSeam(mesh);
  splitPoles(mesh);
  return mesh;
}

}  // namespace lum
