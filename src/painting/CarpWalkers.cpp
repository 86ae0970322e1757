/*
 * Moves people along polyline paths and describes them for drawing. A path is a road stretch
 * followed by either a right-hand stretch (side 1) or a bridge and far bank (side 0), with
 * cumulative distances that carpPathAt interpolates. send starts walkers in groups from seeded
 * draws, freeAhead slows each walker behind those in front, and advance moves it. sprite turns the
 * current state into position, fade, gait and limb offsets. All positions are read back from the
 * path at the walker's distance.
 */
#include "painting/CarpWalkers.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"

namespace lum {
namespace {

constexpr float kLookAhead = 0.02f;
constexpr float kPi = 3.14159265359f;

struct FarBankPoint {
  float x, y, size;
};
// These fixed far-bank points continue the bridge. Lane shifts their y by the same amount as the
// bridge's.
constexpr FarBankPoint kFarBank[] = {{0.2743f, -0.43042f, 0.0354f}, {0.2592f, -0.42608f, 0.0348f},
                                     {0.2447f, -0.42098f, 0.0342f}, {0.2308f, -0.41512f, 0.0336f},
                                     {0.2175f, -0.4085f, 0.033f},   {0.2048f, -0.40112f, 0.0324f},
                                     {0.1927f, -0.39298f, 0.0318f}, {0.1812f, -0.38408f, 0.0312f},
                                     {0.1703f, -0.37442f, 0.0306f}, {0.16f, -0.364f, 0.03f}};

float smoothstep(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

void add(CarpPath& path, float x, float y, float size, float pace, std::uint8_t road) {
  // Points beyond kCarpPathMost are dropped.
  if (path.count < kCarpPathMost) path.points[path.count++] = {x, y, size, pace, 0.0f, road};
}

void roadPart(CarpPath& path, std::uint32_t side, float lane) {
  const float end = side == 1 ? 0.85f : 0.12f;
  for (int n = 0; n < 36; ++n) {
    // The road is 36 rows from y = -1.45 (the near bottom) up to -0.436.
    const float y = -1.45f + 1.014f * static_cast<float>(n) / 35.0f;
    const float c = std::max(0.0f, (-0.43f - y) / 0.57f);
    // The size shrinks going up: 0.36 (capped) at the bottom and about 0.04 near the top.
    const float s = std::min(0.36f, 0.04f + 0.26f * std::pow(c, 1.6f));
    const float centre = 1.275f + 0.125f * smoothstep((y + 1) / 0.57f);
    const float l = lane + (end - lane) * smoothstep((y + 0.62f) / 0.184f);
    // The x value is centre + 3.17 s (lane - 0.5), so lane 0.5 walks the road's middle. Between y
    // = -0.62 and -0.436 the lane blends to the side's end lane.
    add(path, centre - 1.585f * s + 3.17f * s * l, y, s, 0.6f, 1);
  }
}

void rightPart(CarpPath& path, float lane) {
  for (int i = 0; i < 26; ++i) {
    const float x = 1.47f + 0.48f * static_cast<float>(i) / 25.0f;
    const float e0 = smoothstep((x - 1.32f) / 0.32f), e1 = smoothstep((x - 1.36f) / 0.34f);
    const float e2 = smoothstep((x - 1.7f) / 0.7f);
    // Along x = 1.47 to 1.95 the spread by lane shrinks and the path rises by 0.06. The size drops
    // from about 0.04 toward 0.018.
    add(path, x, (lane - 0.8f) * (0.03f - 0.014f * e0) + 0.06f * e0 - 0.45f, 0.04f - 0.016f * e1 - 0.006f * e2, 0.85f,
        0);
  }
}

void bridgePart(CarpPath& path, float lane) {
  // Lane shifts the whole bridge stretch by at most 0.002 in y.
  const float b = (lane - 0.5f) * 0.004f;
  for (int k = 0; k < 24; ++k) {
    const float x = 1.32f - 1.015f * static_cast<float>(k) / 23.0f, q = (x - 0.84f) / 0.54f;
    // The bridge runs leftward from x = 1.32 to 0.305, arching to its highest, y = -0.408, at x =
    // 0.84 where q is 0.
    add(path, x, 0.022f * (1 - q * q) - 0.43f + b, 0.036f, 1.0f, 0);
  }
  for (const FarBankPoint& p : kFarBank) add(path, p.x, p.y + b, p.size, 1.0f, 0);
}

// A start lane from a path's first point: where across the road it began.
float startLane(const CarpWalker& w) {
  // This inverts roadPart's first point. At y = -1.45, s = 0.36 and the centre is 1.275, so x =
  // 0.7044 + 1.1412 lane.
  return w.path.count == 0 ? 0.0f : (w.path.points[0].x - 0.7044f) / 1.1412f;
}

// The fractions an attempt to send draws: the same for every attempt until one succeeds.
class Draws {
 public:
  // The count sent changes only when a walker is placed, so a refused attempt repeats the same
  // draws next time.
  Draws(std::uint64_t seed, std::uint64_t sent) : random_(seed ^ (sent * 0x9E3779B97F4A7C15ull)) {}
  // The top 24 bits are divided by 2^24, giving a fraction in [0, 1).
  float next() { return static_cast<float>(random_.next() >> 40) / 16777216.0f; }

 private:
  Random random_;
};

std::uint32_t kindFor(float r, std::uint32_t side) {
  // The cut points give kinds 0, 1, 2, 3, 5 and 6 shares of 30, 22, 12, 10, 13 and 13 percent;
  // kind 4 is never chosen. Side 0 turns kinds 5 and 6 into 0.
  std::uint32_t kind = r < 0.3f ? 0 : r < 0.52f ? 1 : r < 0.64f ? 2 : r < 0.74f ? 3 : r < 0.87f ? 5 : 6;
  if (side == 0 && (kind == 5 || kind == 6)) kind = 0;
  return kind;
}

}  // namespace

CarpPathPoint carpPathAt(const CarpPath& path, float d) {
  if (path.count == 0) return {};
  // Distances before the start or past the end return the end points unchanged. An empty path
  // gives a default point.
  if (d <= path.points[0].distance) return path.points[0];
  if (d >= path.points[path.count - 1].distance) return path.points[path.count - 1];
  std::uint32_t low = 0, high = path.count - 1;
  // The search keeps the distance at low at most d and the distance at high above d, ending with a
  // single segment.
  while (high - low > 1) {
    const std::uint32_t middle = (low + high) / 2;
    (path.points[middle].distance <= d ? low : high) = middle;
  }
  const CarpPathPoint &a = path.points[low], &b = path.points[high];
  const float span = b.distance - a.distance;
  const float f = span > 0 ? (d - a.distance) / span : 0.0f;
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.size + (b.size - a.size) * f,
          a.pace + (b.pace - a.pace) * f, d, f < 0.5f ? a.road : b.road};
}

CarpPath CarpWalkers::buildPath(std::uint32_t side, float lane) {
  CarpPath path;
  roadPart(path, side, lane);
  if (side == 1) {
    rightPart(path, lane);
  } else {
    bridgePart(path, lane);
  }
  for (std::uint32_t i = 1; i < path.count; ++i) {
    const CarpPathPoint& before = path.points[i - 1];
    // The first point keeps distance 0, and each later point adds its straight step from the one
    // before.
    path.points[i].distance = before.distance + std::hypot(path.points[i].x - before.x, path.points[i].y - before.y);
  }
  path.length = path.points[path.count - 1].distance;
  return path;
}

bool CarpWalkers::mayStart(float lane) const {
  return std::none_of(walkers.begin(), walkers.end(), [lane](const CarpWalker& w) {
    // A new group is refused while any active walker within 0.45 of its own start began within
    // 0.25 lanes of this one.
    return w.active == 1 && w.distance < 0.45f && std::abs(startLane(w) - lane) <= 0.25f;
  });
}

bool CarpWalkers::mayFollow() const {
  // A follower waits until every active walker is at least 0.1 along its path.
  return std::none_of(walkers.begin(), walkers.end(),
                      [](const CarpWalker& w) { return w.active == 1 && w.distance < 0.1f; });
}

bool CarpWalkers::send() {
  Draws draw(seed, sent);
  if (groupLeft <= 0) {
    // About 48 percent of groups take side 1. Side 1 lanes lie in 0.5 to 0.83 and side 0 lanes in
    // 0.17 to 0.5.
    const float d = draw.next(), e = draw.next();
    const std::int32_t side = d >= 0.52f ? 1 : 0;
    const float lane = side == 1 ? 0.5f + 0.33f * e : 0.17f + 0.33f * e;
    if (!mayStart(lane)) return false;
    // Groups hold 2 to 4 walkers.
    groupLeft = 2 + static_cast<std::int32_t>(3 * draw.next());
    groupSide = side;
    groupLane = lane;
  } else if (!mayFollow()) {
    return false;
  }
  // A walker is placed in the first slot whose active value is not 1. With none free, nothing is
  // sent.
  const auto slot = std::find_if(walkers.begin(), walkers.end(), [](const CarpWalker& w) { return w.active != 1; });
  if (slot == walkers.end()) return false;
  CarpWalker w;
  w.active = 1;
  w.side = static_cast<std::uint32_t>(groupSide);
  w.kind = kindFor(draw.next(), w.side);
  // The value 3r is below 3, so the variant is 0, 1 or 2.
  w.variant = static_cast<std::uint32_t>(3 * draw.next()) % 3;
  w.speed = (w.wide() ? 0.85f : 0.9f) + 0.22f * draw.next();
  w.gaitPhase = 2 * draw.next();
  // Each member strays up to 0.05 from the group's lane, clamped to its side's range.
  const float wobble = groupLane + 0.1f * (draw.next() - 0.5f);
  w.path = buildPath(w.side, w.side == 1 ? std::clamp(wobble, 0.5f, 0.88f) : std::clamp(wobble, 0.12f, 0.5f));
  // Facing is -1 when the path's first 0.05 of distance heads left.
  w.facing = carpPathAt(w.path, 0.05f).x < w.path.points[0].x ? -1.0f : 1.0f;
  *slot = w;
  // Draws are taken in a fixed order. Adding or moving a draw changes every later walker for the
  // same seed.
  ++sent;
  --groupLeft;
  return true;
}

float CarpWalker::scaledSize(float size) const {
  return kind == 3 ? size * 0.62f : kind == 6 ? size * 1.05f : size;
}

float CarpWalkers::freeAhead(const CarpWalker& me) const {
  const CarpPathPoint here = carpPathAt(me.path, me.distance), ahead = carpPathAt(me.path, me.distance + kLookAhead);
  const float ux = ahead.x - here.x, uy = ahead.y - here.y, ul = std::hypot(ux, uy);
  if (ul < 1e-6f) return 1.0f;
  const float e = me.scaledSize(here.size);
  const std::ptrdiff_t mine = &me - walkers.data();
  float free = 1.0f;
  for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(walkers.size()); ++k) {
    const CarpWalker& other = walkers[k];
    // Only active walkers at least as far along their own paths count as ahead.
    if (k == mine || other.active != 1 || other.distance < me.distance) continue;
    // At equal distance only a lower index counts as ahead, so two walkers never block each other.
    if (other.distance == me.distance && k > mine) continue;
    const CarpPathPoint there = carpPathAt(other.path, other.distance);
    const float w = other.scaledSize(there.size);
    const float dx = there.x - here.x, dy = there.y - here.y;
    const float a = (dx * ux + dy * uy) / ul;
    const float sideways = std::abs(dx * uy - dy * ux) / ul;
    const float reach = (me.wide() ? 0.45f : 0.3f) * e + (other.wide() ? 0.45f : 0.3f) * w;
    // A walker blocks only if it lies forward along my heading and within the summed half-widths
    // sideways.
    if (a <= 0 || sideways > reach) continue;
    const float gap = std::max(w, e) * (me.wide() || other.wide() ? 0.9f : 0.33f);
    // Worked: with gap 0.01, a walker 0.015 ahead gives 0.5. A gap reached or passed gives 0, a
    // stop, and twice the gap or more gives 1.
    free = std::min(free, std::clamp((a - gap) / gap, 0.0f, 1.0f));
  }
  return free;
}

bool CarpWalker::advance(float dt, float free) {
  if (active != 1 || !(dt > 0)) return active == 1;
  const CarpPathPoint before = carpPathAt(path, distance);
  // Worked: with size 0.04, pace 0.6, speed 1, free 1 and dt 1/60, the step is 0.0003.
  const float step = std::clamp(free, 0.0f, 1.0f) * before.size * 0.75f * before.pace * speed * dt;
  // The gait phase grows by 1 per stride of 0.4 size times pace. The fmod by 128, a multiple of 2,
  // keeps the two-unit gait cycle intact.
  gaitPhase = std::fmod(gaitPhase + step / std::max(1e-5f, 0.4f * before.size * before.pace), 128.0f);
  distance += step;
  const CarpPathPoint ahead = carpPathAt(path, distance + kLookAhead);
  const float dx = ahead.x - before.x, dy = ahead.y - before.y;
  // Facing changes only on mostly sideways moves, so climbing the road keeps the last facing.
  if (std::abs(dx) > 0.5f * std::abs(dy)) facing = dx < 0 ? -1.0f : 1.0f;
  // Reaching the path's length deactivates the walker.
  if (distance >= path.length) active = 0;
  return active == 1;
}

float CarpWalker::profile() const {
  const CarpPathPoint here = carpPathAt(path, distance), ahead = carpPathAt(path, distance + kLookAhead);
  const float dx = ahead.x - here.x;
  // Vertical steps are scaled up by 2.5 over the distance below -0.02: about 5.8 times at y =
  // -0.45 and 1.8 at y = -1.4.
  const float dy = (ahead.y - here.y) * 2.5f / std::max(0.05f, -0.02f - here.y);
  const float g = std::abs(dx) / std::max(1e-6f, std::hypot(dx, dy));
  // On the road the result is at most 0.275; elsewhere it is at least 0.6.
  return here.road == 1 ? std::min(g, 0.275f) : std::max(g, 0.6f);
}

std::array<float, 2> CarpWalker::limb(float offset, float stance, float lift, float side) const {
  const CarpPathPoint here = carpPathAt(path, distance);
  // The phase t runs over [0, 2), and each foot spends 2 × stance of it on the ground. Offsets of
  // 0 and 1 put two feet half a cycle apart.
  const float t = std::fmod(offset + gaitPhase + 128.0f, 2.0f), s = 2 * stance;
  float along = 0, height = 0;
  // While planted, the foot slides from s/2 ahead to s/2 behind as the body moves over it. For
  // example, with stance 0.6, along runs from 0.6 to -0.6.
  if (t < s) {
    along = s / 2 - t;
  } else {
    const float f = (t - s) / (2 - s);
    along = -s / 2 + s * f;
    // In the swing the foot returns forward and lifts along a sine arc, peaking at size × lift
    // halfway.
    height = here.size * lift * std::sin(kPi * f);
  }
  const float stride = 0.4f * here.size * here.pace;
  const CarpPathPoint foot = carpPathAt(path, distance + along * stride);
  // The foot is the path point at its stride offset, taken relative to the body, then moved
  // sideways by size × side.
  return {foot.x - here.x + here.size * side, height + foot.y - here.y};
}

CarpWalkerSprite CarpWalker::sprite() const {
  const CarpPathPoint here = carpPathAt(path, distance), ahead = carpPathAt(path, distance + kLookAhead);
  const float e = scaledSize(here.size);
  // The cosine repeats once per phase unit, so the body bobs twice per two-unit gait cycle.
  const float bob = 0.012f * e * std::cos(2 * kPi * (gaitPhase - std::floor(gaitPhase) - 0.6f));
  CarpWalkerSprite s;
  s.x = here.x, s.y = here.y + bob, s.size = e, s.facing = facing, s.kind = kind, s.variant = variant;
  // Side 0 walkers fade out over the last 0.06 of their path.
  s.fade = side == 0 ? std::clamp((path.length - distance) / 0.06f, 0.0f, 1.0f) : 1.0f;
  s.gaitPhase = gaitPhase, s.stride = 0.4f * here.size * here.pace, s.profile = profile();
  s.heading = ahead.y > here.y ? 1.0f : -1.0f;
  if (kind == 6) {
    // Kind 6 gets four legs on a quarter-cycle spacing plus two more. Other kinds use four limbs
    // and leave the last two at zero.
    s.limbs = {limb(0, 0.75f, 0.08f, 0), limb(0.5f, 0.75f, 0.08f, 0), limb(1, 0.75f, 0.08f, 0),
               limb(1.5f, 0.75f, 0.08f, 0), limb(0.3f, 0.6f, 0.05f, -0.1f), limb(1.3f, 0.6f, 0.05f, 0.1f)};
  } else {
    s.limbs = {limb(0, 0.6f, 0.05f, -0.1f), limb(1, 0.6f, 0.05f, 0.1f), limb(1, 0.6f, 0.05f, -0.1f),
               limb(0, 0.6f, 0.05f, 0.1f), std::array<float, 2>{0, 0}, std::array<float, 2>{0, 0}};
  }
  // The bob is subtracted from the limbs used, so feet stay where the path puts them while the
  // body moves.
  for (int k = 0; k < (kind == 6 ? 6 : 4); ++k) s.limbs[k][1] -= bob;
  return s;
}

}  // namespace lum
