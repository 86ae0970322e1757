// Building a cloth's levels on the processor: the particles each level solves, their masses, the distance and
// bending constraints in colour groups, the tethers to the pins, the triangles about each particle, and the
// fills that place the particles a coarser level does not solve.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "cloth/Cloth.h"

namespace lum {
namespace {

using Vec = std::array<float, 3>;
using Key = std::pair<std::uint32_t, std::uint32_t>;

// Reads particle p's position from the three floats at 3p; p must be below the particle count.
Vec at(const ClothMesh& mesh, std::uint32_t p) {
  return {mesh.particles[3 * p], mesh.particles[3 * p + 1], mesh.particles[3 * p + 2]};
}
Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float length(const Vec& a) { return std::sqrt(dot(a, a)); }

// Half the length of the cross product of two edges.
float triangleArea(const Vec& a, const Vec& b, const Vec& c) { return length(cross(minus(b, a), minus(c, a))) / 2; }

// The cotangent of the corner at `corner` between the edges to `u` and `v`.
float cotangent(const Vec& corner, const Vec& u, const Vec& v) {
  const Vec e1 = minus(u, corner), e2 = minus(v, corner);
  const float sine = length(cross(e1, e2));
  // The cotangent is cosine over sine, here the dot product over the cross length. A
  // near-degenerate corner, with sine at most 1e-9, gives 0 rather than a huge weight.
  return sine > 1e-9f ? dot(e1, e2) / sine : 0.0f;
}

// Puts the smaller index first, so (a, b) and (b, a) name the same edge and distances keep a < b.
Key keyOf(std::uint32_t a, std::uint32_t b) { return {std::min(a, b), std::max(a, b)}; }

// Isometric bending with cotangent weights, from the two triangles' rest shape.
ClothBend bendAcross(const ClothMesh& mesh, const Key& edge, std::uint32_t x2, std::uint32_t x3) {
  const Vec p0 = at(mesh, edge.first), p1 = at(mesh, edge.second), p2 = at(mesh, x2), p3 = at(mesh, x3);
  const float a0 = cotangent(p0, p1, p2), a1 = cotangent(p1, p0, p2);
  const float b0 = cotangent(p0, p1, p3), b1 = cotangent(p1, p0, p3);
  const float areas = triangleArea(p0, p1, p2) + triangleArea(p0, p1, p3);
  ClothBend bend;
  bend.particles = {edge.first, edge.second, x2, x3};
  // Each edge end gets the cotangents at the other end, and each opposite corner gets minus the
  // two at its own triangle's edge ends, so the four weights sum to zero.
  bend.weights = {a1 + b1, a0 + b0, -(a0 + a1), -(b0 + b1)};
  // Three over the two triangles' summed area; a degenerate pair gets scale 0.
  bend.scale = areas > 1e-9f ? 3.0f / areas : 0.0f;
  return bend;
}

// Flattens records into their particles end to end, two for each distance and four for each bend,
// matching the `perRecord` that sortByColour is called with.
template <class Record>
std::vector<std::uint32_t> particlesOf(const std::vector<Record>& records);

template <>
std::vector<std::uint32_t> particlesOf(const std::vector<ClothDistance>& records) {
  std::vector<std::uint32_t> particles;
  for (const ClothDistance& d : records) particles.insert(particles.end(), {d.a, d.b});
  return particles;
}

template <>
std::vector<std::uint32_t> particlesOf(const std::vector<ClothBend>& records) {
  std::vector<std::uint32_t> particles;
  for (const ClothBend& b : records) particles.insert(particles.end(), b.particles.begin(), b.particles.end());
  return particles;
}

// Lays `records` out colour after colour and answers the colour starts.
template <class Record>
std::vector<std::uint32_t> sortByColour(std::vector<Record>& records, std::uint32_t perRecord,
                                        std::uint32_t particleCount) {
  // orderByColour keeps the incoming order inside each colour, so records of one colour stay in
  // edge key order.
  const ClothColourOrder order =
      Cloth::orderByColour(Cloth::colourConstraints(particlesOf(records), perRecord, particleCount));
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (std::uint32_t i : order.order) sorted.push_back(records[i]);
  records = std::move(sorted);
  return order.starts;
}

// Each triangle gives a third of its area to each of its corners, and a particle's mass is
// `compliance` times that area. Inverse mass stays 0 for pinned, inactive or zero-area particles,
// and pin indices at or past n are ignored. A particle touching six triangles of area 0.5 has area
// 1, mass 0.15 at the default, and inverse mass about 6.67.
void placeMasses(const ClothMesh& mesh, ClothLevel& level, std::uint32_t n) {
  std::vector<bool> pinned(n, false);
  for (std::uint32_t p : mesh.pinned) {
    if (p < n) pinned[p] = true;
  }
  level.areas.assign(n, 0.0f);
  for (std::size_t t = 0; t + 2 < level.triangles.size(); t += 3) {
    const float third = triangleArea(at(mesh, level.triangles[t]), at(mesh, level.triangles[t + 1]),
                                     at(mesh, level.triangles[t + 2])) / 3;
    for (std::size_t k = 0; k < 3; ++k) level.areas[level.triangles[t + k]] += third;
  }
  level.inverseMasses.assign(n, 0.0f);
  for (std::uint32_t p : level.active) {
    const float mass = mesh.compliance * level.areas[p];
    if (!pinned[p] && mass > 0.0f) level.inverseMasses[p] = 1.0f / mass;
  }
}

void placeConstraints(const ClothMesh& mesh, ClothLevel& level, std::span<const std::uint32_t> shearPairs) {
  // Maps each edge to the corners opposite it. An edge shared by exactly two triangles gets a bend
  // across it; a border edge, or an edge with three or more opposite corners, gets none.
  std::map<Key, std::vector<std::uint32_t>> edges;
  for (std::size_t t = 0; t + 2 < level.triangles.size(); t += 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t a = level.triangles[t + k], b = level.triangles[t + (k + 1) % 3];
      edges[keyOf(a, b)].push_back(level.triangles[t + (k + 2) % 3]);
    }
  }
  std::set<Key> shears;
  // Shear pairs come two indices at a time, and a trailing odd index is dropped.
  for (std::size_t i = 0; i + 1 < shearPairs.size(); i += 2) shears.insert(keyOf(shearPairs[i], shearPairs[i + 1]));
  const auto distance = [&](const Key& key, bool shear) {
    level.distances.push_back({key.first, key.second, length(minus(at(mesh, key.first), at(mesh, key.second))),
                               static_cast<std::uint8_t>(shear ? 1 : 0)});
  };
  // Every triangle edge becomes one distance, flagged as shear when it is also a shear pair; the
  // map orders edges by ascending key.
  for (const auto& [key, thirds] : edges) {
    distance(key, shears.count(key) != 0);
    if (thirds.size() == 2) level.bends.push_back(bendAcross(mesh, key, thirds[0], thirds[1]));
  }
  // Shear pairs that are not triangle edges, such as a grid cell's crossing diagonal, are added as
  // shear distances only.
  for (const Key& key : shears) {
    if (edges.count(key) == 0) distance(key, true);
  }
}

// A counting sort: count each particle's triangle corners, take running sums so that particle p's
// triangles lie from triangleStarts[p] to triangleStarts[p + 1], then file each triangle's number
// under all three of its corners.
void placeTriangleLists(ClothLevel& level, std::uint32_t n) {
  level.triangleStarts.assign(std::size_t{n} + 1, 0);
  for (std::uint32_t p : level.triangles) ++level.triangleStarts[p + 1];
  for (std::uint32_t p = 0; p < n; ++p) level.triangleStarts[p + 1] += level.triangleStarts[p];
  level.triangleList.assign(level.triangles.size(), 0);
  std::vector<std::uint32_t> next(level.triangleStarts.begin(), level.triangleStarts.end() - 1);
  for (std::size_t t = 0; t < level.triangles.size(); ++t) {
    level.triangleList[next[level.triangles[t]]++] = static_cast<std::uint32_t>(t / 3);
  }
}

// Each active particle with nonzero inverse mass is tethered to the nearest pin used by this
// level's triangles, with the straight rest distance to it; on a tie the earlier pin stays.
// Without such pins, every anchor stays kNoAnchor.
void placeAnchors(const ClothMesh& mesh, ClothLevel& level, const std::vector<bool>& used, std::uint32_t n) {
  level.anchors.assign(n, kNoAnchor);
  level.anchorDistances.assign(n, 0.0f);
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t p : mesh.pinned) {
    if (p < n && used[p]) candidates.push_back(p);
  }
  for (std::uint32_t p : level.active) {
    if (level.inverseMasses[p] == 0.0f) continue;
    for (std::uint32_t pin : candidates) {
      const float d = length(minus(at(mesh, p), at(mesh, pin)));
      if (level.anchors[p] == kNoAnchor || d < level.anchorDistances[p]) {
        level.anchors[p] = pin;
        level.anchorDistances[p] = d;
      }
    }
  }
}

// The fills of a level with every s-th particle along both grid directions.
void placeFills(const ClothMesh& mesh, ClothLevel& level, std::uint32_t s) {
  // A particle (i, j) off the s grid is blended bilinearly from the coarse rows d and b and
  // columns v and u around it. b and u are clamped to the last row and column, where they equal d
  // or v and the blend factor is 0. With s = 2, i = 3, j = 1: d = 0, b = 2, v = 2, u = 4, e = f =
  // 0.5, and all four weights are 0.25. The weights always sum to 1.
  const std::uint32_t w = mesh.columns, h = mesh.rows;
  for (std::uint32_t j = 0; j < h; ++j) {
    for (std::uint32_t i = 0; i < w; ++i) {
      if (j % s == 0 && i % s == 0) continue;
      const std::uint32_t d = j / s * s, b = std::min(h - 1, d + s), v = i / s * s, u = std::min(w - 1, v + s);
      const float e = b > d ? static_cast<float>(j - d) / static_cast<float>(b - d) : 0.0f;
      const float f = u > v ? static_cast<float>(i - v) / static_cast<float>(u - v) : 0.0f;
      level.fills.push_back({j * w + i,
                             {d * w + v, d * w + u, b * w + v, b * w + u},
                             {(1 - e) * (1 - f), (1 - e) * f, e * (1 - f), e * f}});
    }
  }
  level.fillCount = static_cast<std::uint32_t>(level.fills.size());
}

}  // namespace

// Greedy colouring in the given order. taken[p] holds one bit for each colour already on a
// constraint touching p, and a constraint gets the lowest colour from 0 to 62 that none of its
// particles holds, or 63 when all are held. A zero perConstraint gives no colours, and particles
// past the last whole constraint are ignored. The distances (0, 1), (1, 2), (2, 3) get colours 0,
// 1, 0, with count 2.
ClothColours Cloth::colourConstraints(std::span<const std::uint32_t> particles, std::uint32_t perConstraint,
                                      std::uint32_t particleCount) {
  ClothColours result;
  if (perConstraint == 0) return result;
  std::vector<std::uint64_t> taken(particleCount, 0);
  const std::size_t constraints = particles.size() / perConstraint;
  result.colours.resize(constraints);
  for (std::size_t c = 0; c < constraints; ++c) {
    const std::span<const std::uint32_t> own = particles.subspan(c * perConstraint, perConstraint);
    std::uint64_t used = 0;
    for (std::uint32_t p : own) used |= taken[p];
    std::uint8_t colour = 63;
    for (std::uint8_t k = 0; k < 63; ++k) {
      if ((used & (std::uint64_t{1} << k)) == 0) {
        colour = k;
        break;
      }
    }
    for (std::uint32_t p : own) taken[p] |= std::uint64_t{1} << colour;
    result.colours[c] = colour;
    result.count = std::max<std::uint32_t>(result.count, colour + 1u);
  }
  return result;
}

// A counting sort on colour that keeps the original order within each colour. Continuing the
// example, colours 0, 1, 0 give starts 0, 2, 3 and order 0, 2, 1.
ClothColourOrder Cloth::orderByColour(const ClothColours& colours) {
  ClothColourOrder result;
  result.starts.assign(std::size_t{colours.count} + 1, 0);
  for (std::uint8_t c : colours.colours) ++result.starts[c + 1u];
  for (std::uint32_t c = 0; c < colours.count; ++c) result.starts[c + 1] += result.starts[c];
  result.order.resize(colours.colours.size());
  std::vector<std::uint32_t> next(result.starts.begin(), result.starts.end() - 1);
  for (std::size_t i = 0; i < colours.colours.size(); ++i) {
    result.order[next[colours.colours[i]]++] = static_cast<std::uint32_t>(i);
  }
  return result;
}

ClothLevel Cloth::buildConstraints(const ClothMesh& mesh, std::span<const std::uint32_t> triangles,
                                   std::span<const std::uint32_t> shearPairs, std::uint32_t stride) {
  // Particles are numbered over the whole cloth, so every per-particle list has n entries.
  // `active` is the ascending list of particles that some triangle of this level uses.
  const auto n = static_cast<std::uint32_t>(mesh.particles.size() / 3);
  ClothLevel level;
  level.stride = stride;
  level.triangles.assign(triangles.begin(), triangles.end());
  std::vector<bool> used(n, false);
  for (std::uint32_t p : level.triangles) used[p] = true;
  for (std::uint32_t p = 0; p < n; ++p) {
    if (used[p]) level.active.push_back(p);
  }
  level.activeCount = static_cast<std::uint32_t>(level.active.size());
  // Masses are placed before anchors, because anchors skip particles whose inverse mass is 0;
  // constraints are coloured only once all of them are placed.
  placeMasses(mesh, level, n);
  placeConstraints(mesh, level, shearPairs);
  level.distanceStarts = sortByColour(level.distances, 2, n);
  level.bendStarts = sortByColour(level.bends, 4, n);
  placeTriangleLists(level, n);
  placeAnchors(mesh, level, used, n);
  return level;
}

ClothLevel Cloth::buildLevel(const ClothMesh& mesh, std::uint32_t k) {
  if (k == 0) return buildConstraints(mesh, mesh.triangles, mesh.cells, 1);
  // Level k keeps every 2^k-th particle in both directions and meshes those particles as a coarse
  // grid, split like a chessboard in the same way as the fine grid. Each coarse cell's two
  // diagonals become its shear pairs.
  const std::uint32_t s = 1u << k, w = mesh.columns, h = mesh.rows;
  std::vector<std::uint32_t> triangles, pairs;
  // Only whole coarse cells are made. levelCount picks k so that columns - 1 and rows - 1 are
  // multiples of s, leaving no particle beyond the last cell.
  for (std::uint32_t g = 0; g + s < h; g += s) {
    for (std::uint32_t o = 0; o + s < w; o += s) {
      const std::uint32_t r = o + s;
      const std::uint32_t tl = g * w + o, tr = g * w + r, bl = (g + s) * w + o, br = (g + s) * w + r;
      if ((g + o) / s % 2 == 1) {
        triangles.insert(triangles.end(), {tl, bl, tr, tr, bl, br});
      } else {
        triangles.insert(triangles.end(), {tl, bl, br, tl, br, tr});
      }
      pairs.insert(pairs.end(), {tl, br, tr, bl});
    }
  }
  ClothLevel level = buildConstraints(mesh, triangles, pairs, s);
  // Fills come after the constraints and place only the particles that this level skips.
  placeFills(mesh, level, s);
  return level;
}

// Each further level doubles the stride, so one less than the columns and rows must be a multiple
// of 2, 4 or 8, with at least 6, 12 or 24 cells. A 13 x 13 grid (12 cells) gives 3 levels, 25 x 25
// gives 4, and 10 x 10 (9 cells) gives 1.
std::uint32_t Cloth::levelCount(std::uint32_t columns, std::uint32_t rows) {
  if (columns < 2 || rows < 2) return 1;
  const std::uint32_t c = columns - 1, r = rows - 1;
  const auto fits = [&](std::uint32_t multiple, std::uint32_t least) {
    return c % multiple == 0 && r % multiple == 0 && c >= least && r >= least;
  };
  if (!fits(2, 6)) return 1;
  if (!fits(4, 12)) return 2;
  return fits(8, 24) ? 4 : 3;
}

std::uint32_t Cloth::hashSize(std::uint32_t active) {
  // Doubles from 1,024 until it reaches at least twice `active`, with the product taken in 64
  // bits. For example, 600 particles give 2,048, while 512 or 0 particles give 1,024.
  std::uint32_t size = 1024;
  while (size < 2 * std::uint64_t{active}) size *= 2;
  return size;
}

}  // namespace lum
