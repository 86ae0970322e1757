/*
 * Builds the marble wall's three paths as dense polylines whose points each carry their distance
 * from the path's start, then answers "where is the marble at distance d" by binary search and a
 * linear blend. build() runs the upper rail down across the wall, turns it onto a second rail
 * heading back, and records each door's distance; the lower path carries on along that second rail
 * from the junction, spirals through two corkscrew turns, runs a short rail and curves into a
 * vertical drop to the floor. The trap path starts at the same junction and falls straight down.
 * The hop into a cup is a separate quadratic curve, rebuilt on each call from its launch point and
 * side.
 */
#include "places/vol7/MarbleRun.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr float kFloor = -0.86f;
constexpr double kCupY = -0.715;
constexpr double kCupDrop = 0.127;

// A straight rail at height 0.278 at x = -0.59, rising about 0.029 per unit of x; at x = 1.34 it
// gives 0.3345 and at x = 0.5 about 0.3099, the points that build() joins to it, so no step
// appears at those joints.
float secondRail(float x) { return 0.19f + 0.029268295f * (x + 0.59f) + 0.08803768f; }

struct HopCurve {
  double p0x, p0y, cx, cy, ex, ey, length;
};

// The control point sits 0.13 outward and 0.015 above the launch point, and the end is the chosen
// cup's rim (x 1.04 for side 0 or above, -0.56 otherwise). The length is the mean of the chord and
// the two control legs, which bounds a quadratic curve's length from both sides.
HopCurve hopCurve(double fromX, double fromY, std::int32_t side) {
  const double s = side >= 0 ? 1.0 : -1.0;
  HopCurve c{fromX, fromY, fromX + 0.13 * s, fromY + 0.015, side >= 0 ? 1.04 : -0.56, kCupY, 0};
  c.length = (std::hypot(c.cx - c.p0x, c.cy - c.p0y) + std::hypot(c.ex - c.cx, c.ey - c.cy) +
              std::hypot(c.ex - c.p0x, c.ey - c.p0y)) / 2;
  return c;
}

}  // namespace

// Distance grows by the x-y step only; z is left out, which is why the corkscrew pushes its points
// directly with its own step lengths. The first point of a path has distance 0.
void MarbleRun::add(int path, float x, float y, float z, std::uint8_t kind) {
  std::vector<RunPoint>& points = paths[path];
  float along = 0;
  if (!points.empty()) {
    const RunPoint& last = points.back();
    along = last.along + std::max(0.0f, std::sqrt((x - last.x) * (x - last.x) + (y - last.y) * (y - last.y)));
  }
  points.push_back({x, y, z, along, kind});
}

// Starts from the path's last point (the origin if the path is empty) and adds n points after it,
// so that point is not repeated. n follows the chord plus the first leg at one point per 0.006,
// with at least 4; for example a span of 0.06 gives 10 points. All added points have z 0.
void MarbleRun::addCurve(int path, float cx, float cy, float ex, float ey, std::uint8_t kind) {
  const RunPoint p0 = paths[path].empty() ? RunPoint{} : paths[path].back();
  const float span = std::hypot(ex - p0.x, ey - p0.y) + std::hypot(cx - p0.x, cy - p0.y);
  const int n = std::max(4, int(std::ceil(span / 0.006f)));
  for (int i = 1; i <= n; ++i) {
    const float r = float(i) / float(n);
    const float t = 1 - r;
    add(path, t * t * p0.x + 2 * r * t * cx + r * r * ex, t * t * p0.y + 2 * r * t * cy + r * r * ey, 0, kind);
  }
}

// Needs a non-empty path. Adds m equal vertical steps of at most 0.006 down to the floor; m is at
// least 1, so a point already on the floor gains one zero-length step, which sample() tolerates.
void MarbleRun::addDrop(int path, std::uint8_t kind) {
  const RunPoint start = paths[path].back();
  const int m = std::max(1, int(std::ceil(std::abs(start.y - kFloor) / 0.006f)));
  for (int w = 1; w <= m; ++w) add(path, start.x, start.y + (kFloor - start.y) * float(w) / float(m), 0, kind);
}

MarbleRun MarbleRun::build() {
  MarbleRun run;
  // 418 points from x -1.3 to 1.2 on a rail falling about 0.022 per unit of x.
  for (int i = 0; i <= 417; ++i) {
    const float x = -1.3f + 2.5f * float(i) / 417.0f;
    run.add(kUpper, x, std::fma(x + 1.52f, -0.022058824f, 0.565f) + 0.0880214f, 0, kRail);
  }
  // The turn at the right end lands at (1.34, secondRail(1.34)) and is marked as a drop, so
  // rolling marbles speed up through it.
  run.addCurve(kUpper, 1.31f, run.paths[kUpper].back().y - 0.015f, 1.34f, 0.3345255f, kDrop);
  for (int i = 1; i <= 140; ++i) {
    const float x = 1.34f - 0.84f * float(i) / 140.0f;
    run.add(kUpper, x, secondRail(x), 0, kRail);
  }
  // Each door's distance is taken at the first upper point at or past its x, falling back to the
  // path's end; the first door, at x -1.3, lands on the path's first point at distance 0.
  constexpr float kDoors[3] = {-1.3f, -0.99999994f, -0.6999999f};
  for (int k = 0; k < 3; ++k) {
    const std::vector<RunPoint>& upper = run.paths[kUpper];
    const auto at = std::find_if(upper.begin(), upper.end(), [&](const RunPoint& p) { return p.x >= kDoors[k]; });
    run.doorAt[k] = at != upper.end() ? at->along : upper.back().along;
  }
  // The lower path begins again at x 0.5, the upper path's end, with its own distance restarting
  // at 0.
  for (int j = 0; j <= 182; ++j) {
    const float x = 0.5f - 1.09f * float(j) / 182.0f;
    run.add(kLower, x, secondRail(x), 0, kRail);
  }
  // Two turns of the corkscrew, each step as long as the helix is.
  const float turn = 2 * std::numbers::pi_v<float>;
  // θ runs over 4π in 566 steps; x circles about -0.86 with radius 0.27, y falls 0.23 a turn with
  // a 0.081 wobble, and z = sin θ is negative on the far half of each turn. The last point is
  // (-0.59, -0.182), where the next rail begins.
  for (int k = 1; k <= 566; ++k) {
    const float theta = 2 * turn * float(k) / 566.0f;
    const float before = 2 * turn * float(k - 1) / 566.0f;
    const float rise = 0.23f * (theta - before) / turn;
    const float across = 0.27f * (std::sin(theta) - std::sin(before));
    const float deep = 0.27f * (std::cos(theta) - std::cos(before));
    const float along = run.paths[kLower].back().along + std::sqrt(rise * rise + across * across + deep * deep);
    run.paths[kLower].push_back({-0.86f + 0.27f * std::cos(theta), 0.278f - 0.23f * theta / turn -
                                 0.081f * std::sin(theta), std::sin(theta), along, kCorkscrew});
  }
  // At x = -0.59 this rail's height equals the corkscrew's end, about -0.182.
  for (int k = 1; k <= 99; ++k) {
    const float x = -0.59f + 0.59f * float(k) / 99.0f;
    run.add(kLower, x, -0.27f - 0.03389827f * (x + 0.59f) + 0.08805054f, 0, kRail);
  }
  const float bottom = run.paths[kLower].back().y;
  run.addCurve(kLower, 0.1f, bottom - 0.01f, 0.13f, bottom - 0.2f, kDrop);
  run.addDrop(kLower, kDrop);
  // The trap path is a single point at the upper path's end and its vertical drop.
  run.add(kTrap, 0.5f, 0.3099401f, 0, kTrapChute);
  run.addDrop(kTrap, kTrapChute);
  return run;
}

double MarbleRun::length(int path) const { return paths[path].empty() ? 0.0 : paths[path].back().along; }

// Relies on distances never decreasing along a path. Because d lies strictly between the first and
// last distances here, upper_bound returns a point after the first and before the end, so both
// neighbours exist. The 1e-6 floor keeps zero-length steps from dividing by zero, and the kind
// comes from the nearer neighbour.
RunPoint MarbleRun::sample(int path, double d) const {
  const std::vector<RunPoint>& points = paths[path];
  if (points.empty()) return {};
  if (d <= points.front().along) return points.front();
  if (d >= points.back().along) return points.back();
  const auto after = std::upper_bound(points.begin(), points.end(), d,
                                      [](double at, const RunPoint& p) { return at < double(p.along); });
  const RunPoint& b = *after;
  const RunPoint& a = *(after - 1);
  const double t = std::clamp((d - a.along) / std::max(1e-6, double(b.along) - a.along), 0.0, 1.0);
  RunPoint point;
  point.x = float(a.x + (b.x - a.x) * t);
  point.y = float(a.y + (b.y - a.y) * t);
  point.z = float(a.z + (b.z - a.z) * t);
  point.along = float(d);
  point.kind = t < 0.5 ? a.kind : b.kind;
  return point;
}

double marbleHopLength(double fromX, double fromY, std::int32_t side) { return hopCurve(fromX, fromY, side).length; }

HopPoint marbleHopPoint(double fromX, double fromY, std::int32_t side, double d) {
  const HopCurve c = hopCurve(fromX, fromY, side);
  // Past the curve the marble sits at the cup's x and sinks straight down, at most kCupDrop below
  // the rim.
  if (d >= c.length) return {c.ex, kCupY - std::min(kCupDrop, d - c.length)};
  // v is linear in d along the curve's parameter, so speed along the drawn curve is only roughly
  // constant.
  const double v = std::clamp(d / std::max(1e-6, c.length), 0.0, 1.0);
  const double w = 1 - v;
  return {w * w * c.p0x + 2 * v * w * c.cx + v * v * c.ex, w * w * c.p0y + 2 * v * w * c.cy + v * v * c.ey};
}

}  // namespace lum
