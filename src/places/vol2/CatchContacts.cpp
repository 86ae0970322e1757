// Touching gems: walkers recoil and bump, fallers bounce, and a faller meeting a walker's table is helped up or
// struck into shards.
#include <algorithm>
#include <cmath>

#include "places/vol2/CatchWorld.h"

namespace lum {
namespace {

// kCulet and kTableTop are the lowest and highest reach of the outline's vertical axis, the first
// entry of kOutline. kTableHalf bounds how far sideways from a walker's centre a faller still
// counts as over its table.
constexpr float kCulet = 0.86166f;
constexpr float kTableTop = 0.28f;
constexpr float kTableHalf = 0.24971f;

// The flat five-sided profile of a gem of radius 1: the table on top, the crown down to the girdle and the
// pavilion down to the culet. Each axis's normal and the interval the outline covers along it.
struct OutlineAxis {
  float nx, ny, lo, hi;
};
// Entries 1 and 4, and entries 2 and 3, mirror each other across the vertical, so the outline is
// symmetric left to right.
constexpr OutlineAxis kOutline[5] = {
    {0.0f, 1.0f, -0.86166f, 0.28f},
    {0.32785564661026f, 0.9447278380393982f, -0.8140341639518738f, 0.3463926315307617f},
    {0.6320147514343262f, -0.7749563455581665f, -0.6677488684654236f, 0.6677488684654236f},
    {-0.6320147514343262f, -0.7749563455581665f, -0.6677488684654236f, 0.6677488684654236f},
    {-0.32785564661026f, 0.9447278380393982f, -0.8140341639518738f, 0.3463926315307617f},
};

}  // namespace

// A separating-axis test over the five outline normals. The first gem's interval scales with r1;
// the second either scales with s2 or, as a disc, spans s2 either side of its projected centre.
// Any axis without overlap means no contact, and the smallest overlap wins. Two radius-1 gems, the
// second 1 straight above, overlap by 0.142 on the vertical axis, the least of the five, giving
// normal (0, 1) and depth 0.142.
GemTouch gemsTouch(float x1, float y1, float r1, float x2, float y2, float s2, bool disc) {
  const float dx = x2 - x1, dy = y2 - y1;
  GemTouch touch;
  float best = 1e9f;
  for (const OutlineAxis& axis : kOutline) {
    const float p = dx * axis.nx + dy * axis.ny;
    const float lo1 = axis.lo * r1, hi1 = axis.hi * r1;
    const float lo2 = disc ? p - s2 : p + axis.lo * s2;
    const float hi2 = disc ? p + s2 : p + axis.hi * s2;
    const float overlap = std::min(hi1, hi2) - std::max(lo1, lo2);
    if (overlap <= 0) return GemTouch{};
    if (overlap < best) {
      best = overlap;
      // Comparing the interval midpoints turns the normal to point from the first shape toward the
      // second.
      const float sign = lo2 + hi2 >= lo1 + hi1 ? 1.0f : -1.0f;
      touch = GemTouch{true, axis.nx * sign, axis.ny * sign, overlap};
    }
  }
  return touch;
}

void tossUp(CatchGem& faller) {
  // The target is 70% of the view's half-height, but never less than 0.5 above where the faller is
  // now.
  const float rise = std::max(0.5f, 0.7f * CatchWorld::viewHalfHeight(faller.z) - faller.y);
  const auto climb = [](float v) { return (v - std::log(1 + v)) / 0.55f; };
  float v = std::sqrt(1.1f * rise);
  for (int i = 0; i < 8; ++i) {
    // Newton's method on climb(v) = rise, where v / (0.55v + 0.55) is climb's derivative. Eight
    // steps from sqrt(1.1·rise) give the launch speed.
    v = v - (climb(v) - rise) / (v / (0.55f * v + 0.55f));
    // Keeps v positive so the log and the derivative stay defined.
    v = std::max(0.001f, v);
  }
  faller.vx = 0;
  faller.vy = v;
  faller.vz = 0;
}

void CatchWorld::recoil(CatchGem& gem, float dx, float dy, double beat, double length) {
  float toX = gem.x + dx, toY = gem.y + dy;
  // The target is clamped into the box before the leg is set.
  clampIntoBox(gem, toX, toY);
  gem.leg.to[0] = gem.x;
  gem.leg.to[1] = gem.y;
  gem.leg.to[2] = gem.z;
  setLeg(gem, beat, toX, toY, length, false);
  // The Recoil gait is what bump and resolve test, so a gem already recoiling is not sent on a
  // second recoil.
  gem.gait = CatchGem::Recoil;
  gem.prey = -1;
  gem.legActive = true;
}

void CatchWorld::bump(CatchGem& a, CatchGem& b, float depth, float nx, float ny, double beat) {
  // The normal points from a to b, so ea is a's speed into b and eb is b's speed into a, each 0
  // when moving away.
  const float ea = std::max(0.0f, nx * a.vx + ny * a.vy);
  const float eb = std::max(0.0f, -(nx * b.vx + ny * b.vy));
  double end = std::floor(beat) + 1;
  // The recoil ends on the next whole beat, or on the one after if less than half a beat remains.
  // At beat 3.2 it lasts 0.8; at beat 3.7 it runs to 5 and lasts 1.3.
  if (end - beat < 0.5) end += 1;
  const double length = std::max(0.05, end - beat);
  // A gem stands its ground only if it came in more than 0.3 faster than the other; with closer
  // speeds both recoil. A faster other pushes it further, by up to 0.6 on top of depth plus 0.12.
  if (!(ea > eb + 0.3f) && a.gait != CatchGem::Recoil) {
    const float by = std::min(0.6f, 0.12f * eb) + depth + 0.12f;
    recoil(a, -nx * by, -ny * by, beat, length);
  }
  if (!(eb > ea + 0.3f) && b.gait != CatchGem::Recoil) {
    const float by = std::min(0.6f, 0.12f * ea) + depth + 0.12f;
    recoil(b, nx * by, ny * by, beat, length);
  }
}

// A faller over a walker's table is struck or helped; otherwise it bounces off the walker, which stands.
void CatchWorld::meetFaller(CatchGem& walker, CatchGem& faller) {
  // The faller counts as over the table when it is above the walker and within kTableHalf radii of
  // its centre sideways. Its culet is then compared with the table top.
  if (faller.y > walker.y && std::fabs(faller.x - walker.x) <= kTableHalf * walker.radius) {
    const float culet = faller.y - kCulet * faller.radius;
    const float table = walker.y + kTableTop * walker.radius;
    if (table >= culet && walker.kind == CatchGem::DarkGem && !walker.retreating) {
      shatter(faller, walker);
      faller.gone = true;
      ++shattered_;
      return;
    }
    // A traveller helps the faller up only while rising faster than it.
    if (table >= culet && walker.kind == CatchGem::Traveller && walker.vy > faller.vy) {
      tossUp(faller);
      walker.prey = -1;
      ++helped_;
      return;
    }
  }
  const GemTouch touch = gemsTouch(walker.x, walker.y, walker.radius, faller.x, faller.y, faller.radius, false);
  if (!touch.touching) return;
  // Only the faller is moved, by the full depth, since the walker stands.
  faller.x += touch.nx * touch.depth;
  faller.y += touch.ny * touch.depth;
  const float s = touch.nx * (faller.vx - walker.vx) + touch.ny * (faller.vy - walker.vy);
  if (s < 0) {
    // Adding 1.35 times the approach speed leaves the faller moving away at 0.35 of it, so s = -2
    // becomes +0.7.
    faller.vx += touch.nx * (-1.35f * s);
    faller.vy += touch.ny * (-1.35f * s);
  }
}

void CatchWorld::resolve(std::size_t i, std::size_t j, double beat, double recoilLength) {
  CatchGem& a = gems_[i];
  CatchGem& b = gems_[j];
  // Walkers of one kind both recoil for recoilLength, by depth plus 0.12. Walkers of different
  // kinds go through bump, which weighs their speeds.
  if (a.walker() && b.walker()) {
    const GemTouch touch = gemsTouch(a.x, a.y, a.radius, b.x, b.y, b.radius, false);
    if (!touch.touching) return;
    if (a.kind != b.kind) {
      bump(a, b, touch.depth, touch.nx, touch.ny, beat);
      return;
    }
    const float by = touch.depth + 0.12f;
    if (a.gait != CatchGem::Recoil) recoil(a, -touch.nx * by, -touch.ny * by, beat, recoilLength);
    if (b.gait != CatchGem::Recoil) recoil(b, touch.nx * by, touch.ny * by, beat, recoilLength);
    return;
  }
  if (a.walker() != b.walker()) {
    // The walker is always passed to meetFaller first.
    meetFaller(a.walker() ? a : b, a.walker() ? b : a);
    return;
  }
  const GemTouch touch = gemsTouch(a.x, a.y, a.radius, b.x, b.y, b.radius, false);
  if (!touch.touching) return;
  const float m = a.mass + b.mass;
  // A pair with no positive total mass is left alone; the comparison also rejects NaN.
  if (!(m > 0)) return;
  // Each faller is pushed out by a share of the depth set by the other's mass, so the heavier one
  // moves less.
  a.x -= touch.nx * touch.depth * b.mass / m;
  a.y -= touch.ny * touch.depth * b.mass / m;
  b.x += touch.nx * touch.depth * a.mass / m;
  b.y += touch.ny * touch.depth * a.mass / m;
  const float s = touch.nx * (b.vx - a.vx) + touch.ny * (b.vy - a.vy);
  if (s < 0) {
    // This gives the same 0.35 rebound as meetFaller, split so each velocity changes in inverse
    // proportion to its own mass.
    const float k = -1.35f * s / m;
    a.vx -= touch.nx * k * b.mass;
    a.vy -= touch.ny * k * b.mass;
    b.vx += touch.nx * k * a.mass;
    b.vy += touch.ny * k * a.mass;
  }
}

}  // namespace lum
