// What the scene hands the graphics each frame beyond its uniforms: the feature block (one record per lit spot,
// flare and arch, each arch's tube, the bass ring's history) and the visitor, searched, flown and meshed.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "places/common/PerlinNoise.h"
#include "places/common/TeapotMesh.h"
#include "places/vol1/SunGeometry.h"
#include "places/vol1/SunScene.h"

namespace lum {

using namespace sun;

namespace {

// Feature block layout: 64-byte records of 16 floats from byte 0, room for 20 of them before the
// arch paths of 288 bytes each at 1280, and room for six paths before the ring history at 3008.
constexpr std::size_t kRecordBytes = 64;
constexpr std::size_t kPathsOffset = 1280;
constexpr std::size_t kPathBytes = 288;
constexpr std::size_t kHistoryOffset = 3008;
// Launch tests and the flight both use this step, so the flown path follows the tested one.
constexpr double kVisitorStep = 1.0 / 60;
constexpr double kGravity = 0.3;
// A scene radius of 11, squared.
constexpr double kSceneEdgeSquared = 121;
constexpr double kVisitorLength = 0.09;

// All words start at zero, so words a kind does not use read as 0.
struct Record {
  std::array<float, 16> words{};
};

void write(std::span<std::uint8_t, SunScene::kFeatureBytes> block, std::size_t offset, const void* data,
           std::size_t length) {
  std::memcpy(block.data() + offset, data, length);
}

void setVector(Record& record, std::size_t word, const std::array<float, 3>& v) {
  std::copy(v.begin(), v.end(), record.words.begin() + static_cast<std::ptrdiff_t>(word));
}

// One integration step under the star's pull: velocity first, then position with the new velocity.
void fall(SunVector& position, SunVector& velocity, double h) {
  // The distance is clamped away from zero. pull is -k/r³, so pull × position is an inverse-square
  // pull toward the origin.
  const double distanceSquared = std::max(dot(position, position), 1e-6);
  const double pull = -kGravity / (distanceSquared * std::sqrt(distanceSquared));
  velocity = velocity + (h * pull) * position;
  position = position + h * velocity;
}

// Outside radius 11 and moving outward.
bool leaving(const SunVector& position, const SunVector& velocity) {
  return dot(position, position) > kSceneEdgeSquared && dot(position, velocity) > 0;
}

}  // namespace

// Records are written in the order spots, flares, arches, and count grows with each one. Word 0 is
// the kind: spots leave it 0, flares 1, arches 2. path counts only arches, so the n-th active
// arch's tube lies at 1280 + 288n, and word 13 carries n.
std::uint32_t SunScene::packRecords(std::span<std::uint8_t, kFeatureBytes> block) const {
  std::uint32_t count = 0;
  const auto add = [&](const Record& record) {
    write(block, kRecordBytes * count++, record.words.data(), kRecordBytes);
  };
  for (const SunSpot& spot : spots_) {
    // Inactive spots get brightness 0 and are skipped, together with any spot at 0.01 or below.
    const double brightness = spot.active ? spotBrightness(spot) : 0;
    if (brightness <= 0.01) continue;
    Record record;
    record.words[1] = record.words[2] = static_cast<float>(brightness);
    record.words[3] = static_cast<float>(spot.age);
    setVector(record, 4, narrow(spotBodyPoint(spot)));
    // The size grows from 40% at brightness 0 to full at 1. Example: brightness 0.5 gives 0.7 of
    // the size.
    record.words[7] = static_cast<float>(spot.size * (0.4 + 0.6 * brightness));
    // The eastward tangent at the spot's longitude.
    setVector(record, 8, narrow({-std::sin(spot.longitude), 0, std::cos(spot.longitude)}));
    record.words[12] = spot.random;
    add(record);
  }
  const auto burstRecord = [](const SunBurst& burst, float kind) {
    Record record;
    record.words[0] = kind;
    record.words[1] = burst.strength;
    record.words[2] = static_cast<float>(spikeBrightness(burst));
    record.words[3] = static_cast<float>(burst.age);
    setVector(record, 4, burst.direction);
    record.words[7] = burst.size;
    setVector(record, 8, burst.second);
    record.words[12] = burst.random;
    return record;
  };
  for (const SunBurst& flare : flares_) {
    if (flare.active) add(burstRecord(flare, 1));
  }
  std::uint32_t path = 0;
  for (const SunBurst& arch : arches_) {
    if (!arch.active) continue;
    Record record = burstRecord(arch, 2);
    // Example: a tall arch at age 2 rises by 0.05 × 2 × 3 = 0.3.
    const double rise = arch.tall ? 0.05 * arch.age * (1 + arch.age) : 0;
    record.words[11] = static_cast<float>(rise);
    record.words[13] = static_cast<float>(path);
    add(record);
    SunArchPath tube;
    archPath(arch, rise, tube);
    write(block, kPathsOffset + kPathBytes * path, tube.points.data(), sizeof tube.points);
    write(block, kPathsOffset + kPathBytes * path + sizeof tube.points, tube.bounds.data(), sizeof tube.bounds);
    ++path;
  }
  return count;
}

// The block is zeroed first, so unused records and paths read as 0. The history is written newest
// first: k = 0 is entry historyIndex_, and each later k steps back one entry, wrapping through
// kHistory.
std::uint32_t SunScene::packFeatures(std::span<std::uint8_t, kFeatureBytes> block) const {
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  const std::uint32_t count = packRecords(block);
  for (std::size_t k = 0; k < kHistory; ++k) {
    const std::size_t entry = (static_cast<std::size_t>(historyIndex_) + kHistory - k) % kHistory;
    write(block, kHistoryOffset + 4 * k, &history_[entry], sizeof(float));
  }
  return count;
}

// Parameter w = i/16 and angle c = πw carry the foot from centre + spread·base toward centre −
// spread·base. Height follows sin(c)^0.8 on top of rise, so the ends add nothing and the middle is
// highest. asymmetry scales the height by 1 − asymmetry at w = 0 and by 1 + asymmetry at w = 1.
// Noise n1 varies the height, n2 the sideways sway and n3 the radius, all drifting with time_.
void SunScene::archPath(const SunBurst& arch, double rise, SunArchPath& out) const {
  const SunVector centre = toScene(widen(arch.direction));
  const SunVector base = toScene(widen(arch.second));
  const SunVector side = normalize(cross(centre, base));
  const double spread = (1 + 0.5 * rise) * arch.size;
  // Gives each arch its own region of the noise.
  const double offset = 100.0 * arch.random;
  SunVector low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
  double widest = 0;
  for (std::size_t i = 0; i < out.points.size(); ++i) {
    const double w = static_cast<double>(i) / 16, c = 3.141592653589793 * w;
    const SunVector radial = normalize(centre + (std::cos(c) * spread) * base);
    // Tilts the arch from the radial direction toward side by lean.
    const SunVector up = normalize(std::sin(arch.lean) * side + std::cos(arch.lean) * radial);
    const double n1 = perlinNoise(2.2 * w + offset, 0.18 * time_, 0.37 * offset);
    const double n2 = perlinNoise(2.2 * w + offset + 19.3, 0.18 * time_, 0.61 * offset);
    const double n3 = perlinNoise(5 * w + offset, 0.3 * time_, 0.83 * offset);
    const double height = (1 + arch.asymmetry * (2 * w - 1)) * spread * arch.height *
                              std::pow(std::sin(c), 0.8) * (1 + 0.35 * n1) + rise;
    const double sideways = 0.45 * spread * std::sin(c) * n2;
    const SunVector point = radial + height * up + sideways * side;
    const double radius = (1 + 0.4 * n3) * 0.026 * (1 + 0.8 * rise);
    out.points[i] = {static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2]),
                     static_cast<float>(radius)};
    for (std::size_t a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], point[a]);
      high[a] = std::max(high[a], point[a]);
    }
    widest = std::max(widest, radius);
  }
  // The bounds are the box's centre and half its diagonal, plus ten times the widest radius as a
  // margin.
  const SunVector middle = 0.5 * (low + high);
  const SunVector span = high - low;
  out.bounds = {static_cast<float>(middle[0]), static_cast<float>(middle[1]), static_cast<float>(middle[2]),
                static_cast<float>(0.5 * std::sqrt(dot(span, span)) + 10 * widest)};
}

// Tries up to 24 random paths, each starting about 9 units out and simulated with the flight step.
// A path is accepted when it stays at least 1.5 from the star's centre and from the moving eye,
// avoids every planet's reach, and then either leaves the scene or lasts 30 s. When every attempt
// fails it returns false and nothing changes.
bool SunScene::launchVisitor() {
  const SunVector camera = cameraDirection(time_);
  const SunVector ahead = normalize(camera - dot(kOrbitNormal, camera) * kOrbitNormal);
  const SunVector across = cross(kOrbitNormal, ahead);
  for (int attempt = 0; attempt < 24; ++attempt) {
    const double side = uniform() < 0.5 ? 9 : -9;
    const double sign = uniform() < 0.5 ? -1 : 1;
    const double height = -0.35 * sign * (0.4 + 1.2 * uniform());
    const double depth = -0.3 * (5 * uniform() - 2);
    const double sense = uniform() < 0.5 ? -1 : 1;
    const double miss = 1.9 + 1.1 * uniform();
    const SunVector aim = normalize(side * across + height * kOrbitNormal + depth * ahead);
    // The start is offset sideways by 1.9 to 3 units, so the visitor is not aimed at the centre.
    const SunVector start = -9.0 * aim + (miss * sense) * normalize(cross(aim, kOrbitNormal));
    const SunVector launch = 1.1 * aim;

    SunVector position = start, velocity = launch;
    bool clear = false;
    for (double elapsed = 0;;) {
      fall(position, velocity, kVisitorStep);
      if (dot(position, position) < 2.25) break;
      const SunVector eye = kCameraDistance * cameraDirection(time_ + elapsed + kVisitorStep);
      const SunVector fromEye = position - eye;
      if (dot(fromEye, fromEye) < 2.25) break;
      elapsed += kVisitorStep;
      bool struck = false;
      for (std::size_t k = 0; k < planets_.size(); ++k) {
        const SunVector fromPlanet = position - planetAt(k, planets_[k] + kPlanetSpeed[k] * elapsed);
        struck = struck || dot(fromPlanet, fromPlanet) < kPlanetReachSquared[k];
      }
      if (struck) break;
      if (leaving(position, velocity) || elapsed >= 30) {
        clear = true;
        break;
      }
    }
    if (!clear) continue;
    // A uniform z in [-1, 1] with a uniform azimuth gives a spin axis spread evenly over the
    // sphere.
    const double z = 2 * uniform() - 1;
    const double azimuth = kTau * uniform();
    const double ring = std::sqrt(std::max(0.0, 1 - z * z));
    visitor_.spinAxis = {ring * std::cos(azimuth), ring * std::sin(azimuth), z};
    visitor_.spinRate = 0.9 + 0.9 * uniform();
    visitor_.inFlight = true;
    visitor_.position = start;
    visitor_.velocity = launch;
    visitor_.spinAngle = 0;
    return true;
  }
  return false;
}

// While away, the visitor counts down, and a failed search retries 20 s later. In flight, dt is
// split into 1/60 s steps with a shorter last step; for example, dt = 0.04 runs 1/60, 1/60, then
// about 0.0067. Once the visitor leaves, the next one waits 150 to 330 s.
void SunScene::stepVisitor(double dt) {
  if (!visitor_.inFlight) {
    visitor_.countdown -= dt;
    if (visitor_.countdown <= 0 && !launchVisitor()) visitor_.countdown = 20;
    return;
  }
  for (double remaining = dt; remaining > 0; remaining -= kVisitorStep) {
    const double h = std::min(kVisitorStep, remaining);
    fall(visitor_.position, visitor_.velocity, h);
    // The spin angle is kept within one turn.
    visitor_.spinAngle = std::fmod(visitor_.spinAngle + h * visitor_.spinRate, kTau);
  }
  if (leaving(visitor_.position, visitor_.velocity)) {
    visitor_.inFlight = false;
    visitor_.countdown = 150 + 180 * uniform();
  }
}

// Builds the rotation about spinAxis by spinAngle in Rodrigues' form. The teapot's indexed
// triangles are expanded into kVisitorVertices separate vertices, each scaled by 0.09, turned and
// moved to the visitor's position. Normals are turned and renormalised. Positions get w = 1 and
// normals w = 0. The function returns 0 when the visitor is away or the span is too small.
std::uint32_t SunScene::visitorMesh(std::span<SunVertex> vertices) const {
  if (!visitor_.inFlight || vertices.size() < kVisitorVertices) return 0;
  const SunVector& a = visitor_.spinAxis;
  const double c = std::cos(visitor_.spinAngle), s = std::sin(visitor_.spinAngle), m = 1 - c;
  const std::array<SunVector, 3> rows{
      SunVector{c + m * a[0] * a[0], m * a[0] * a[1] - s * a[2], m * a[0] * a[2] + s * a[1]},
      SunVector{m * a[0] * a[1] + s * a[2], c + m * a[1] * a[1], m * a[1] * a[2] - s * a[0]},
      SunVector{m * a[0] * a[2] - s * a[1], m * a[1] * a[2] + s * a[0], c + m * a[2] * a[2]}};
  const auto turn = [&rows](const std::array<float, 3>& v) {
    const SunVector w = widen(v);
    return SunVector{dot(rows[0], w), dot(rows[1], w), dot(rows[2], w)};
  };
  const auto teapot = teapotVertices();
  const auto indices = teapotIndices();
  for (std::size_t i = 0; i < kVisitorVertices; ++i) {
    const TeapotVertex& vertex = teapot[indices[i]];
    const SunVector place = kVisitorLength * turn(vertex.position) + visitor_.position;
    const SunVector normal = turn(vertex.normal);
    const double length = std::sqrt(dot(normal, normal));
    const SunVector unit = length > 1e-9 ? (1 / length) * normal : SunVector{};
    vertices[i] = {{static_cast<float>(place[0]), static_cast<float>(place[1]), static_cast<float>(place[2]), 1},
                   {static_cast<float>(unit[0]), static_cast<float>(unit[1]), static_cast<float>(unit[2]), 0}};
  }
  return kVisitorVertices;
}

}  // namespace lum
