/*
 * Builds the Shellfield's moving window of geometry: a fractal Perlin height field, a colour for
 * each node taken from the shared hue circle by hashing its world column and row, and from those
 * the tube points of every lattice edge, one bead per node and a finer ground mesh whose colours
 * blend neighbouring nodes in Oklab. ShellfieldWindowBuilder fills its three lists either on the
 * caller's thread (buildHere) or on one worker thread that sleeps on a condition variable.
 * launchIfMoved moves the stage from idle to building, the worker sets it to built, and collect
 * waits, returns it to idle, rethrows any build failure and swaps the lists out. Stage, pending,
 * built and failure fields are read and written under one mutex.
 */
#include "places/vol1/ShellfieldWindow.h"

#include <array>
#include <chrono>
#include <cmath>
#include <utility>

#include "places/common/PerlinNoise.h"

namespace lum {
namespace {

// Each octave's frequency is double the one before.
constexpr std::array<float, 5> kOctaves = {0.03846154f, 0.07692308f, 0.15384616f, 0.30769232f, 0.61538464f};

std::array<float, 3> toOklab(const LinearRgb& colour) { return linearSrgbToOklab(colour); }

// Component-wise linear interpolation: with a[0] = 0.2, b[0] = 0.6 and f = 0.5 the first component
// is 0.4.
std::array<float, 3> mix(const std::array<float, 3>& a, const std::array<float, 3>& b, float f) {
  return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
}

void store(float (&out)[3], const LinearRgb& colour) {
  out[0] = colour.red;
  out[1] = colour.green;
  out[2] = colour.blue;
}

LinearRgb fromOklab(const std::array<float, 3>& lab) { return oklabToLinearSrgb(lab[0], lab[1], lab[2]); }

}  // namespace

// Octave weights are 1, 1/2, 1/4, 1/8 and 1/16, which total 1.9375. Dividing by that total keeps
// the result within 4.5 times the noise's own range. The fixed offsets shift where x and z sample
// the noise, and y is held at 0.
float shellfieldTerrainHeight(float x, float z) {
  float sum = 0;
  float weight = 1;
  for (const float frequency : kOctaves) {
    sum += weight * static_cast<float>(perlinNoise(frequency * (x + 137.113f), 0, frequency * (z + 71.977f)));
    weight *= 0.5f;
  }
  return 4.5f / 1.9375f * sum;
}

// Hashes the column and row, wrapped to 32 bits, into a fixed phase u in [0, 1) for each node.
// Adding t to u × 2π and multiplying by 1/(2π) gives the phase in turns, so its fractional part
// picks one of 1024 entries. Every node shares t, so t growing by 2π turns every hue once round
// the circle together.
LinearRgb shellfieldNodeColour(std::int32_t column, std::int32_t row, float t) {
  std::uint32_t h =
      (static_cast<std::uint32_t>(column) * 0x9E3779B9u) ^ (static_cast<std::uint32_t>(row) * 0x85EBCA6Bu);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  // Both operands fit in 24 bits, so the XOR does too, and scaling by 2^-24 puts u in [0, 1).
  const float u = static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) * 0x1p-24f;
  const float q = (u * 6.2831853f + t) * 0.15915494f;
  // The clamp keeps a fraction just below 1 from indexing past the circle's last entry.
  const auto i = std::min(static_cast<std::size_t>((q - std::floor(q)) * 1024), kHueCircleSize - 1);
  return hueCircle()[i];
}

// 32.4 is 72 spacings of 0.45, so with 145 nodes a side the centre falls on the middle node. x0
// and z0 keep the exact offset, while column and row are rounded to whole spacings for hashing.
// Example: x = 10 gives x0 = -22.4 and column = lround(-49.78) = -50.
ShellfieldCorner shellfieldCorner(float x, float z) {
  ShellfieldCorner corner;
  corner.x0 = x - 32.4f;
  corner.z0 = z - 32.4f;
  corner.column = static_cast<std::int32_t>(std::lround(corner.x0 / kShellfieldSpacing));
  corner.row = static_cast<std::int32_t>(std::lround(corner.z0 / kShellfieldSpacing));
  return corner;
}

// Each edge owns 64 vertices: four rings of 16, one ring round each of its four tube points,
// joined by three segments. Each quad between ring r and ring r + 1 becomes two triangles. With 8
// or 4 sides the stride skips 2 or 4 ring vertices; any other count keeps all 16. Example: sides =
// 4 gives stride 4 and k = 0, 4, 8, 12, and next wraps k = 12 back to vertex 0.
std::vector<std::uint32_t> shellfieldTubeIndices(std::uint32_t sides) {
  const std::uint32_t stride = sides == 8 || sides == 4 ? 16 / sides : 1;
  std::vector<std::uint32_t> indices;
  indices.reserve(kShellfieldEdges * 3 * (16 / stride) * 6);
  for (std::uint32_t e = 0; e < kShellfieldEdges; ++e) {
    for (std::uint32_t r = 0; r < 3; ++r) {
      const std::uint32_t b = e * 64 + r * 16;
      for (std::uint32_t k = 0; k < 16; k += stride) {
        const std::uint32_t next = (k + stride) % 16;
        indices.insert(indices.end(), {b + k, b + 16 + k, b + next, b + next, b + 16 + k, b + 16 + next});
      }
    }
  }
  return indices;
}

// Rounds each position to a whole number of spacings. Negative odd values give a remainder of -1,
// so the == 0 test also drops them correctly.
void keepEveryOtherBead(std::vector<ShellfieldBead>& beads) {
  const auto even = [](float at) { return std::lround(at / kShellfieldSpacing) % 2 == 0; };
  std::erase_if(beads, [&](const ShellfieldBead& bead) { return !even(bead.position[0]) || !even(bead.position[2]); });
}

// Vertex v = g × 289 + w lies in row g of a 289-wide grid. Each cell pairs v and v + 1 with the
// next row's v + 289 and v + 290 as two triangles sharing the v + 1 to v + 289 diagonal.
std::vector<std::uint32_t> shellfieldGroundIndices() {
  std::vector<std::uint32_t> indices;
  indices.reserve(288 * 288 * 6);
  for (std::uint32_t g = 0; g < 288; ++g) {
    for (std::uint32_t w = 0; w < 288; ++w) {
      const std::uint32_t v = g * 289 + w;
      indices.insert(indices.end(), {v, v + 289, v + 1, v + 1, v + 289, v + 290});
    }
  }
  return indices;
}

// ending_ is set under the lock before the notify, so the worker's wait predicate sees it and
// returns. A build already under way runs to its end first, because the worker checks ending_ only
// while waiting. The join only happens if a launch ever started the thread.
ShellfieldWindowBuilder::~ShellfieldWindowBuilder() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool ShellfieldWindowBuilder::waiting() const {
  const std::lock_guard lock(mutex_);
  return stage_ != Stage::idle;
}

// builtX_ and builtZ_ change only in collect and start at kNone, so the first call always
// launches. A result that was never collected blocks any new launch.
bool ShellfieldWindowBuilder::launchIfMoved(float x, float z, float t) {
  if (waiting()) return false;
  if (x == builtX_ && z == builtZ_) return false;
  {
    const std::lock_guard lock(mutex_);
    pendingX_ = x;
    pendingZ_ = z;
    askedT_ = t;
    stage_ = Stage::building;
  }
  // The worker is started on the first launch and then reused for every later one.
  if (!worker_.joinable()) worker_ = std::thread([this] { serve(); });
  changed_.notify_all();
  return true;
}

// The request is copied under the lock and the build runs unlocked, so waiting, ready and waitFor
// can answer meanwhile. An exception is captured instead of leaving the thread, which would
// terminate the program, and collect rethrows it on the caller's thread.
void ShellfieldWindowBuilder::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || stage_ == Stage::building; });
    if (ending_) return;
    const float x = pendingX_, z = pendingZ_, t = askedT_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      buildLattice(x, z, kShellfieldLift, t);
      buildBeads(x, z, kShellfieldLift, t);
      buildGround(x, z, t);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    // Built is set even on failure, so collect and waitFor never wait on a failed build.
    stage_ = Stage::built;
    changed_.notify_all();
  }
}

// The stage stays idle, so the following collect returns at once. It copies pendingX_ and
// pendingZ_ into builtX_ and builtZ_ and hands the lists over.
void ShellfieldWindowBuilder::buildHere(float x, float z, float t) {
  buildLattice(x, z, kShellfieldLift, t);
  buildBeads(x, z, kShellfieldLift, t);
  buildGround(x, z, t);
  const std::lock_guard lock(mutex_);
  pendingX_ = x;
  pendingZ_ = z;
}

bool ShellfieldWindowBuilder::ready() const {
  const std::lock_guard lock(mutex_);
  return stage_ == Stage::built;
}

// Returns true at once when no build is running, including when none was ever launched.
bool ShellfieldWindowBuilder::waitFor(double seconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [this] { return stage_ != Stage::building; });
}

// Blocks until any running build ends. The swap leaves the caller's previous vectors in the
// builder, where the next build clears and refills them and keeps their capacity. On a failure the
// centre is still recorded as built, and the lists are not swapped.
void ShellfieldWindowBuilder::collect(std::vector<ShellfieldTubePoint>& lattice,
                                      std::vector<ShellfieldGroundVertex>& ground,
                                      std::vector<ShellfieldBead>& beads) {
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stage_ != Stage::building; });
    stage_ = Stage::idle;
    std::swap(failure, failure_);
    builtX_ = pendingX_;
    builtZ_ = pendingZ_;
  }
  if (failure) std::rethrow_exception(failure);
  std::swap(lattice, lattice_);
  std::swap(ground, ground_);
  std::swap(beads, beads_);
}

// Samples terrain at six parameters from -1/3 to 4/3, so each of the four points (f = 0, 1/3, 2/3,
// 1) has a neighbour on both sides. Edges run along one axis only, so one of dx and dz is zero.
// 0.15 is the horizontal step between samples (0.45 / 3), which makes (0.15, Δh/2) a
// central-difference tangent.
void ShellfieldWindowBuilder::addEdge(float xa, float za, float xb, float zb, const LinearRgb& ca,
                                      const LinearRgb& cb, float lift) {
  const float dx = xb - xa, dz = zb - za;
  float heights[6];
  for (int m = 0; m < 6; ++m) {
    const float f = static_cast<float>(m - 1) / 3;
    heights[m] = shellfieldTerrainHeight(xa + dx * f, za + dz * f);
  }
  const float sx = dx != 0 ? 0.15f : 0, sz = dz != 0 ? 0.15f : 0;
  const std::array<float, 3> labA = toOklab(ca), labB = toOklab(cb);
  for (int n = 0; n < 4; ++n) {
    const float f = static_cast<float>(n) / 3;
    ShellfieldTubePoint point{};
    point.position[0] = xa + dx * f;
    point.position[1] = heights[n + 1] + lift;
    point.position[2] = za + dz * f;
    float tangent[3] = {sx, (heights[n + 2] - heights[n]) / 2, sz};
    const float length = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
    for (float& c : tangent) c = length > 0.000001f ? c / length : 0;
    const float level = std::sqrt(tangent[0] * tangent[0] + tangent[2] * tangent[2]);
    // The normal is the horizontal tangent turned a quarter turn about y. A purely vertical
    // tangent leaves it zero, from value-initialisation.
    if (level > 0.000001f) {
      point.normal[0] = tangent[2] / level;
      point.normal[2] = -tangent[0] / level;
    }
    // Binormal is tangent × normal.
    point.binormal[0] = tangent[1] * point.normal[2] - tangent[2] * point.normal[1];
    point.binormal[1] = tangent[2] * point.normal[0] - tangent[0] * point.normal[2];
    point.binormal[2] = tangent[0] * point.normal[1] - tangent[1] * point.normal[0];
    // Colour runs from one node's colour to the other's, interpolated in Oklab.
    store(point.colour, fromOklab(mix(labA, labB, f)));
    // The radius equals the lift added to the height, so the tube's underside rests on the
    // terrain.
    point.radius = lift;
    lattice_.push_back(point);
  }
}

// Adds every edge along x row by row, then every edge along z column by column: 145 × 144 of each,
// four points apiece. This order fixes the edge number e that shellfieldTubeIndices expects.
void ShellfieldWindowBuilder::buildLattice(float x, float z, float lift, float t) {
  lattice_.clear();
  lattice_.reserve(kShellfieldTubePoints);
  const ShellfieldCorner c = shellfieldCorner(x, z);
  const auto at = [&](int i, float origin) { return origin + kShellfieldSpacing * static_cast<float>(i); };
  const auto colour = [&](int i, int j) { return shellfieldNodeColour(c.column + i, c.row + j, t); };
  for (int j = 0; j < kShellfieldNodes; ++j) {
    for (int i = 0; i + 1 < kShellfieldNodes; ++i) {
      addEdge(at(i, c.x0), at(j, c.z0), at(i + 1, c.x0), at(j, c.z0), colour(i, j), colour(i + 1, j), lift);
    }
  }
  for (int i = 0; i < kShellfieldNodes; ++i) {
    for (int j = 0; j + 1 < kShellfieldNodes; ++j) {
      addEdge(at(i, c.x0), at(j, c.z0), at(i, c.x0), at(j + 1, c.z0), colour(i, j), colour(i, j + 1), lift);
    }
  }
}

// Beads sit at terrain height with no lift, and their radius is 2.6 times the tube radius.
void ShellfieldWindowBuilder::buildBeads(float x, float z, float lift, float t) {
  beads_.clear();
  beads_.reserve(kShellfieldBeads);
  const ShellfieldCorner c = shellfieldCorner(x, z);
  for (int j = 0; j < kShellfieldNodes; ++j) {
    for (int i = 0; i < kShellfieldNodes; ++i) {
      ShellfieldBead bead{};
      bead.position[0] = c.x0 + kShellfieldSpacing * static_cast<float>(i);
      bead.position[2] = c.z0 + kShellfieldSpacing * static_cast<float>(j);
      bead.position[1] = shellfieldTerrainHeight(bead.position[0], bead.position[2]);
      bead.radius = 2.6f * lift;
      store(bead.colour, shellfieldNodeColour(c.column + i, c.row + j, t));
      beads_.push_back(bead);
    }
  }
}

// Vertices are 0.225 apart, half the node spacing, so 289 of them span the same 64.8 units as the
// 145 nodes, and even w and g land on nodes. Each vertex mixes node (w/2, g/2) with its +1
// neighbours at weight 0 or 0.5. Example: w = 3 gives column offset 1 and across = 0.5, the Oklab
// midpoint of nodes 1 and 2.
void ShellfieldWindowBuilder::buildGround(float x, float z, float t) {
  ground_.clear();
  ground_.reserve(kShellfieldGroundVertices);
  const ShellfieldCorner c = shellfieldCorner(x, z);
  for (int g = 0; g < kShellfieldGroundSide; ++g) {
    for (int w = 0; w < kShellfieldGroundSide; ++w) {
      ShellfieldGroundVertex vertex{};
      vertex.position[0] = c.x0 + 0.225f * static_cast<float>(w);
      vertex.position[2] = c.z0 + 0.225f * static_cast<float>(g);
      // The ground sits kShellfieldLift below the terrain, while tube centres sit the same
      // distance above it.
      vertex.position[1] = shellfieldTerrainHeight(vertex.position[0], vertex.position[2]) - kShellfieldLift;
      const std::int32_t column = c.column + w / 2, row = c.row + g / 2;
      const float across = 0.5f * static_cast<float>(w & 1), along = 0.5f * static_cast<float>(g & 1);
      const auto lab = [&](int i, int j) { return toOklab(shellfieldNodeColour(column + i, row + j, t)); };
      const std::array<float, 3> near = mix(lab(0, 0), lab(1, 0), across);
      const std::array<float, 3> far = mix(lab(0, 1), lab(1, 1), across);
      store(vertex.colour, fromOklab(mix(near, far, along)));
      ground_.push_back(vertex);
    }
  }
}

}  // namespace lum
