#pragma once
// The orchard's small single-precision vector arithmetic: points of the tree grower and of the planted trees'
// sway. A point carries a fourth value that some lists use (a branch index) and the arithmetic leaves alone.
#include <cmath>

namespace lum::orchard {

struct Point {
  float x = 0, y = 0, z = 0, w = 0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
inline Point operator*(Point a, float k) { return {a.x * k, a.y * k, a.z * k, 0}; }
inline Point operator*(float k, Point a) { return a * k; }
inline float dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(Point a) { return std::sqrt(dot(a, a)); }
inline Point cross(Point a, Point b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// The unit vector along `a`; a vector too short to have a direction becomes straight up.
inline Point normalised(Point a) {
  const float l = length(a);
  if (l > 1e-8f) return {a.x / l, a.y / l, a.z / l, 0};
  return {0, 1, 0, 0};
}

constexpr float kTwoPi = 6.2831855f;

}  // namespace lum::orchard
