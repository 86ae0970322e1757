/*
 * Treats the sand as a pure function of x, z and seed, and samples it into a grid mesh, so
 * anything that asks for a height gets the surface that is drawn. The base height stacks a rise,
 * lattice value noise and noise-warped ripples, and the full height adds a pit with a rim. The
 * plane mesh is a plain grid over a parallelogram.
 */
#include "places/vol1/aquarium/TankSand.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Hashes a lattice point and the seed to [0, 1): xoring bits 16 to 31 into the low 24 bits stays
// under 2^24.
float corner(std::uint32_t seed, std::uint32_t i, std::uint32_t k) {
  std::uint32_t h = seed * 2246822519u + i * 374761393u + k * 668265263u;
  h ^= h >> 13;
  h *= 1274126177u;
  return static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) / 16777216.0f;
}

// A quintic ease with zero slope and curvature at 0 and 1, so the noise has no creases along cell
// edges.
float fade(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }

// Value noise on the integer lattice, hashed without tables.
float valueNoise(float p, float q, std::uint32_t seed) {
  const float fp = std::floor(p), fq = std::floor(q);
  // Cast through int32 first, so negative cells (all of z < 0) wrap to large unsigned values.
  const auto ip = static_cast<std::uint32_t>(static_cast<std::int32_t>(fp));
  const auto iq = static_cast<std::uint32_t>(static_cast<std::int32_t>(fq));
  const float sp = fade(p - fp), sq = fade(q - fq);
  const float a = corner(seed, ip, iq) + (corner(seed, ip + 1, iq) - corner(seed, ip, iq)) * sp;
  const float b = corner(seed, ip, iq + 1) + (corner(seed, ip + 1, iq + 1) - corner(seed, ip, iq + 1)) * sp;
  return a + (b - a) * sq;
}

RayVertex sandVertex(int column, int row, int columns, int rows, std::uint32_t seed) {
  const float x = 2.0f * static_cast<float>(column) / static_cast<float>(columns) - 1.0f;
  const float z = kTankBack * static_cast<float>(row) / static_cast<float>(rows);
  const float e = 0.0005f;
  // Central differences with 0.0005 on each side, divided by the full 0.001 span.
  const float gx = (tankSandHeight(x + e, z, seed) - tankSandHeight(x - e, z, seed)) / 0.001f;
  const float gz = (tankSandHeight(x, z + e, seed) - tankSandHeight(x, z - e, seed)) / 0.001f;
  // For y = h(x, z) the upward normal is (-dh/dx, 1, -dh/dz).
  const TankVec n = normalisedOr({-gx, 1.0f, -gz}, {0, 1, 0});
  RayVertex v;
  v.position = {x, tankSandHeight(x, z, seed), z};
  v.normal = {n.x, n.y, n.z};
  v.u = static_cast<float>(column) / static_cast<float>(columns);
  v.v = static_cast<float>(row) / static_cast<float>(rows);
  return v;
}

}  // namespace

float tankSandBase(float x, float z, std::uint32_t seed) {
  const float d = std::clamp(z / kTankBack, 0.0f, 1.0f);
  // Rises from 0.05 at the front glass to 0.11 at the back. Half-way, d = 0.5 gives 0.05 + 0.06 *
  // 0.354, about 0.071.
  const float rise = 0.05f + 0.06f * std::pow(d, 1.5f);
  const float lumps = 0.02f * (valueNoise(x / 0.22f, z / 0.22f, seed) - 0.5f);
  // A second noise field (seed + 7) shifts the ripple phase by up to 2.5 radians, so the crests
  // wander.
  const float bent = 5.0f * (valueNoise(x / 0.3f, z / 0.3f, seed + 7) - 0.5f);
  // Crests 0.055 apart along the direction (1, 0.3), 0.0025 high.
  const float ripples = 0.0025f * std::sin(kTankTwoPi * (x + 0.3f * z) / 0.055f + bent);
  return rise + lumps + ripples;
}

float tankSandHeight(float x, float z, std::uint32_t seed) {
  const float dx = x - 0.14f, dz = z + 0.5f;
  // Distance from the pit's centre at (0.14, -0.5), in units of its 0.04 radius.
  const float r = std::sqrt(dx * dx + dz * dz) / 0.04f;
  const float t = std::clamp((r - 0.35f) / 0.65f, 0.0f, 1.0f);
  // Full depth of 0.025 for r up to 0.35, smoothstepped to nothing at r = 1.
  const float pit = -0.025f * (1.0f - t * t * (3.0f - 2.0f * t));
  const float ring = (r - 1.15f) / 0.35f;
  // A ridge 0.004 high peaking at r = 1.15, where the pit term is already zero.
  const float rim = 0.004f * std::exp(-ring * ring);
  return tankSandBase(x, z, seed) + pit + rim;
}

TriangleMesh tankSandMesh(int columns, int rows, std::uint32_t seed) {
  TriangleMesh mesh;
  // An empty mesh for fewer than one column or row.
  if (columns < 1 || rows < 1) return mesh;
  const auto w = static_cast<std::uint32_t>(columns + 1);
  mesh.vertices.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows + 1));
  mesh.indices.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) * 6);
  for (int row = 0; row <= rows; ++row)
    for (int column = 0; column <= columns; ++column)
      mesh.vertices.push_back(sandVertex(column, row, columns, rows, seed));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const std::uint32_t g = static_cast<std::uint32_t>(row) * w + static_cast<std::uint32_t>(column);
      // Two triangles per cell. With 2 columns (w = 3), the first cell is 0, 3, 1 and 1, 3, 4.
      mesh.indices.insert(mesh.indices.end(), {g, g + w, g + 1, g + 1, g + w, g + w + 1});
    }
  return mesh;
}

TriangleMesh tankPlaneMesh(TankVec origin, TankVec across, TankVec along, int columns, int rows) {
  TriangleMesh mesh;
  if (columns < 1 || rows < 1) return mesh;
  const TankVec normal = cross(across, along);
  // Parallel spans give a zero normal.
  const TankVec n = normalisedOr(normal, normal);
  const auto w = static_cast<std::uint32_t>(columns + 1);
  for (int t = 0; t <= rows; ++t)
    for (int i = 0; i <= columns; ++i) {
      const float fu = static_cast<float>(i) / static_cast<float>(columns);
      const float fv = static_cast<float>(t) / static_cast<float>(rows);
      const TankVec p = origin + across * fu + along * fv;
      mesh.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, fu, fv});
    }
  for (int t = 0; t < rows; ++t)
    for (int i = 0; i < columns; ++i) {
      const std::uint32_t u = w * static_cast<std::uint32_t>(t) + static_cast<std::uint32_t>(i);
      // Wound u, u + 1, u + w, the reverse order of the sand grid's.
      mesh.indices.insert(mesh.indices.end(), {u, u + 1, u + w, u + 1, u + w + 1, u + w});
    }
  return mesh;
}

}  // namespace lum
