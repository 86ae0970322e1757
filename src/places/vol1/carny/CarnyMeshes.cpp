/*
 * Builds every stall shape into one shared vertex list, each returned as a MeshRange (offset and
 * count) into that list. The shapes are a box, a ball, a card and lathe solids turned from fixed
 * profiles. The lathe turns each profile segment into a ring of quads, smoothing normals only
 * across gentle bends. Physics hulls are rings of points sampled from the same profiles. Fracture
 * scatters area-weighted seed points over a piece's triangles, groups triangles by nearest seed,
 * and appends each group as a shard with a centre and a thickened hull; its source must be a copy,
 * since it grows the list it writes.
 */
#include "places/vol1/carny/CarnyMeshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "os/Random.h"

namespace lum {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
// Neighbouring profile segments whose normals meet closer than about 39.6 degrees share a smooth normal.
constexpr float kSmoothDot = 0.77f;
// How far each shard hull's second layer of points sits behind the surface, against the vertex
// normal: 3 mm, so a one-sided shell becomes a thin solid.
constexpr float kShardThickness = 0.003f;
// Shard vertices that round to the same 0.1 mm cell share a weld key and enter the hull once.
constexpr double kWeldStep = 1e-4;
// The letters P, L, A, T and C, U, P, S read as big-endian numbers.
constexpr std::uint32_t kPlateSeed = 0x504C4154u;
constexpr std::uint32_t kCupSeed = 0x43555053u;

constexpr std::array<ProfilePoint, 12> kBottle = {{{0, 0},
                                                   {0.041f, 0},
                                                   {0.047f, 0.006f},
                                                   {0.048f, 0.02f},
                                                   {0.048f, 0.14f},
                                                   {0.046f, 0.165f},
                                                   {0.041f, 0.19f},
                                                   {0.036f, 0.215f},
                                                   {0.034f, 0.232f},
                                                   {0.034f, 0.24f},
                                                   {0.031f, 0.244f},
                                                   {0, 0.244f}}};
constexpr std::array<ProfilePoint, 8> kCup = {{{0, 0},
                                               {0.026f, 0},
                                               {0.029f, 0.004f},
                                               {0.033f, 0.02f},
                                               {0.033f, 0.02f},
                                               {0.038f, 0.045f},
                                               {0.042f, 0.07f},
                                               {0.044f, 0.082f}}};
constexpr std::array<ProfilePoint, 8> kPlate = {{{0, 0.006f},
                                                 {0.04f, 0.006f},
                                                 {0.065f, 0.006f},
                                                 {0.08f, 0.012f},
                                                 {0.08f, 0.012f},
                                                 {0.1f, 0.019f},
                                                 {0.112f, 0.022f},
                                                 {0.115f, 0.021f}}};
constexpr std::array<ProfilePoint, 4> kTarget = {{{0, -0.01f}, {0.13f, -0.01f}, {0.13f, 0.01f}, {0, 0.01f}}};

using Vec = std::array<float, 3>;

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float length(const Vec& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Vec at(const CarnyVertex& v) { return {v.x, v.y, v.z}; }

// Six faces of two triangles each, 36 vertices, spanning −0.5 to 0.5 on every axis so an
// instance's axes carry the full size. For axis 0 and sign +1 the face lies at x = 0.5 with u
// along y and v along z, so corner(1, 1) is (0.5, 0.5, 0.5).
MeshRange unitBox(std::vector<CarnyVertex>& vertices) {
  const MeshRange range{static_cast<std::uint32_t>(vertices.size()), 36};
  // Per axis, the face's two half-tangents: x faces along y and z, y faces along z and x, z faces along x and y.
  for (int axis = 0; axis < 3; ++axis) {
    for (const float sign : {1.0f, -1.0f}) {
      Vec n{};
      Vec u{};
      Vec v{};
      n[axis] = sign;
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      const auto corner = [&](float su, float sv) {
        vertices.push_back({0.5f * n[0] + su * u[0] + sv * v[0], 0.5f * n[1] + su * u[1] + sv * v[1],
                            0.5f * n[2] + su * u[2] + sv * v[2], n[0], n[1], n[2]});
      };
      corner(-1, -1);
      corner(1, -1);
      corner(1, 1);
      corner(-1, -1);
      corner(1, 1);
      corner(-1, 1);
    }
  }
  return range;
}

// A radius-1 ball: fifteen profile points from the bottom pole (angle 0 gives (0, −1)) to the top
// pole, turned in 24 steps, so 14 × 24 × 6 = 2016 vertices.
MeshRange unitBall(std::vector<CarnyVertex>& vertices) {
  std::array<ProfilePoint, 15> profile{};
  for (int j = 0; j < 15; ++j) {
    const double a = j * std::numbers::pi / 14;
    profile[j] = {static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a))};
  }
  return lathe(vertices, profile, 24);
}

// A unit square in the z = 0 plane facing +z with its bottom edge on the origin, so a card stands
// on its base point rather than its middle.
MeshRange card(std::vector<CarnyVertex>& vertices) {
  const MeshRange range{static_cast<std::uint32_t>(vertices.size()), 6};
  const float corners[4][2] = {{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}};
  for (const int index : {0, 1, 2, 0, 2, 3}) {
    vertices.push_back({corners[index][0], corners[index][1], 0, 0, 0, 1});
  }
  return range;
}

// The 2-D normal (radial, height) of each profile segment: outward and to the right of its direction.
std::vector<ProfilePoint> segmentNormals(std::span<const ProfilePoint> profile) {
  std::vector<ProfilePoint> normals;
  // Each segment's direction (dr, dy) is turned to (dy, −dr): the bottle's base segment from (0,
  // 0) to (0.041, 0) gives (0, −1), facing down. A zero-length segment, as from a repeated point,
  // takes (0, 1).
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    const float dr = profile[i + 1].radius - profile[i].radius;
    const float dy = profile[i + 1].height - profile[i].height;
    const float l = std::sqrt(dr * dr + dy * dy);
    normals.push_back(l > 0 ? ProfilePoint{dy / l, -dr / l} : ProfilePoint{0, 1});
  }
  return normals;
}

// Averages two unit normals only when their dot product reaches kSmoothDot; a sharper bend keeps
// the segment's own normal, so the edge shows as a crease.
ProfilePoint smoothed(const ProfilePoint& own, const ProfilePoint& other) {
  if (own.radius * other.radius + own.height * other.height < kSmoothDot) return own;
  const float r = own.radius + other.radius;
  const float y = own.height + other.height;
  const float l = std::sqrt(r * r + y * y);
  return l > 0 ? ProfilePoint{r / l, y / l} : own;
}

// Rotates a profile point and its normal about +y: radius goes to x by cosine and to z by sine,
// height is kept.
CarnyVertex turned(const ProfilePoint& point, const ProfilePoint& normal, double angle) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  return {point.radius * c, point.height, point.radius * s, normal.radius * c, normal.height, normal.radius * s};
}

float area(const CarnyVertex* t) { return 0.5f * length(cross(minus(at(t[1]), at(t[0])), minus(at(t[2]), at(t[0])))); }

Vec centroidOf(const CarnyVertex* t) {
  return {(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3, (t[0].z + t[1].z + t[2].z) / 3};
}

float squaredDistance(const Vec& a, const Vec& b) {
  const Vec d = minus(a, b);
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The fracture's own draws: the small xorshift, its top 24 bits as a fraction.
double shardDraw(std::uint32_t& state) { return static_cast<double>(xorshift32(state) >> 8) / 16777216.0; }

// Picks each seed with chance in proportion to triangle area: sums holds running area totals, and
// lower_bound finds the first triangle whose total reaches a draw in [0, total). The clamp keeps
// the index in the list if rounding puts the draw at the very end.
std::vector<Vec> seedPoints(std::span<const CarnyVertex> source, int count, std::uint32_t seed) {
  const std::size_t triangles = source.size() / 3;
  std::vector<double> sums(triangles);
  double total = 0;
  for (std::size_t t = 0; t < triangles; ++t) {
    total += area(&source[3 * t]);
    sums[t] = total;
  }
  // Or-ing in 1 keeps the xorshift state from starting at zero, where it would stay.
  std::uint32_t state = seed | 1u;
  std::vector<Vec> seeds;
  for (int i = 0; i < count; ++i) {
    const double wanted = shardDraw(state) * total;
    const std::size_t t = std::min<std::size_t>(
        static_cast<std::size_t>(std::lower_bound(sums.begin(), sums.end(), wanted) - sums.begin()), triangles - 1);
    float u1 = static_cast<float>(shardDraw(state));
    float u2 = static_cast<float>(shardDraw(state));
    // Two weights summing over 1 land in the far half of the parallelogram on ab and ac; mirroring
    // both brings the point back into the triangle and keeps it uniform.
    if (u1 + u2 > 1) {
      u1 = 1 - u1;
      u2 = 1 - u2;
    }
    const Vec a = at(source[3 * t]);
    const Vec ab = minus(at(source[3 * t + 1]), a);
    const Vec ac = minus(at(source[3 * t + 2]), a);
    seeds.push_back({a[0] + u1 * ab[0] + u2 * ac[0], a[1] + u1 * ab[1] + u2 * ac[1], a[2] + u1 * ab[2] + u2 * ac[2]});
  }
  return seeds;
}

// Packs each coordinate's rounded 0.1 mm step into 21 bits, three to a key; a negative step keeps
// its low 21 bits, so keys tell coordinates apart over a span of about 210 m.
std::uint64_t weldKey(const Vec& p) {
  std::uint64_t key = 0;
  for (const float value : p) {
    const std::uint64_t step = static_cast<std::uint64_t>(std::lround(value / kWeldStep)) & 0x1FFFFFu;
    key = key << 21 | step;
  }
  return key;
}

// The shard's centre is the area-weighted mean of its triangles' centroids; the 1e-9 added to each
// weight keeps the division finite if every triangle is degenerate. Triangles are copied
// unchanged, still in the whole piece's frame. The hull holds each distinct vertex relative to the
// centre plus a copy moved kShardThickness against the normal: two points per welded vertex.
void addShard(std::vector<CarnyVertex>& vertices, std::span<const CarnyVertex> source,
              const std::vector<std::size_t>& cell, CarnyShards& shards) {
  double weight = 0;
  std::array<double, 3> sum{};
  for (const std::size_t t : cell) {
    const double w = area(&source[3 * t]) + 1e-9;
    const Vec c = centroidOf(&source[3 * t]);
    for (int k = 0; k < 3; ++k) sum[k] += w * c[k];
    weight += w;
  }
  const Vec centre{static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
                   static_cast<float>(sum[2] / weight)};
  const MeshRange range{static_cast<std::uint32_t>(vertices.size()), static_cast<std::uint32_t>(3 * cell.size())};
  for (const std::size_t t : cell) vertices.insert(vertices.end(), &source[3 * t], &source[3 * t] + 3);
  std::unordered_set<std::uint64_t> welded;
  std::vector<CarnyPoint> hull;
  for (std::uint32_t i = range.first; i < range.first + range.count; ++i) {
    const CarnyVertex& v = vertices[i];
    const Vec p = minus(at(v), centre);
    if (!welded.insert(weldKey(p)).second) continue;
    hull.push_back(p);
    hull.push_back({p[0] - kShardThickness * v.nx, p[1] - kShardThickness * v.ny, p[2] - kShardThickness * v.nz});
  }
  shards.ranges.push_back(range);
  shards.centroids.push_back(centre);
  shards.hulls.push_back(std::move(hull));
}

std::vector<CarnyVertex> copyOf(const std::vector<CarnyVertex>& vertices, const MeshRange& range) {
  return {vertices.begin() + range.first, vertices.begin() + range.first + range.count};
}

}  // namespace

std::span<const ProfilePoint> bottleProfile() { return kBottle; }
std::span<const ProfilePoint> cupProfile() { return kCup; }
std::span<const ProfilePoint> plateProfile() { return kPlate; }
std::span<const ProfilePoint> targetProfile() { return kTarget; }

// Each of the profile's n − 1 segments becomes a band of `segments` quads, so the range covers 6 ×
// segments × (n − 1) vertices: the bottle's 12 points at 40 steps give 2640. Each segment end
// takes a normal smoothed with the neighbour on that side, and the open ends keep their own.
MeshRange lathe(std::vector<CarnyVertex>& vertices, std::span<const ProfilePoint> profile, int segments) {
  const MeshRange empty{static_cast<std::uint32_t>(vertices.size()), 0};
  if (profile.size() < 2 || segments <= 0) return empty;
  const std::vector<ProfilePoint> normals = segmentNormals(profile);
  const std::size_t last = normals.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    const ProfilePoint start = i > 0 ? smoothed(normals[i], normals[i - 1]) : normals[i];
    const ProfilePoint end = i < last ? smoothed(normals[i], normals[i + 1]) : normals[i];
    for (int h = 0; h < segments; ++h) {
      const double a0 = h * kTau / segments;
      const double a1 = (h + 1) * kTau / segments;
      vertices.push_back(turned(profile[i], start, a0));
      vertices.push_back(turned(profile[i + 1], end, a0));
      vertices.push_back(turned(profile[i + 1], end, a1));
      vertices.push_back(turned(profile[i], start, a0));
      vertices.push_back(turned(profile[i + 1], end, a1));
      vertices.push_back(turned(profile[i], start, a1));
    }
  }
  return {empty.first, static_cast<std::uint32_t>(6 * segments * normals.size())};
}

// Radius zero or less gives one axis point, any other radius a ring at 22.5-degree steps: the
// bottle's 12 points, two on the axis, give 2 + 10 × 16 = 162.
std::vector<CarnyPoint> latheHull(std::span<const ProfilePoint> profile) {
  std::vector<CarnyPoint> points;
  for (const ProfilePoint& p : profile) {
    if (p.radius <= 0) {
      points.push_back({0, p.height, 0});
      continue;
    }
    for (int k = 0; k < 16; ++k) {
      const double a = k * std::numbers::pi / 8;
      points.push_back({p.radius * static_cast<float>(std::cos(a)), p.height,
                        p.radius * static_cast<float>(std::sin(a))});
    }
  }
  return points;
}

// Each source triangle joins the cell of the seed nearest its centroid, the lower seed index
// winning a tie. Empty cells are skipped, so fewer than `count` shards can come back.
CarnyShards fracture(std::vector<CarnyVertex>& vertices, std::span<const CarnyVertex> source, int count,
                     std::uint32_t seed) {
  CarnyShards shards;
  const std::size_t triangles = source.size() / 3;
  if (triangles == 0 || count <= 0) return shards;
  const std::vector<Vec> seeds = seedPoints(source, count, seed);
  std::vector<std::vector<std::size_t>> cells(seeds.size());
  for (std::size_t t = 0; t < triangles; ++t) {
    const Vec c = centroidOf(&source[3 * t]);
    std::size_t nearest = 0;
    for (std::size_t s = 1; s < seeds.size(); ++s) {
      if (squaredDistance(c, seeds[s]) < squaredDistance(c, seeds[nearest])) nearest = s;
    }
    cells[nearest].push_back(t);
  }
  for (const std::vector<std::size_t>& cell : cells) {
    if (!cell.empty()) addShard(vertices, source, cell, shards);
  }
  return shards;
}

// Ranges are offsets into one growing list, so shapes are appended in turn and never moved. The
// cup profile is scaled by kCupScale before both its lathe and its hull, so the two match;
// cupHeight is then 0.082 × 1.38 ≈ 0.113 m.
void buildCarnyMeshes(CarnyMeshes& meshes) {
  std::vector<CarnyVertex>& v = meshes.vertices;
  meshes.box = unitBox(v);
  meshes.ball = unitBall(v);
  meshes.card = card(v);
  std::vector<ProfilePoint> cup(kCup.begin(), kCup.end());
  for (ProfilePoint& p : cup) p = {p.radius * kCupScale, p.height * kCupScale};
  meshes.bottle = lathe(v, kBottle, 40);
  meshes.cup = lathe(v, cup, 40);
  meshes.cupHeight = cup.back().height;
  meshes.plate = lathe(v, kPlate, 56);
  meshes.target = lathe(v, kTarget, 48);
  meshes.bottleHull = latheHull(kBottle);
  meshes.cupHull = latheHull(cup);
  meshes.plateHull = latheHull(kPlate);
  meshes.targetHull = latheHull(kTarget);
  // Fracture appends to v while reading its source, so the plate's triangles are copied out first;
  // a span into v itself could dangle once v reallocates.
  const std::vector<CarnyVertex> plate = copyOf(v, meshes.plate);
  meshes.plateShards = fracture(v, plate, 12, kPlateSeed);
  const std::vector<CarnyVertex> cupCopy = copyOf(v, meshes.cup);
  meshes.cupShards = fracture(v, cupCopy, 10, kCupSeed);
}

}  // namespace lum
