/*
 * Forecast helpers for the stream obstacles. A closed-form critically damped approach gives the
 * pumper's position and speed at a future time. Bounds grow to cover capsules or other bounds, and
 * segmentDistance measures how near two segments come. pumperShift chains two approaches: toward
 * `stop` until `untilMove`, then from there toward `otherStop`.
 */
#include "places/vol7/FireStreamObstacles.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// The rate k shared by every approach, so the offset settles with time constant 1/k, about 0.67 s.
constexpr double kApproach = 1.5;

// Projects P onto line AB and clamps the parameter to [0, 1] so the nearest point stays on the
// segment. A zero-length segment takes t = 0, the distance to A; for example P (1, 1) to A (0, 0),
// B (2, 0) gives t 0.5 and distance 1.
double pointToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double ex = bx - ax, ey = by - ay;
  const double l = ex * ex + ey * ey;
  const double t = l > 0 ? std::clamp(((px - ax) * ex + (py - ay) * ey) / l, 0.0, 1.0) : 0.0;
  return std::hypot(px - ax - t * ex, py - ay - t * ey);
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

std::pair<double, double> pumperApproach(double x, double u, double stop, double t) {
  const double b = x - stop;
  // Solves x'' = -2k x' - k²(x - stop): the offset b follows (b + c t)e^{-kt}, with c set by the
  // starting speed. For x 1, u 0, stop 0 at t 0 this returns (1, 0).
  const double c = kApproach * b + u;
  const double e = std::exp(-kApproach * t);
  return {stop + (b + t * c) * e, (c - kApproach * (b + t * c)) * e};
}

void StreamBounds::cover(const StreamCapsule& c) {
  // A capsule's box is both end points widened by r; from the 1e9 / -1e9 defaults the first cover
  // sets the bounds outright.
  left = std::min({left, c.ax - c.r, c.bx - c.r});
  right = std::max({right, c.ax + c.r, c.bx + c.r});
  bottom = std::min({bottom, c.ay - c.r, c.by - c.r});
  top = std::max({top, c.ay + c.r, c.by + c.r});
}

void StreamBounds::cover(const StreamBounds& b) {
  left = std::min(left, b.left);
  right = std::max(right, b.right);
  bottom = std::min(bottom, b.bottom);
  top = std::max(top, b.top);
}

bool StreamBounds::holds(double x, double y, double margin) const {
  return x >= left - margin && x <= right + margin && y >= bottom - margin && y <= top + margin;
}

double segmentDistance(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double d1 = cross(bx - ax, by - ay, cx - ax, cy - ay), d2 = cross(bx - ax, by - ay, dx - ax, dy - ay);
  const double d3 = cross(dx - cx, dy - cy, ax - cx, ay - cy), d4 = cross(dx - cx, dy - cy, bx - cx, by - cy);
  // A proper crossing puts each segment's ends strictly on opposite sides of the other's line. Any
  // other pair is nearest at an end point of one of them, which the four point distances cover.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  return std::min({pointToSegment(ax, ay, cx, cy, dx, dy), pointToSegment(bx, by, cx, cy, dx, dy),
                   pointToSegment(cx, cy, ax, ay, bx, by), pointToSegment(dx, dy, ax, ay, bx, by)});
}

std::pair<double, double> StreamObstacles::pumperShift(double t) const {
  // Starting both at 0 keeps standing still inside the range.
  double least = 0, most = 0;
  const auto widen = [&](double x) {
    least = std::min(least, x - x0);
    most = std::max(most, x - x0);
  };
  if (t <= untilMove) {
    widen(pumperApproach(x0, u0, stop, t).first);
  } else {
    const auto [x, u] = pumperApproach(x0, u0, stop, untilMove);
    widen(x);
    widen(pumperApproach(x, u, otherStop, t - untilMove).first);
  }
  return {least, most};
}

}  // namespace lum
