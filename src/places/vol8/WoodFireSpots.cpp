/*
 * Works out where the hearth's sounds sit around the fire and which spot a new one takes. Six
 * spots come from the two ends of three fixed logs: each log's axis and cut-face normal are built,
 * and each end is offset onto its cut face. Four more spots are fixed. It also gives thirty pan
 * places, nearest the centre first, and a hashed draw in [0, 1). Every call works from constants,
 * so no state is kept between calls.
 */
#include "places/vol8/WoodFireSpots.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "os/Random.h"

namespace lum {
namespace {

using V = std::array<double, 3>;

V operator+(V a, V b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V operator-(V a, V b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V operator*(double s, V a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(V a, V b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

V normalized(V a) {
  const double length = std::sqrt(dot(a, a));
  // A vector of zero length, such as an up hint lying along the axis, falls back to straight up
  // instead of being divided by zero.
  return length < 1e-9 ? V{0, 1, 0} : (1 / length) * a;
}

std::array<float, 3> toFloats(V a) {
  return {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
}

enum class Cut { whole, half, quarter };

// The three logs the shaders draw too: their ends, radius, how they are cut and which way their cut faces.
struct Log {
  V a, b;
  double radius;
  Cut cut;
  V upHint;
};

// The a and b ends of row i become spots 2i and 2i+1 in woodFireSpots, so reordering these rows
// renumbers the spots.
constexpr Log kLogs[] = {{{-0.22, 0.127, -0.135}, {0.23, 0.131, -0.175}, 0.065, Cut::whole, {0, 1.0, 0.0}},
                         {{-0.215, 0.128, 0.045}, {0.225, 0.125, 0.005}, 0.062, Cut::half, {0, 0.75, 0.66}},
                         {{0.195, 0.2, -0.095}, {-0.175, 0.195, -0.03}, 0.078, Cut::quarter, {0, -1.0, 0.0}}};

// Where on a log's end the breath sits: off the axis of a whole log, at the centroid of a half or quarter disc.
V endOffset(const Log& log, V u, V n) {
  constexpr double pi = std::numbers::pi;
  switch (log.cut) {
    case Cut::whole: {
      const V c{0, 0.8, 0.6};
      // The fixed direction (0, 0.8, 0.6) with its part along the axis removed, so the offset lies
      // across the end face: for log 0, 0.35 × 0.065 puts it 0.02275 from the axis.
      return (0.35 * log.radius) * normalized(c - dot(c, u) * u);
    }
    case Cut::half:
      // A half disc's centroid lies 4r/3π from its straight edge, here on the side away from n:
      // for radius 0.062 that is about 0.0263.
      return (-4 * log.radius / (3 * pi)) * n;
    case Cut::quarter:
      // -n and the unit u × n are perpendicular, so their normalized sum bisects the quarter; its
      // centroid lies 4√2r/3π along that line, about 0.0468 for radius 0.078.
      return (4 * std::sqrt(2.0) * log.radius / (3 * pi)) * normalized((-1.0 * n) - normalized(cross(u, n)));
  }
  return {};
}

}  // namespace

double woodFireDraw(std::uint32_t counter, std::uint32_t salt) {
  // The product wraps modulo 2^32; the shift keeps the hash's top 24 bits for unit24.
  return unit24(lowbias32(counter * 747796405u + salt) >> 8);
}

std::array<WoodFireSpot, 10> woodFireSpots() {
  std::array<WoodFireSpot, 10> spots{};
  for (int i = 0; i < 3; ++i) {
    const Log& log = kLogs[i];
    const V u = normalized(log.b - log.a);
    // n is the up hint with its part along the axis removed: log 0's axis is nearly level, so its
    // n is nearly straight up.
    const V n = normalized(log.upHint - dot(log.upHint, u) * u);
    const V offset = endOffset(log, u, n);
    // Each end faces outward along its own axis direction, with 0.4 added upward: at log 0's b end
    // u ≈ (0.996, 0.009, -0.089) gives about (0.92, 0.38, -0.08). Both ends share one offset.
    spots[2 * i] = {toFloats(log.a + offset), toFloats(normalized({-u[0], 0.4 - u[1], -u[2]}))};
    spots[2 * i + 1] = {toFloats(log.b + offset), toFloats(normalized({u[0], 0.4 + u[1], u[2]}))};
  }
  // Spots 6 to 9 are fixed, in pairs that share a facing.
  spots[6] = {{-0.0829f, 0.1286f, 0.0343f}, {0.0522f, 0.8473f, 0.5285f}};
  spots[7] = {{0.0711f, 0.1276f, 0.0203f}, {0.0522f, 0.8473f, 0.5285f}};
  spots[8] = {{0.0839f, 0.2336f, -0.0734f}, {0.1657f, 0.2873f, 0.9434f}};
  spots[9] = {{-0.0456f, 0.2318f, -0.0507f}, {0.1657f, 0.2873f, 0.9434f}};
  return spots;
}

std::array<std::array<float, 2>, 30> hexPanPlaces() {
  constexpr double pitch = 0.0265;
  std::vector<std::tuple<double, double, double>> points;
  for (int i = -4; i <= 4; ++i) {
    for (int k = -4; k <= 4; ++k) {
      // Each row sits 0.8660254 pitch from the next and shifts half a pitch, so the 81 points form
      // a hexagonal lattice.
      const double x = (0.5 * i + k) * pitch, y = i * 0.8660254 * pitch;
      points.emplace_back(std::sqrt(x * x + y * y), x, y);
    }
  }
  // Tuples sort by distance first, then by x and y, so the centre comes first and ties settle the
  // same way on every call.
  std::sort(points.begin(), points.end());
  std::array<std::array<float, 2>, 30> places{};
  // The centre and the rings of six at 1, √3 and 2 pitches make 19 places. The last 11 come from
  // the ring of twelve at √7 pitches, and the sort decides which one of them is left out.
  for (std::size_t i = 0; i < places.size(); ++i) {
    places[i] = {static_cast<float>(std::get<1>(points[i])), static_cast<float>(std::get<2>(points[i]))};
  }
  return places;
}

int pickWoodFireSpot(int avoidA, int avoidB, std::uint32_t seed) {
  std::uint32_t x = seed * 0x9e3779b1u;
  x ^= x >> 15;
  x *= 0x85ebca77u;
  x ^= x >> 13;
  // The scan walks forward from first and wraps at ten, so with two spots avoided it stops within
  // three steps: first 7, avoiding 7 and 8, gives 9. An avoid of -1 matches no spot.
  const int first = static_cast<int>(x % 10u);
  for (int step = 0; step < 10; ++step) {
    const int spot = (first + step) % 10;
    if (spot != avoidA && spot != avoidB) return spot;
  }
  return first;
}

}  // namespace lum
