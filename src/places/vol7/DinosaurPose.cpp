/*
 * Turns the dinosaur's state into the flat `drawing` array, four floats per group, once per pose.
 * Poser holds the state by reference and first caches the body's centre, half sizes and tilt and
 * the head's position, which every later step builds on, so run's order matters: the neck and tail
 * curves need the head, the plates read back neck and tail samples already written, and the
 * visitor on the back reads a plate's group. The legs also write back into the state: foot lifts,
 * landing splashes, the footfall count and the front foot that react uses for its own splash.
 */
#include <algorithm>
#include <cmath>

#include "places/vol7/DinosaurState.h"

namespace lum {
namespace {

struct Point {
  float x = 0;
  float y = 0;
};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(float k, Point a) { return {k * a.x, k * a.y}; }

Point turned(Point p, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// A quadratic curve's point at t, weighing start, control and end by (1 - t)^2, 2t(1 - t) and t^2.
Point along(Point start, Point control, Point end, float t) {
  return (1 - t) * (1 - t) * start + 2 * t * (1 - t) * control + t * t * end;
}

// Smoothstep on 0..1: 0 and 1 at the ends with zero slope there; smooth(0.5) = 0.5.
float smooth(float u) { return u * u * (3 - 2 * u); }

// How far into the lake a foot stands: 0 on the shore, 1 well inside the ellipse about (1.3, -0.8).
float wetness(float x, float y) {
  // The ellipse has half-axes 1.3 and 0.3; 1 minus the scaled distance is 0 on its rim and
  // negative outside, and dividing by 0.12 saturates it just inside. A foot at (1.3, -0.8) gives 1
  // / 0.12 ≈ 8.3, clamped to 1; one at (0, -0.8) has dx = -1 and reads 0.
  const float dx = (x - 1.3f) / 1.3f, dy = (y + 0.8f) / 0.3f;
  return std::clamp((1 - std::sqrt(dx * dx + dy * dy)) / 0.12f, 0.0f, 1.0f);
}

// How much a back plate swells `since` seconds after a crisp sound: a wave from the tail's tip to the top of
// the neck in 0.45 s, fading as it goes.
float plateSwell(std::size_t plate, float since) {
  // The first 0.2 s ramp from 0 to 1; after that the divisor of 1e6 keeps the rise within a hair
  // of 1 for the 10 s that sinceHighOnset can reach, so the fading comes from the other two
  // factors.
  const float rise = since <= 0 ? 0.0f : since < 0.2f ? smooth(since / 0.2f) : 1 - smooth(std::clamp((since - 0.2f) / 1e6f, 0.0f, 1.0f));
  // plate / 9 spreads plates 0..9 over 0..1 and the wave's centre moves 1 / 0.45 per second, so
  // plate 9 is reached at 0.45 s; the Gaussian halves about 0.14 away, and exp(-1.5 since) is down
  // to about 0.51 by then.
  const float front = float(plate) / 9 - since / 0.45f;
  return std::exp(-front * front / 0.03f) * std::exp(-1.5f * since) * rise;
}

// Indexed like the plates: 0..3 ride the tail from its tip inward, 4..6 the back, 7..9 the neck.
constexpr std::array<float, 10> kPlateSizes = {0.024f, 0.032f, 0.040f, 0.046f, 0.050f, 0.050f, 0.050f, 0.044f, 0.038f, 0.032f};
constexpr std::array<float, 3> kFloaterSizes = {0.1f, 0.075f, 0.09f};
// First group of each block: nine neck and nine tail samples, four hips, four feet, ten plates,
// six ripples and three floaters; groups 54..60 after them are written singly.
constexpr std::size_t kNeck = 9, kTail = 18, kHips = 27, kFeet = 31, kPlates = 35, kRipples = 45, kFloaters = 51;

class Poser {
 public:
  explicit Poser(DinosaurState& s) : s_(s) {}

  void run() {
    body();
    head();
    // The neck ends a little left of and below the head's centre and thins from 0.155 at the body
    // to 0.088 at the head.
    curve(kNeck, neckStart(), neckControl(), head_ - Point{0.08f, 0.06f}, [](float t) { return 0.155f - 0.067f * t; });
    curve(kTail, tailStart(), tailControl(), tailEnd(), [](float t) { return 0.028f + 0.122f * std::pow(1 - t, 0.9f); });
    legs();
    plates();
    lake();
    visitors();
  }

 private:
  void put(std::size_t group, float a, float b, float c, float d) {
    float* g = s_.drawing.data() + group * 4;
    g[0] = a, g[1] = b, g[2] = c, g[3] = d;
  }
  Point at(std::size_t group) const { return {s_.drawing[group * 4], s_.drawing[group * 4 + 1]}; }
  // Offsets are in the body's own frame: rotated by the tilt, then moved to the centre.
  Point onBody(Point offset) const { return centre_ + turned(offset, tilt_); }

  void body() {
    // Each unit of wade carries the body 0.42 to the right; the bass and a nod lower it, and a nod
    // pulse of 1 also stretches it by 4% and flattens it by 6%.
    centre_ = {0.42f * s_.wade - 0.3f, -0.01f * s_.low - 0.036f * s_.nodPulse - 0.21f};
    halfLength_ = 0.5f * (1 + 0.04f * s_.nodPulse);
    halfHeight_ = 0.3f * (1 - 0.06f * s_.nodPulse);
    tilt_ = 0.02f * s_.lift.position - 0.03f * s_.sway.position - 0.03f;
    put(1, s_.swell, 0, 0, s_.drift);
    put(2, s_.waves[0].position, s_.waves[1].position, s_.waves[2].position, 0.35f * s_.chompPulse - 0.1f * s_.perk.position);
    put(3, centre_.x, centre_.y, halfLength_, halfHeight_);
    put(4, tilt_, s_.swell, 0, 0);
  }

  void head() {
    const float lift = s_.lift.position;
    // Each unit of lift raises the head 0.26 and pulls it back 0.07; a nod dips it.
    head_ = {centre_.x + 0.84f - 0.07f * lift, centre_.y + 0.66f - 0.06f * s_.nodPulse + 0.26f * lift};
    put(5, head_.x, head_.y, 0.175f, 0.135f);
    const float angle = 0.12f * lift - 0.14f * s_.nodPulse - 0.05f;
    // A half sine over the 0.26 s after a phrase starts, peaking at 1 at 0.13 s; group 6 carries
    // the larger of it and rest.
    const float blink = s_.sinceBlink < 0.26f ? std::sin(float(M_PI) * s_.sinceBlink / 0.26f) : 0.0f;
    put(6, angle, 0.5f * s_.perk.position, std::max(s_.rest, blink), s_.rest);
    const Point eye = head_ + turned({0.035f, 0.045f}, angle);
    put(7, eye.x, eye.y, 0.052f, 0.06f);
    const float gaze = -0.004f - 0.01f * lift - 0.004f * s_.lift.velocity;
    // As look goes from 0 to 1 the second value moves from the gaze to -0.008 and the first from
    // 0.012 to -0.002.
    put(8, 0.012f - 0.014f * s_.look, gaze + s_.look * (-0.008f - gaze), 0.031f + 0.004f * s_.look, 0);
  }

  Point neckStart() const { return onBody({0.68f * halfLength_, halfHeight_ / 3}); }
  Point neckControl() const {
    const Point start = neckStart(), end = head_ - Point{0.08f, 0.06f};
    // The control point lies 22% of the way across but 85% of the way up, so the neck leaves the
    // body steeply and bends toward the head near its top.
    return {start.x + 0.22f * (end.x - start.x), start.y + 0.85f * (end.y - start.y)};
  }
  Point tailStart() const { return onBody({-0.84f * halfLength_, -0.1f * halfHeight_}); }
  Point tailControl() const {
    return {centre_.x - 0.9f, centre_.y + 0.08f * s_.sway.position + 0.05f * s_.low - 0.13f};
  }
  Point tailEnd() const {
    const float sway = s_.sway.position;
    return {centre_.x - 1.2f + 0.04f * std::fabs(sway), centre_.y + 0.24f * sway + 0.12f * s_.low + 0.01f};
  }

  template <typename Thickness>
  void curve(std::size_t first, Point start, Point control, Point end, Thickness thickness) {
    // Nine samples at t = 0, 1/8, ..., 1: sample 0 is the start and sample 8 the end, a spacing
    // onCurve relies on.
    for (std::size_t k = 0; k < 9; ++k) {
      const float t = float(k) / 8;
      const Point p = along(start, control, end, t);
      put(first + k, p.x, p.y, thickness(t), 0);
    }
  }

  // Each leg steps with the stride while the dinosaur walks; a wet foot coming down starts a ring.
  void legs() {
    // Hip places as fractions of the body's full length; the phase offsets put legs 0 and 3 half a
    // stride from legs 1 and 2.
    constexpr std::array<float, 4> across = {-0.33f, 0.24f, -0.22f, 0.36f};
    constexpr std::array<float, 4> offset = {0, 0.5f, 0.5f, 0};
    for (std::size_t i = 0; i < 4; ++i) {
      const Point hip = onBody({2 * across[i] * halfLength_, -0.4f * halfHeight_});
      const float theta = 2 * float(M_PI) * (s_.stridePhase + offset[i]);
      // Only the upper half of each stride lifts a foot, by up to 0.07 when fully walking;
      // standing gives exactly 0.
      const float raised = std::max(0.0f, std::sin(theta)) * 0.07f * s_.walking;
      const float ground = i < 2 ? -0.60f : -0.66f;
      const float footX = hip.x + 0.01f - 0.045f * s_.walking * std::cos(theta) * s_.walkDirection;
      const float wet = wetness(footX, ground);
      put(kHips + i, hip.x, hip.y, footX, ground + raised);
      put(kFeet + i, wet, i < 2 ? 0.078f : 0.085f, 0, 0);
      // A landing is the first frame with raised back at 0 after a lifted one; storing footLift
      // after the test makes each landing splash once.
      if (raised == 0 && s_.footLift[i] > 0 && wet > 0.5f) {
        s_.splash(footX, ground + 0.045f, 0.75f, false);
        ++s_.footfalls;
      }
      s_.footLift[i] = raised;
    }
    // Leg 3 serves as the front foot: its x is read back from its hip group's third float and its
    // wetness from its feet group's first.
    s_.frontFootX = s_.drawing[(kHips + 3) * 4 + 2];
    s_.frontFootY = -0.66f;
    s_.frontFootWet = s_.drawing[(kFeet + 3) * 4];
  }

  // A plate on a curve stands out from the sample along the curve's upward normal.
  Point onCurve(std::size_t first, std::size_t sample) const {
    // A central difference over the neighbouring samples, so `sample` must be 1..7; callers pass
    // 7, 5, 3, 1 on the tail and 2, 4, 6 on the neck.
    const Point along = at(first + sample + 1) - at(first + sample - 1);
    const float length = std::max(std::hypot(along.x, along.y), 0.00001f);
    Point normal{-along.y / length, along.x / length};
    // Either perpendicular can come out; this keeps the one pointing up.
    if (normal.y < 0) normal = -1 * normal;
    return at(first + sample) + 0.86f * s_.drawing[(first + sample) * 4 + 2] * normal;
  }

  void plates() {
    // Given for a half height of 0.3 and rescaled to the current one, so these plates follow the
    // body as a nod flattens it.
    constexpr std::array<Point, 3> back = {{{-0.2190095f, 0.25289828f}, {-0.023362318f, 0.28465506f}, {0.18093932f, 0.2635127f}}};
    for (std::size_t k = 0; k < kPlateSizes.size(); ++k) {
      Point p;
      if (k < 4) {
        // Tail samples 7, 5, 3, 1 for k = 0..3, so plate 0 sits nearest the tip, where
        // plateSwell's wave starts.
        p = onCurve(kTail, 7 - 2 * k);
      } else if (k < 7) {
        p = onBody({2 * halfLength_ * back[k - 4].x, halfHeight_ * back[k - 4].y / 0.3f});
      } else {
        p = onCurve(kNeck, 2 * (k - 6));
      }
      // A crisp sound grows each plate by 0.6 times its swell.
      put(kPlates + k, p.x, p.y, kPlateSizes[k] * (1 + 0.6f * plateSwell(k, s_.sinceHighOnset)), 0);
    }
  }

  void lake() {
    for (std::size_t k = 0; k < s_.ripples.size(); ++k) {
      const DinosaurRipple& r = s_.ripples[k];
      put(kRipples + k, r.x, r.y, r.age, r.strength);
    }
    for (std::size_t k = 0; k < kFloaterSizes.size(); ++k) {
      const float x = DinosaurState::kFloaterRest[k][0] + s_.floaterX[k].position;
      const float y = DinosaurState::kFloaterRest[k][1] + s_.floaterY[k].position;
      float bob = 0;
      for (const DinosaurRipple& r : s_.ripples) {
        if (r.strength <= 0) continue;
        // The vertical gap is stretched by 1 / 0.28 to match the flattened rings; a floater bobs
        // most where this distance equals a ring's radius, falling off over about 0.07.
        const float across = std::hypot(x - r.x, (y - r.y) / 0.28f);
        bob += r.strength * std::exp(-((across - r.age) / 0.07f) * ((across - r.age) / 0.07f));
      }
      put(kFloaters + k, x, y + 0.012f * bob, kFloaterSizes[k], float(k) * 0.25f);
    }
    put(54, s_.timeOfDay, s_.phaseA, s_.variant, s_.high);
    const std::array<float, 4>& v = s_.visitorLevels;
    put(55, v[0], v[1], v[2], v[3]);
  }

  void visitors() {
    flier();
    jumper();
    // With visitorLevels[2] at 1 this visitor sits on plate 5, the back's middle plate, lifted by
    // half the plate's size; as the level falls to 0 it moves away 0.6 right and 1.3 up.
    const float settled = 1 - s_.visitorLevels[2];
    const std::size_t saddle = kPlates + 5;
    const Point plate = at(saddle);
    const float size = s_.drawing[saddle * 4 + 2];
    put(58, 0.6f * settled + plate.x, 1.3f * settled + 0.05f * s_.glint + 0.5f * size + plate.y + 0.05f, s_.nodPulse, s_.glint);
    put(59, 0.62f, (1 - 0.85f * s_.call) * s_.visitorLevels[3], s_.lift2.position, s_.chompPulse);
    put(60, s_.swayAngle, 0, 0, 0);
  }

  // The flier circles about the head while the music plays and settles on it in the quiet; it comes in from
  // the upper right as its level rises.
  void flier() {
    const float settled = 1 - s_.presence;
    const float coming = 1 - s_.visitorLevels[0];
    const float circle = s_.phaseB;
    // A sine in x and a double-frequency sine in y trace a figure eight 0.84 wide and 0.24 high
    // above the head.
    const Point loose{0.42f * std::sin(circle) + head_.x - 0.05f, 0.12f * std::sin(2 * circle) + head_.y + 0.32f};
    const float wing = 0.5f * std::cos(s_.phaseC) + 0.5f;
    // A level of 0 shifts the flier by (1.7, 0.8), out past the upper right; settling pulls it
    // just above the head, the wing value to 0.15 and the last value to 0.
    put(56, 1.7f * coming + loose.x + settled * (head_.x + 0.03f - loose.x),
        0.8f * coming + loose.y + settled * (head_.y + 0.175f - loose.y), wing + settled * (0.15f - wing),
        (1 - settled) * std::cos(circle) * 0.25f);
  }

  void jumper() {
    const float q = s_.leap;
    // A negative leap means no jump: the jumper waits at the water line.
    if (q < 0) {
      put(57, s_.leapX, DinosaurState::kWaterLine, 0, 0);
      return;
    }
    const bool rightwards = s_.leapDirection > 0;
    // The arc is 1.44 q (1 - q) high over 0.25 across, so its slope angle is atan2 of 1.44 (1 -
    // 2q) against 0.25: about 1.4 rad at q = 0 and 0 at the top, q = 0.5.
    const float climb = std::atan2((1 - 2 * q) * 1.44f, 0.25f);
    // With leapDirection at ±1 both ways span leapX..leapX + 0.25, the leftward one starting at
    // the right end with its angle mirrored; the last value stays above 0 even at q = 0.
    put(57, s_.leapX + (rightwards ? 0.0f : 0.25f) + q * s_.leapDirection * 0.25f, (1 - q) * q * 1.44f + DinosaurState::kWaterLine,
        rightwards ? climb : float(M_PI) - climb, std::max(q, 0.001f));
  }

  DinosaurState& s_;
  Point centre_, head_;
  float halfLength_ = 0, halfHeight_ = 0, tilt_ = 0;
};

}  // namespace

void DinosaurState::pose() { Poser(*this).run(); }

}  // namespace lum
