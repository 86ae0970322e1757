#pragma once
// The frames the fire engines' parts are drawn in: the ladder engine's (it squashes), the pumper's (it also
// turns and moves, and is mirrored) and a bobbing toy's, each mapping a part's local points to the picture,
// with its size factor and its outline's width in local units; and the adders of local shapes as rounded boxes.
#include <algorithm>
#include <cmath>

#include "places/vol7/RoundedBox.h"

namespace lum {

inline constexpr double kFireStroke = 0.0105;

struct FirePoint {
  double x = 0;
  double y = 0;
};

inline FirePoint operator+(FirePoint a, FirePoint b) { return {a.x + b.x, a.y + b.y}; }
inline FirePoint operator-(FirePoint a, FirePoint b) { return {a.x - b.x, a.y - b.y}; }
inline FirePoint operator*(double k, FirePoint a) { return {k * a.x, k * a.y}; }

// A frame that maps a part's local points to the picture: the ladder engine, the pumper, or a bobbing toy.
struct FirePartFrame {
  enum Kind { kLadderEngine, kPumper, kToy } kind;
  double s = 0;   // squash
  double turn = 0;
  FirePoint origin;
  double size = 1;   // the size factor
  double stroke = 0; // the outline's width in local units

  static FirePartFrame ladderEngine(double squash) {
    const double s = squash / 1.15;
    return {kLadderEngine, s, 0, {}, 1.15 * std::max(std::abs(1 - 1.2 * s), std::abs(1 + 3.1 * s)), kFireStroke / 1.15};
  }
  static FirePartFrame pumper(double squash, double tilt, double x) {
    const double s = squash / 0.9;
    return {kPumper, s, tilt, {x, 0}, 0.9 * std::max(std::abs(1 - 1.2 * s), std::abs(1 + 3.1 * s)), kFireStroke / 0.9};
  }
  static FirePartFrame toy(FirePoint origin, double scale, double turn) {
    return {kToy, 0, turn, origin, scale, kFireStroke / std::max(0.5, scale)};
  }

  FirePoint map(FirePoint p) const {
    switch (kind) {
      case kLadderEngine: return {1.15 * (1 - 1.2 * s) * p.x - 0.62, 1.15 * ((1 + 3.1 * s) * (p.y - 0.1) + 0.1) - 0.74};
      case kPumper: {
        const double c = std::cos(turn), n = std::sin(turn);
        return {origin.x - 0.9 * (1 - 1.2 * s) * (p.x * c - (p.y - 0.1) * n),
                0.9 * ((1 + 3.1 * s) * (p.x * n + (p.y - 0.1) * c) + 0.1) - 0.4};
      }
      default: {
        const double c = std::cos(turn), n = std::sin(turn);
        return origin + size * FirePoint{p.x * c - p.y * n, p.x * n + p.y * c};
      }
    }
  }

  // The picture direction of a local direction `d` at `at`, of unit length.
  FirePoint axis(FirePoint at, FirePoint d) const {
    const FirePoint mapped = map(at + d) - map(at);
    const double l = std::hypot(mapped.x, mapped.y);
    return l <= 1e-12 ? FirePoint{1, 0} : (1 / l) * mapped;
  }

  void segment(RoundedBoxSet& set, FirePoint p, FirePoint q, double r) const {
    const double l = std::hypot(q.x - p.x, q.y - p.y);
    const FirePoint d = l <= 1e-12 ? FirePoint{1, 0} : (1 / l) * (q - p);
    const FirePoint mid = 0.5 * (p + q);
    const FirePoint c = map(mid), a = axis(mid, d);
    set.add({c.x, c.y, a.x, a.y, std::max(0.0, size * l / 2), 0, std::max(0.0, size * std::max(0.0, r))});
  }
  void disc(RoundedBoxSet& set, FirePoint p, double r) const {
    const FirePoint c = map(p), a = axis(p, {1, 0});
    set.add({c.x, c.y, a.x, a.y, 0, 0, size * std::max(0.0, r)});
  }
  void box(RoundedBoxSet& set, FirePoint at, FirePoint d, double h1, double h2, double r) const {
    const FirePoint c = map(at), a = axis(at, d);
    set.add({c.x, c.y, a.x, a.y, std::max(0.0, size * h1), std::max(0.0, size * h2), std::max(0.0, size * r)});
  }
  // A box whose corners are cut to `corner`: the rounding comes out of the half extents.
  void trimmedBox(RoundedBoxSet& set, FirePoint at, FirePoint d, double h1, double h2, double corner) const {
    const double rho = std::min({corner, h1, h2});
    box(set, at, d, std::max(0.0, h1 - 0.7071 * rho), std::max(0.0, h2 - 0.7071 * rho), std::max(0.0, rho));
  }
};

}  // namespace lum
