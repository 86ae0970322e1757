/*
 * Moves two ships by a progress value along a lane, through a quarter turn and down a straight
 * run. It rocks them on a sum of band-weighted waves, trails smoke puffs behind ship B, and turns
 * all of this into screen boxes. laBocaShipsLive is the per-frame entry and keeps its state in one
 * array of 39 floats from call to call. Each call it eases band followers, advances a music clock,
 * sails the ships at a pace set by the overall loudness, steps their spring rocking and writes the
 * boxes. The path, hull and puff helpers all work from a ship's placed thing in the framing plus
 * its progress, so the same progress always gives the same place, heading and smoke. The start and
 * gone tests fix where a ship waits behind the hiding thing and when it may go back there.
 */
#include "painting/scenes/LaBocaShipsScene.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr float kPi = 3.14159265f, kTwoPi = 6.2831853f;
constexpr float kAspect = 1.6f;
// Indices into framing.things: the point whose screen height bounds the water in laBocaShipsReach,
// and the thing the ships start behind.
constexpr std::uint32_t kWaterPoint = 7, kHidingThing = 9;

// The fixed route and hull of one ship: the thing it is drawn as, the turn radius, the z where the
// turn ends and the straight run begins, hull extras, and speed in progress per second when the
// overall follower is 1.
struct ShipRule {
  std::uint32_t thing;
  float radius, straightZ, heightBase, bow, beam, speed;
  bool smokes;
  // The lane before the turn lies one radius short of straightZ, where the quarter circle starts.
  float laneZ() const { return straightZ - radius; }
};
const ShipRule& ruleOf(LaBocaShip ship) {
  static constexpr ShipRule kA{3, 20.0f, -90.0f, 6.5806f, 2.0f, 0.45f, 0.8f, false};
  static constexpr ShipRule kB{17, 31.0f, -96.0f, 5.85f, 0.0f, 0.0f, 2.25f, true};
  return ship == LaBocaShip::A ? kA : kB;
}

bool present(const Framing& framing, const ShipRule& rule) { return framing.things[rule.thing].present == 1; }

struct PathPoint {
  float x, z, heading;
};
// Maps progress d, an arc length measured from the thing's place x0, z0, to a route point. Before
// the turn the ship runs in +x along laneZ with heading -pi/2; a quarter circle of radius r then
// brings it to x0 at straightZ with heading 0; after that it runs in +z with z = z0 + d. For ship
// A with z0 = -50, the straight begins at d = -40 (z = -90) and the turn at d = -71.42, where x =
// x0 - 20 and z = -110.
PathPoint pathAt(const ShipRule& rule, float x0, float z0, float d) {
  const float r = rule.radius, turnStart = rule.straightZ - z0 - r * kPi / 2;
  if (d >= rule.straightZ - z0) return {x0, z0 + d, 0.0f};
  if (d >= turnStart) {
    const float a = (d - turnStart) / r;
    return {x0 - r + r * std::sin(a), rule.straightZ - r * std::cos(a), a - kPi / 2};
  }
  return {x0 - r + (d - turnStart), rule.laneZ(), -kPi / 2};
}

PathPoint shipPath(const Framing& framing, const ShipRule& rule, float d) {
  const ThingPlace p = thingPlace(framing, rule.thing);
  return pathAt(rule, p.x, p.z, d);
}

// The camera and things with the ship moved to its place and heading at progress `d`.
Framing placedShip(const Framing& framing, const ShipRule& rule, float d) {
  // The moved framing is a new value; only the ship's thing is shifted by the path offset, and its
  // turn is set to the heading in degrees.
  Framing moved = cameraAndThings(framing);
  const ThingPlace p = thingPlace(framing, rule.thing);
  const PathPoint at = pathAt(rule, p.x, p.z, d);
  FramingThing& t = moved.things[rule.thing];
  t.x += at.x - p.x, t.z += at.z - p.z;
  t.turn = at.heading * 180.0f / kPi;
  return moved;
}

struct Hull {
  std::array<float, 3> low, high;
  float top, halfWidth;
};
// The hull's extent in the ship's own frame around its place. The low y reaches the ship's top
// mirrored in the plane y = 0 (-2*y0 - top relative to y0), so the reflection is covered, and the
// front reaches further by bow.
Hull hullOf(const Framing& framing, const ShipRule& rule, bool withSmoke) {
  const FramingThing& t = framing.things[rule.thing];
  const float y0 = thingPlace(framing, rule.thing).y;
  const float top = 1.12f * t.height + rule.heightBase + 0.6f;
  const float half = 0.5f * t.width + std::max(0.3f * top, rule.beam * t.depth) + 0.6f;
  Hull h{{-half, std::min(-2 * y0 - top, -0.6f), -0.5f * t.depth - 1.2f},
         {half, top, 0.5f * t.depth + 1.2f + rule.bow},
         top,
         half};
  // With smoke the box grows upward and sideways for the rising, drifting puffs, and backward by
  // 21.6, the progress over which puffAt keeps a puff alive.
  if (withSmoke && rule.smokes) {
    h.high[1] = std::max(4.6f + t.height + 5.0f + 2.5f, top);
    h.high[0] = half + 5.092f;
    h.low[2] -= 21.6f;
  }
  return h;
}

ScreenBox hullBox(const Framing& framing, const ShipRule& rule, bool withSmoke, float aspect, float pad) {
  const Hull h = hullOf(framing, rule, withSmoke);
  return thingScreenBox(framing, rule.thing, h.low, h.high, aspect, pad);
}

// Mixes a 32-bit seed into a value in [0, 1]: the low 16 bits XOR a 10-bit value never exceed
// 65535.
float waveHash(std::uint32_t s) {
  const std::uint32_t t = (s ^ (s >> ((s >> 28) + 4))) * 277803737u;
  return static_cast<float>((t & 0xFFFFu) ^ (t >> 22)) / 65535.0f;
}

struct Puff {
  float x, y, z, size;
};
// Puff j of ship B's smoke at progress P; strength 0 when it has blown away.
float puffAt(const Framing& framing, float progress, int j, Puff& puff) {
  const ShipRule& b = ruleOf(LaBocaShip::B);
  // A puff leaves every 1.2 of progress; puff j left at q, the j-th multiple of 1.2 back from the
  // latest one, and e is its age in progress. At progress 5.0, puff 0 left at q = 4.8, so e = 0.2
  // and its strength is 1.6 * exp(-0.2 / 9), about 1.56.
  const float q = 1.2f * (std::floor(progress / 1.2f) - static_cast<float>(j)), e = progress - q;
  // Strength fades to 0 over the last 2.4 before e reaches 21.6. Puff 17 always has e below 21.6
  // and puff 18 never does, so the 18 puffs the callers walk are exactly the live ones.
  const float strength = std::clamp((21.6f - e) / 2.4f, 0.0f, 1.0f) * 1.6f * std::exp(-e / 9.0f);
  if (strength <= 0.0f) return 0.0f;
  const FramingThing& t = framing.things[b.thing];
  const PathPoint at = shipPath(framing, b, q);
  const float stern = -0.3f - 0.06f * t.depth;
  // The puff sits astern of where the ship was at q, forward being (-sin heading, cos heading). It
  // drifts in +x with age, rises up to 5 above its start and grows to a size of at most 2.5.
  puff = {at.x - stern * std::sin(at.heading) + 0.12f * e,
          thingPlace(framing, b.thing).y + 0.7f * t.height + 4.6f + 5.0f * (1.0f - std::exp(-e / 6.0f)),
          at.z + stern * std::cos(at.heading), std::min(2.5f, 0.3f + 0.1f * e)};
  return strength;
}

bool smokeShown(const Framing& framing) {
  const ShipRule& b = ruleOf(LaBocaShip::B);
  return present(framing, b) && thingPlace(framing, b.thing).shown == 1;
}

bool insidePicture(const Framing& framing, const std::array<float, 3>& p, float aspect) {
  const SeenPoint s = seenPoint(framing, p, aspect);
  return s.depth > 0 && s.x >= 0 && s.x <= 1 && s.y >= 0 && s.y <= 1;
}

// Bit 0 of k picks the x side, bit 1 the y end, and k >= 4 the z side, so the eight values of k
// give all eight corners.
std::array<std::array<float, 3>, 8> cornersAround(float x, float y0, float y1, float z, float half) {
  std::array<std::array<float, 3>, 8> c{};
  for (int k = 0; k < 8; ++k) {
    c[k] = {(k & 1) != 0 ? x + half : x - half, (k & 2) != 0 ? y1 : y0, k >= 4 ? z + half : z - half};
  }
  return c;
}

// An absent box is written inverted, with x0 and y0 at 2 and x1 and y1 at -1, so no point lies
// between its edges.
void writeBox(float* out, const ScreenBox& box) {
  if (box.ok == 0) {
    out[0] = out[1] = 2.0f, out[2] = out[3] = -1.0f;
    return;
  }
  out[0] = box.x0, out[1] = box.y0, out[2] = box.x1, out[3] = box.y1;
}

void shipScreenBox(float* out, const Framing& framing, const ShipRule& rule, float progress, float aspect) {
  ScreenBox box;
  if (present(framing, rule)) {
    const Framing moved = placedShip(framing, rule, progress);
    const ThingPlace p = thingPlace(moved, rule.thing);
    if (p.shown == 1) {
      const Hull h = hullOf(moved, rule, false);
      // The hull turns with the ship, so a square whose half size is the hull's corner distance
      // from its centre bounds the hull at any heading.
      const float r = std::hypot(h.halfWidth, std::max(std::abs(h.low[2]), std::abs(h.high[2])));
      box = pointsScreenBox(moved, cornersAround(p.x, p.y + h.low[1] - 0.5f, p.y + h.top + 0.5f, p.z, r), aspect);
    }
  }
  writeBox(out, box);
}

// Eases x toward y by easeShare of step h, using the rise time when going up and the fall time
// when going down.
float follow(float x, float y, float rise, float fall, float h) {
  return x + (y - x) * easeShare(h, x < y ? rise : fall);
}

// Splits the bands into thirds (32 bands give edges 0, 10, 21, 32). For each third, v[18 + k] is a
// peak that decays with a 20 s time constant but never drops below the current mean. normal[k] is
// the mean over that peak, capped at 1, and v[8 + k] eases toward it with rise 1 and fall 3,
// snapping to 0 when tiny.
void stepFollowers(float* v, std::span<const float> bands, float h, std::array<float, 3>& normal) {
  const std::size_t n = bands.size();
  const std::size_t edges[4] = {0, n / 3, 2 * n / 3, n};
  for (int k = 0; k < 3; ++k) {
    const float s = bandMean(bands, edges[k], edges[k + 1]);
    v[18 + k] = std::max(v[18 + k] * std::exp(-h / 20.0f), s);
    normal[k] = s > 0.0001f ? std::min(1.0f, s / std::max(0.0001f, v[18 + k])) : 0.0f;
    v[8 + k] = std::min(1.0f, follow(v[8 + k], normal[k], 1.0f, 3.0f, h));
    if (v[8 + k] < 0.0002f) v[8 + k] = 0.0f;
  }
}

// Ship A's progress v[0] and ship B's v[4] grow by speed times the overall follower v[21], so both
// ships stand still in silence.
void sailShips(float* v, const Framing& framing, float h) {
  const ShipRule& a = ruleOf(LaBocaShip::A);
  const ShipRule& b = ruleOf(LaBocaShip::B);
  const float zA = thingPlace(framing, a.thing).z, zB = thingPlace(framing, b.thing).z;
  if (present(framing, a)) {
    v[0] += a.speed * v[21] * h;
    // A goes back to its start only once it is past the start of the straight and the hull placed
    // 13.6 behind its progress has already left the picture.
    if (v[0] - 13.6f > a.straightZ - zA && laBocaShipGone(framing, LaBocaShip::A, v[0] - 13.6f, kAspect)) {
      v[0] = laBocaShipStart(framing, LaBocaShip::A);
    }
  }
  if (!present(framing, b)) return;
  const float startB = laBocaShipStart(framing, LaBocaShip::B);
  // While v[22] is set, B is held at its start. It is released only when A, on its straight, still
  // has some way to go to z = -20 and B would need at least as long to get there. Both ships share
  // v[21], so comparing distance over speed is enough: with A at speed 0.8 and leftA = 16, B needs
  // leftB of at least 45 at speed 2.25.
  if (v[22] > 0.5f) {
    v[4] = startB;
    const float leftA = -20.0f - zA - v[0], leftB = -20.0f - zB - startB;
    const bool release =
        leftA > 0 && v[0] > a.straightZ - zA && present(framing, a) && leftB / b.speed >= leftA / a.speed;
    v[22] = release ? 0.0f : 1.0f;
    return;
  }
  v[4] += b.speed * v[21] * h;
  // B waits again each time it goes back to its start; its gone test also needs the smoke to be
  // out of the picture.
  if (v[4] - 23.75f > b.straightZ - zB && laBocaShipGone(framing, LaBocaShip::B, v[4] - 23.75f, kAspect)) {
    v[4] = startB, v[22] = 1.0f;
  }
}

// Drives the heave, roll and pitch of each ship (v[1..3] for A, v[5..7] for B, with their speeds
// at v[12..17]) as damped springs toward the wave targets, or toward 0 without music.
void rockShips(float* v, const Framing& framing, float h, bool music) {
  static constexpr float kStiff[3] = {15.421258f, 5.0355134f, 9.869605f};
  static constexpr float kDamp[3] = {3.926991f, 0.89759797f, 2.1991148f};
  static constexpr float kMost[3] = {0.5f, 0.3f, 0.2f};
  // Sub-steps are at most 1/240 s long (h = 0.1 gives 24), and each one updates the speed before
  // the position.
  const int n = std::max(1, static_cast<int>(std::ceil(240.0f * h)));
  const float step = h / static_cast<float>(n);
  for (int s = 0; s < 2; ++s) {
    const LaBocaShip ship = s == 0 ? LaBocaShip::A : LaBocaShip::B;
    const std::array<float, 3> target =
        music ? laBocaShipMotionTargets(framing, ship, v[4 * s], v[8], v[9], v[10], v[11]) : std::array<float, 3>{};
    for (int k = 0; k < 3; ++k) {
      float& x = v[1 + 4 * s + k];
      float& speed = v[12 + 3 * s + k];
      for (int i = 0; i < n; ++i) {
        speed += step * (kStiff[k] * (target[k] - x) - kDamp[k] * speed);
        x += step * speed;
      }
      // Each value is held within kMost. A value that is silent, unclamped and nearly still snaps
      // to exactly 0.
      const bool clamped = std::abs(x) > kMost[k];
      x = std::clamp(x, -kMost[k], kMost[k]);
      if (!music && !clamped && std::abs(x) < 0.0002f && std::abs(speed) < 0.0002f) x = speed = 0.0f;
    }
  }
}

}  // namespace

ScreenBox pointsScreenBox(const Framing& framing, const std::array<std::array<float, 3>, 8>& points, float aspect) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const auto& p : points) {
    const SeenPoint s = seenPoint(framing, p, aspect);
    if (!(s.depth > 0)) return wholePicture();
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
  }
  return {1, x0, y0, x1, y1};
}

// Sums 24 travelling sine waves. The first eight are weighted by low, the next eight by mid and
// the last eight by high. Wave i has wavelength 6 * 0.85^i (from 6 down to about 0.14) and height
// 0.03 / k.
float laBocaWaves(float x, float z, float low, float mid, float high, float clock) {
  std::uint32_t u = 4219906612u, w = 2109984138u;
  float height = 0.0f;
  for (int i = 0; i < 24; ++i, u += 747796405u, w += 747796405u) {
    const float weight = i < 8 ? low : i < 16 ? mid : high;
    if (weight <= 0.0f) continue;
    const float k = kTwoPi / (6.0f * std::pow(0.85f, static_cast<float>(i)));
    // Directions spread up to 1.2 rad either side of one axis direction, and half of the waves are
    // flipped by pi.
    const float theta = 1.2f * (2 * waveHash(w) - 1) + (waveHash(u + 344726006u) < 0.5f ? kPi : 0.0f);
    // Uses the deep-water speed sqrt(9.81 k), rounded so each wave makes a whole number of cycles
    // in 1800 s; the clock can then wrap at 1800 without a jump. For i = 0, k = 1.047 and
    // sqrt(9.81 k) = 3.205, which gives 918.2 cycles, rounded to 918.
    const float rate = std::floor(std::sqrt(9.81f * k) * 1800.0f / kTwoPi + 0.5f) * kTwoPi / 1800.0f;
    const float phase = kTwoPi * waveHash(u) + k * (x * std::sin(theta) - z * std::cos(theta)) - rate * clock;
    height += weight * 0.03f / k * std::sin(phase);
  }
  return height;
}

// Samples the waves at the ship's centre, at 0.4 of its depth fore and aft, and at 0.4 of its
// width to either side, along its heading. Heave weights the centre 0.4 and each outer point 0.15,
// 1 in all; roll and pitch are the slopes across and along the hull. An absent ship gets zeros.
std::array<float, 3> laBocaShipMotionTargets(const Framing& framing, LaBocaShip ship, float progress, float low,
                                             float mid, float high, float clock) {
  const ShipRule& rule = ruleOf(ship);
  if (!present(framing, rule)) return {};
  const FramingThing& t = framing.things[rule.thing];
  const PathPoint p = shipPath(framing, rule, progress);
  const float a = 0.4f * t.width, b = 0.4f * t.depth;
  const float fx = -std::sin(p.heading), fz = std::cos(p.heading), ax = std::cos(p.heading), az = std::sin(p.heading);
  const auto wave = [&](float dx, float dz) { return laBocaWaves(p.x + dx, p.z + dz, low, mid, high, clock); };
  const float front = wave(b * fx, b * fz), back = wave(-b * fx, -b * fz);
  const float left = wave(a * ax, a * az), right = wave(-a * ax, -a * az);
  return {0.4f * wave(0, 0) + 0.15f * (front + back + left + right), std::atan2(left - right, 2 * a),
          std::atan2(front - back, 2 * b)};
}

// Finds the hiding thing's corner with least z, with ties within 0.01 going to the greater x, or
// uses (-15.5, -80) without that thing. It then takes the x where the line from the eye through
// that corner, in x and z, crosses the lane, less 1. The returned progress puts the ship's front,
// half its length ahead of its place on the lane, at that x. With the eye at x 0, z 20, the
// default corner and A's lane at z -110, that x is -15.5 * 130 / 100 - 1 = -21.15.
float laBocaShipStart(const Framing& framing, LaBocaShip ship) {
  const ShipRule& rule = ruleOf(ship);
  float cx = -15.5f, cz = -80.0f;
  const FramingThing& hide = framing.things[kHidingThing];
  if (hide.present == 1) {
    const ThingPlace p = thingPlace(framing, kHidingThing);
    const float c = std::cos(p.turn * 0.017453292f), s = std::sin(p.turn * 0.017453292f);
    cx = -1e9f, cz = 1e9f;
    for (float sx : {-0.5f, 0.5f}) {
      for (float sz : {-0.5f, 0.5f}) {
        const float x = p.x + sx * hide.width * c - sz * hide.depth * s;
        const float z = p.z + sx * hide.width * s + sz * hide.depth * c;
        if (z < cz - 0.01f || (std::abs(z - cz) <= 0.01f && x > cx)) cx = x, cz = z;
      }
    }
  }
  const std::array<float, 3>& eye = framing.eye;
  // The divisor is held at 1 or more, so a corner level with or beyond the eye does not divide by
  // zero.
  const float sight = eye[0] + (cx - eye[0]) * (eye[2] - rule.laneZ()) / std::max(1.0f, eye[2] - cz) - 1.0f;
  const ThingPlace p = thingPlace(framing, rule.thing);
  const float length = framing.things[rule.thing].depth;
  return (rule.straightZ - p.z - rule.radius * kPi / 2) - (p.x - rule.radius + 0.5f * length - sight);
}

// A ship is gone when its unpadded hull box at the given progress is empty and, for the smoking
// ship, no puff can be seen. An absent ship is never gone.
bool laBocaShipGone(const Framing& framing, LaBocaShip ship, float progress, float aspect) {
  const ShipRule& rule = ruleOf(ship);
  if (!present(framing, rule)) return false;
  const Framing moved = placedShip(framing, rule, progress);
  if (hullBox(moved, rule, false, aspect, 0.0f).ok != 0) return false;
  return !rule.smokes || !laBocaSmokeVisible(framing, progress, aspect);
}

bool laBocaSmokeVisible(const Framing& framing, float progress, float aspect) {
  if (!smokeShown(framing)) return false;
  // Tests each live puff's centre and the four points 1.5 sizes to its left, right, below and
  // above.
  for (int j = 0; j < 18; ++j) {
    Puff p{};
    if (puffAt(framing, progress, j, p) <= 0.0f) continue;
    const float d = 1.5f * p.size;
    for (const std::array<float, 3>& at : {std::array<float, 3>{p.x, p.y, p.z},
                                           {p.x - d, p.y, p.z},
                                           {p.x + d, p.y, p.z},
                                           {p.x, p.y - d, p.z},
                                           {p.x, p.y + d, p.z}}) {
      if (insidePicture(framing, at, aspect)) return true;
    }
  }
  return false;
}

// Unions a cube of half size 3.25 times each live puff's size; mirrored flips y for the reflection
// in the plane y = 0. Without strength it returns the empty box.
ScreenBox laBocaSmokeBox(const Framing& framing, float progress, float strength, float aspect, bool mirrored) {
  if (!smokeShown(framing) || !(strength > 0.0f)) return {};
  ScreenBox box;
  for (int j = 0; j < 18; ++j) {
    Puff p{};
    if (puffAt(framing, progress, j, p) <= 0.0f) continue;
    const float half = 3.25f * p.size, y = mirrored ? -p.y : p.y;
    box = boxUnion(box, pointsScreenBox(framing, cornersAround(p.x, y - half, y + half, p.z, half), aspect));
  }
  return box;
}

ScreenBox laBocaShipsBox(const Framing& framing, float aspect, float pad) {
  ScreenBox box;
  for (LaBocaShip ship : {LaBocaShip::A, LaBocaShip::B}) {
    const ShipRule& rule = ruleOf(ship);
    if (present(framing, rule)) box = boxUnion(box, hullBox(framing, rule, false, aspect, pad));
  }
  return box;
}

// Returns the full-width band of the picture from the highest point the water or ships can reach
// down to y = 1. The edge starts at the water point's screen height less pad, or at 0 when that
// point is behind the eye.
ScreenBox laBocaShipsReach(const Framing& framing, float aspect, float pad) {
  float edge = 1.0f;
  if (framing.things[kWaterPoint].present == 1) {
    const ThingPlace p = thingPlace(framing, kWaterPoint);
    const SeenPoint s = seenPoint(framing, {p.x, 0.0f, p.z}, aspect);
    edge = s.depth > 0 ? std::clamp(s.y - std::max(0.0f, pad), 0.0f, 1.0f) : 0.0f;
  }
  for (LaBocaShip ship : {LaBocaShip::A, LaBocaShip::B}) {
    const ShipRule& rule = ruleOf(ship);
    if (!present(framing, rule)) continue;
    const float z0 = thingPlace(framing, rule.thing).z;
    // Sweeps each ship, hull and smoke, from its start in steps of 2 of progress until z0 + p
    // reaches the eye's z, keeping the least top found.
    for (float p = laBocaShipStart(framing, ship); z0 + p < framing.eye[2]; p += 2.0f) {
      const ScreenBox b = hullBox(placedShip(framing, rule, p), rule, true, aspect, pad);
      if (b.ok != 0) edge = std::min(edge, b.y0);
    }
  }
  const ScreenBox ships = laBocaShipsBox(framing, aspect, pad);
  if (ships.ok != 0) edge = std::min(edge, ships.y0);
  return {1, 0.0f, edge, 1.0f, 1.0f};
}

void laBocaShipsLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing) {
  // Needs 39 values; any non-finite value resets all of them to 0, and dt is held to [0, 0.1].
  if (v == nullptr || count < 39) return;
  const float h = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
  if (!std::all_of(v, v + 39, [](float x) { return std::isfinite(x); })) std::fill(v, v + 39, 0.0f);
  std::array<float, 3> normal{};
  stepFollowers(v, bands, h, normal);
  // The music clock v[11] runs only while a band follower is above 0 and starts again from 0 in
  // silence. It wraps at 1800 s, a whole number of cycles for every wave.
  const bool music = v[8] > 0 || v[9] > 0 || v[10] > 0;
  v[11] = music ? v[11] + h : 0.0f;
  if (v[11] >= 1800.0f) v[11] -= 1800.0f;
  // The overall follower v[21] eases toward the mean of the three normalised levels; it scales the
  // ships' speed and the smoke's strength.
  v[21] = std::min(1.0f, follow(v[21], (normal[0] + normal[1] + normal[2]) / 3.0f, 3.0f, 5.0f, h));
  if (v[21] < 0.0002f) v[21] = 0.0f;
  // Sailing comes before rocking so the wave targets are taken at the new progress; the boxes come
  // last so they match this step.
  sailShips(v, framing, h);
  rockShips(v, framing, h, music);
  laBocaShipsScreenBoxes(v, framing, kAspect);
}

// Writes four boxes of four values each. The smoke boxes use B's progress and the overall follower
// as strength, so with v[21] at 0 no smoke box is found.
void laBocaShipsScreenBoxes(float* v, const Framing& framing, float aspect) {
  shipScreenBox(v + 23, framing, ruleOf(LaBocaShip::A), v[0], aspect);
  shipScreenBox(v + 27, framing, ruleOf(LaBocaShip::B), v[4], aspect);
  writeBox(v + 31, laBocaSmokeBox(framing, v[4], v[21], aspect, false));
  writeBox(v + 35, laBocaSmokeBox(framing, v[4], v[21], aspect, true));
}

}  // namespace lum
