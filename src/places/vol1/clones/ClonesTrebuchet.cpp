/*
 * Builds the trebuchet as boxes, each a centre, three half-axis vectors and a colour, in a local
 * frame that Placing moves to x, z and turns round when side is -1. A fixed frame of wheels,
 * chassis and A-frame comes first, then the arm at the given angle with its hanging counterweight
 * and, only when cocked, the sling. The arm angle and the release time both come from swingAt, so
 * the release time is the moment swingAt first reaches zero, which clonesArmAngle turns into the
 * arm standing upright; clonesReleasePoint gives the tip's world position for an angle.
 */
#include "places/vol1/clones/ClonesTrebuchet.h"

#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr double kHalfPi = std::numbers::pi / 2;
constexpr float kPivot = 7;
constexpr float kLongArm = 5;
constexpr float kShortArm = 1.5f;
constexpr float kWheel = 0.78f;
constexpr ClonesColour kIron{0.18f, 0.18f, 0.2f};
constexpr ClonesColour kDarkWood{0.32f, 0.2f, 0.11f};
constexpr ClonesColour kLightWood{0.4f, 0.26f, 0.14f};
constexpr ClonesColour kStone{0.24f, 0.22f, 0.2f};

// The arm's damped swing about upright, from +1 when cocked.
double swingAt(double t) {
  // At t 0 this is 1, and since 0.36287326 × π ≈ 1.14 the slope there is zero, so the arm starts
  // from rest; it then swings with period 2 in t while dying away.
  return std::exp(-1.14 * t) * (std::cos(std::numbers::pi * t) + 0.36287326 * std::sin(std::numbers::pi * t));
}

ClonesPoint cross(ClonesPoint a, ClonesPoint b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

ClonesPoint unit(ClonesPoint a) {
  const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  // A zero vector gives zero rather than dividing by zero.
  if (length <= 0) return {};
  return {a.x / length, a.y / length, a.z / length};
}

// The machine's local frame onto the ground: x and z turned over with the side it throws towards.
struct Placing {
  float x;
  float z;
  float side;

  // With side -1 both x and z flip about the machine's origin, a half turn about the vertical that
  // keeps shapes' handedness; y is never changed.
  std::array<float, 4> point(ClonesPoint p) const { return {x + side * p.x, p.y, z + side * p.z, 0}; }
  std::array<float, 4> axis(ClonesPoint a, float scale) const {
    return {side * a.x * scale, a.y * scale, side * a.z * scale, 0};
  }
};

void addBox(std::vector<ClonesPart>& parts, const Placing& at, ClonesPoint centre, ClonesPoint half,
            ClonesColour colour) {
  parts.push_back({at.point(centre), at.axis({1, 0, 0}, half.x), at.axis({0, 1, 0}, half.y),
                   at.axis({0, 0, 1}, half.z), {colour.red, colour.green, colour.blue, 1}});
}

void beam(std::vector<ClonesPart>& parts, const Placing& at, ClonesPoint a, ClonesPoint b, float half,
          ClonesColour colour) {
  addBeam(parts, at.x, at.z, at.side, a, b, half, colour);
}

void addWheel(std::vector<ClonesPart>& parts, const Placing& at, float x, float z) {
  // Rim points 45° apart on a circle of radius kWheel in the y-z plane, centred kWheel up so the
  // wheel touches y 0; rim(8) equals rim(0), closing the rim.
  const auto rim = [&](int step) {
    const double angle = step * std::numbers::pi / 4;
    return ClonesPoint{x, kWheel + kWheel * static_cast<float>(std::sin(angle)),
                       z + kWheel * static_cast<float>(std::cos(angle))};
  };
  for (int step = 0; step < 8; ++step) beam(parts, at, rim(step), rim(step + 1), 0.136f, kDarkWood);
  // Across the horizontal, the two diagonals and the vertical.
  for (const int step : {0, 1, 3, 2}) beam(parts, at, rim(step), rim(step + 4), 0.088f, kDarkWood);
  addBox(parts, at, {x, kWheel, z}, {0.24f, 0.1716f, 0.1716f}, kIron);
}

void addFrame(std::vector<ClonesPart>& parts, const Placing& at) {
  for (const float x : {-1.47f, 1.47f}) {
    for (const float z : {-2.0f, 2.0f}) addWheel(parts, at, x, z);
  }
  for (const float z : {-2.0f, 2.0f}) beam(parts, at, {-1.59f, kWheel, z}, {1.59f, kWheel, z}, 0.11f, kIron);
  for (const float x : {-1.25f, 1.25f}) beam(parts, at, {x, 0.94f, -3}, {x, 0.94f, 3}, 0.2f, kDarkWood);
  for (const float z : {-2.75f, 2.75f}) beam(parts, at, {-1.25f, 0.94f, z}, {1.25f, 0.94f, z}, 0.17f, kDarkWood);
  for (const float x : {-1.25f, 1.25f}) {
    beam(parts, at, {x, 1.08f, -2.3f}, {x, kPivot, 0}, 0.19f, kDarkWood);
    beam(parts, at, {x, 1.08f, 2.3f}, {x, kPivot, 0}, 0.19f, kDarkWood);
    beam(parts, at, {x, 0.94f, -2.92f}, {x, 3.5664f, -1.334f}, 0.12f, kDarkWood);
    beam(parts, at, {x, 0.94f, 2.92f}, {x, 3.5664f, 1.334f}, 0.12f, kDarkWood);
    beam(parts, at, {x, 3.4f, -1.3986f}, {x, 3.4f, 1.3986f}, 0.13f, kLightWood);
  }
  for (const float z : {-1.3986f, 1.3986f}) beam(parts, at, {-1.25f, 3.4f, z}, {1.25f, 3.4f, z}, 0.12f, kLightWood);
  beam(parts, at, {-1.51f, kPivot, 0}, {1.51f, kPivot, 0}, 0.14f, kIron);
  for (const float x : {-1.25f, 1.25f}) addBox(parts, at, {x, kPivot, 0}, {0.12f, 0.3f, 0.3f}, kIron);
}

void addArm(std::vector<ClonesPart>& parts, const Placing& at, float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  // Tip and end lie on opposite sides of the pivot; at angle π/2 the tip is at (0, 12, 0),
  // straight above it; middle splits a thick inner part from a thin outer one.
  const ClonesPoint tip{0, kPivot + kLongArm * s, kLongArm * c};
  const ClonesPoint end{0, kPivot - kShortArm * s, -kShortArm * c};
  const ClonesPoint middle{0, kPivot + 2.25f * s, 2.25f * c};
  beam(parts, at, end, middle, 0.2f, kLightWood);
  beam(parts, at, middle, tip, 0.12f, kLightWood);
  beam(parts, at, {-0.24f, end.y, end.z}, {-0.62f, end.y - 0.8f, end.z}, 0.06f, kIron);
  beam(parts, at, {0.24f, end.y, end.z}, {0.62f, end.y - 0.8f, end.z}, 0.06f, kIron);
  // The counterweight hangs 1.35 below the short arm's end whatever the angle, so it stays level
  // as the arm turns.
  const float weight = end.y - 1.35f;
  addBox(parts, at, {0, weight, end.z}, {0.75f, 0.58f, 0.75f}, kStone);
  addBox(parts, at, {0, weight - 0.32f, end.z}, {0.78f, 0.07f, 0.78f}, kIron);
  addBox(parts, at, {0, weight + 0.32f, end.z}, {0.78f, 0.07f, 0.78f}, kIron);
  for (const float x : {-0.6f, 0.6f}) beam(parts, at, {x, 0.94f, -2.75f}, {x, 1.94f, -2.75f}, 0.1f, kDarkWood);
  addBox(parts, at, {0, 1.94f, -2.75f}, {0.7f, 0.21f, 0.21f}, kLightWood);
  // The sling hangs from the tip only while the arm is cocked; from the first moment of the swing it is gone.
  if (angle == kTrebuchetCocked) {
    const ClonesPoint ground{0, 0.06f, tip.z};
    beam(parts, at, tip, ground, 0.035f, kIron);
    beam(parts, at, ground, {0, 0.06f, -0.6f}, 0.035f, kIron);
  }
}

}  // namespace

float clonesArmAngle(double t) {
  if (t <= 0) return kTrebuchetCocked;
  // π/2 is upright; the scaled swing tilts the arm either side of it.
  return static_cast<float>(kHalfPi + 2.1816616 * swingAt(t));
}

double clonesReleaseTime() {
  // swingAt(0) is 1 and swingAt(1) is -e^-1.14, with one zero between; 40 halvings narrow it to
  // 2^-40.
  double low = 0;
  double high = 1;
  for (int halving = 0; halving < 40; ++halving) {
    const double middle = (low + high) / 2;
    if (swingAt(middle) > 0) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return (low + high) / 2;
}

ClonesPoint clonesReleasePoint(float x, float z, float side, float angle) {
  // x stays the machine's x because the arm lies on local x 0; z uses only the sign of side.
  return {x, kPivot + kLongArm * std::sin(angle), z + kLongArm * std::cos(angle) * (side >= 0 ? 1.0f : -1.0f)};
}

void addBeam(std::vector<ClonesPart>& parts, float x, float z, float side, ClonesPoint a, ClonesPoint b,
             float half, ClonesColour colour) {
  // The beam as a box: u along a to b, v and w across it from cross products with a reference
  // axis, switched to x when u is nearly vertical (|u.y| > 0.99) so the cross product is not tiny.
  const ClonesPoint d{b.x - a.x, b.y - a.y, b.z - a.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A beam shorter than 1e-4 becomes a flat square at the midpoint: u vertical and zero extent
  // along it.
  const bool degenerate = length <= 1e-4f;
  const ClonesPoint u = degenerate ? ClonesPoint{0, 1, 0} : ClonesPoint{d.x / length, d.y / length, d.z / length};
  const ClonesPoint reference = degenerate || std::fabs(u.y) > 0.99f ? ClonesPoint{1, 0, 0} : ClonesPoint{0, 1, 0};
  const ClonesPoint v = unit(cross(u, reference));
  const ClonesPoint w = unit(cross(u, v));
  const Placing at{x, z, side};
  const ClonesPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  // Half-extents are half across and length / 2 along.
  parts.push_back({at.point(middle), at.axis(v, half), at.axis(w, half), at.axis(u, degenerate ? 0 : length / 2),
                   {colour.red, colour.green, colour.blue, 1}});
}

void addTrebuchet(std::vector<ClonesPart>& parts, float x, float z, float side, float angle) {
  const Placing at{x, z, side};
  addFrame(parts, at);
  addArm(parts, at, angle);
}

}  // namespace lum
