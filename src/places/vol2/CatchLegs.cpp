// The walkers' legs: how a leg is followed and how the next one is chosen.
#include <algorithm>
#include <cmath>

#include "places/vol2/CatchWorld.h"

namespace lum {
namespace {

// Scaled by a walker's or faller's radius in chasePrey, where it turns a faller's centre height
// into the height of its lowest point.
constexpr float kCulet = 0.86166f;  // the point of the gem, below its centre, for a radius of 1
// Both are for a radius of 1 and are scaled by the walker's radius in chasePrey. kTableTop raises
// the walker's centre to the height a faller is aimed at, and kTableHalf is how far across a
// faller may be for a straight push up.
constexpr float kTableTop = 0.28f;
constexpr float kTableHalf = 0.24971f;

// Per-kind leg limits. chasePrey caps a leg at reach and wander at twice it. lowering shifts
// wander's targets down by that share of the box's half height, so dark gems keep lower than the
// others.
struct KindTunables {
  float reach;   // the longest leg after a faller
  float spread;  // where wander legs may end, as a share of the box's half height
  float lowering;
};

// Dark gems get reach 0.75, spread 0.4 and lowering -0.45; every other kind gets 1.25, 0.45 and 0.
KindTunables tunablesOf(const CatchGem& gem) {
  return gem.kind == CatchGem::DarkGem ? KindTunables{0.75f, 0.4f, -0.45f} : KindTunables{1.25f, 0.45f, 0.0f};
}

// Eases 0..1 with zero slope and zero curvature at both ends, so a leg starts and stops without a
// jolt; 0.5 maps to 0.5.
float smootherstep(float t) { return t * t * t * (10 - 15 * t + 6 * t * t); }

// `to` moved back toward `from` so that it lies no further than `most` from it.
void limitReach(float fromX, float fromY, float& toX, float& toY, float most) {
  // The d > 0 test keeps a zero-length leg from dividing by zero. For example, from (0,0) toward
  // (3,4) with most 2, d is 5 and the end becomes (1.2, 1.6).
  const float dx = toX - fromX, dy = toY - fromY;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d > most && d > 0) {
    toX = fromX + dx * (most / d);
    toY = fromY + dy * (most / d);
  }
}

}  // namespace

// A cubic Bézier whose inner control points keep the ends' x and z and split the rise evenly. The
// path therefore leaves `from` and reaches `to` moving only in y and swings across in between;
// with no rise it is a straight line.
std::array<float, 3> CatchLeg::curveAt(float u) const {
  const float dy = to[1] - from[1];
  const float p1[3] = {from[0], from[1] + dy / 2, from[2]};
  const float p2[3] = {to[0], to[1] - dy / 2, to[2]};
  const float v = 1 - u;
  std::array<float, 3> point{};
  for (int a = 0; a < 3; ++a)
    point[std::size_t(a)] = v * v * v * from[a] + 3 * v * v * u * p1[a] + 3 * v * u * u * p2[a] + u * u * u * to[a];
  return point;
}

// Cumulative length over 24 equal steps of u: arc[k] is the length up to u = k/24 and arc[24] the
// whole. at() needs this table for curved legs, so it must be rebuilt whenever a curved leg is
// set.
void CatchLeg::measureArc() {
  arc[0] = 0;
  std::array<float, 3> last = curveAt(0);
  for (int k = 1; k <= 24; ++k) {
    const std::array<float, 3> next = curveAt(float(k) / 24);
    arc[std::size_t(k)] = arc[std::size_t(k - 1)] + std::hypot(next[0] - last[0], next[1] - last[1], next[2] - last[2]);
    last = next;
  }
}

// t is the share of the leg's beats that has passed, clamped so that beats before the start hold
// at `from` and beats after the end hold at `to`.
std::array<float, 3> CatchLeg::at(double b) const {
  const float t = float(std::clamp((b - start) / length, 0.0, 1.0));
  const float s = smootherstep(t);
  if (!curved)
    return {from[0] + s * (to[0] - from[0]), from[1] + s * (to[1] - from[1]), from[2] + s * (to[2] - from[2])};
  // Curved legs ease the distance travelled, not u. The eased distance is looked up in the arc
  // table and turned back into u within its step; for example, halfway through step 5 gives u =
  // 5.5/24, so speed stays even along the curve.
  const float travelled = s * arc[24];
  int k = 23;
  for (int i = 0; i < 24; ++i) {
    if (travelled <= arc[std::size_t(i + 1)]) {
      k = i;
      break;
    }
  }
  const float piece = arc[std::size_t(k + 1)] - arc[std::size_t(k)];
  // A step of near-zero length takes its start, which avoids a division by zero.
  const float f = piece < 1e-6f ? 0.0f : std::clamp((travelled - arc[std::size_t(k)]) / piece, 0.0f, 1.0f);
  return curveAt((float(k) + f) / 24);
}

// A walker without a leg first gets a still leg at its place that ends on the next whole beat,
// lasting at least 0.05 beats; at beat 3.7 it lasts 0.3. Every later leg therefore starts on a
// beat.
void CatchWorld::walk(CatchGem& gem, double beat, float dt) {
  const float p[3] = {gem.x, gem.y, gem.z};
  if (!gem.legActive) {
    std::copy(p, p + 3, gem.leg.from);
    std::copy(p, p + 3, gem.leg.to);
    gem.leg.start = beat;
    gem.leg.length = std::max(0.05, std::floor(beat) + 1 - beat);
    gem.leg.curved = false;
    gem.gait = CatchGem::Creep;
    gem.legActive = true;
  }
  // The next leg starts where the old one ended, not at the current beat, so legs stay on the beat
  // grid even when a frame overshoots. At most one new leg is made per frame.
  if (beat >= gem.leg.start + gem.leg.length) nextLeg(gem, gem.leg.start + gem.leg.length);
  const std::array<float, 3> at = gem.leg.at(beat);
  gem.x = at[0];
  gem.y = at[1];
  gem.z = at[2];
  // The velocity is this frame's displacement over dt; shatter and moveShards read it from
  // walkers.
  gem.vx = (gem.x - p[0]) / dt;
  gem.vy = (gem.y - p[1]) / dt;
  gem.vz = (gem.z - p[2]) / dt;
  if (gem.kind == CatchGem::DarkGem) {
    gem.throbRate = 2.6f;
    // The phase wraps at 2π so it never grows without bound.
    gem.throbPhase = std::fmod(gem.throbPhase + 2.6f * dt, 6.2831854820251465f);
  }
}

// Sizes are taken at the leg's end depth. A negative width or height collapses to 0, pinning that
// coordinate to the centre.
void CatchWorld::clampIntoBox(const CatchGem& gem, float& x, float& y) const {
  const float w = boxWidth(gem.radius, gem.leg.to[2]);
  const float b = boxHeight(gem.radius, gem.leg.to[2]);
  x = std::clamp(x, -std::max(w, 0.0f), std::max(w, 0.0f));
  y = std::clamp(y, -std::max(b, 0.0f), std::max(b, 0.0f));
}

// Another walker stands within 1.1 radii of the point, or is on its way there.
bool CatchWorld::blocked(const CatchGem& gem, float x, float y) const {
  for (const CatchGem& other : gems_) {
    // Fallers, gone gems and the gem itself never block. For example, two walkers of radius 0.5
    // must be at least 1.1 apart.
    if (!other.walker() || other.gone || &other == &gem) continue;
    const float near = 1.1f * (gem.radius + other.radius);
    if (std::hypot(other.x - x, other.y - y) < near || std::hypot(other.leg.to[0] - x, other.leg.to[1] - y) < near)
      return true;
  }
  return false;
}

// The new leg starts from the old leg's end, not from the gem's current place, and keeps that
// depth. The old end is read before the leg is reset, and the reset stops an old arc table or
// other fields from leaking into the new leg.
void CatchWorld::setLeg(CatchGem& gem, double start, float toX, float toY, double length, bool curved) {
  CatchLeg& leg = gem.leg;
  const float z = leg.to[2];
  const float hereX = leg.to[0], hereY = leg.to[1];
  leg = CatchLeg{};
  leg.from[0] = hereX;
  leg.from[1] = hereY;
  leg.from[2] = z;
  leg.to[0] = toX;
  leg.to[1] = toY;
  leg.to[2] = z;
  leg.start = start;
  leg.length = length;
  leg.curved = curved;
  if (curved) leg.measureArc();
}

// Choices come in order. A dark gem in silence (silence_ >= 1) heads down toward the floor, at
// most 1.5 away, over two beats, or stays put if that spot is blocked. Otherwise the walker chases
// a faller, else wanders, else flees, and flee always sets a leg. Prey is cleared first, so only
// chasePrey can set it.
void CatchWorld::nextLeg(CatchGem& gem, double start) {
  const float hereX = gem.leg.to[0], hereY = gem.leg.to[1];
  gem.gait = CatchGem::Creep;
  gem.prey = -1;
  if (gem.kind == CatchGem::DarkGem && silence_ >= 1) {
    float toX = hereX, toY = -boxHeight(gem.radius, gem.leg.to[2]);
    limitReach(hereX, hereY, toX, toY, 1.5f);
    clampIntoBox(gem, toX, toY);
    if (blocked(gem, toX, toY)) {
      toX = hereX;
      toY = hereY;
    }
    setLeg(gem, start, toX, toY, 2, false);
    return;
  }
  if (chasePrey(gem, start, hereX, hereY)) return;
  if (wander(gem, start, hereX, hereY)) return;
  flee(gem, start, hereX, hereY);
}

// After the lowest falling faller there is room under: under it, up into it, or aside from it.
bool CatchWorld::chasePrey(CatchGem& gem, double start, float hereX, float hereY) {
  const float z = gem.leg.to[2];
  const float r = gem.radius;
  const float w = boxWidth(r, z);
  const float floor = -boxHeight(r, z);
  // beat is 1 / rate_. culetAhead predicts a faller's lowest point one beat ahead, taking its
  // speed to relax toward -1 at rate 0.55, which is where e = exp(-0.55 beat) comes from.
  const float beat = float(1.0 / rate_);
  const float e = std::exp(-0.55f * beat);
  const float reach = tunablesOf(gem).reach;
  const auto culetAhead = [&](const CatchGem& f) {
    return f.y - beat + (1 + f.vy) * (1 - e) / 0.55f - kCulet * f.radius;
  };
  std::vector<const CatchGem*> candidates;
  for (const CatchGem& f : gems_) {
    // At most 32 candidates are kept. Each is a descending faller, not above the view's top,
    // within the box's width, not the prey of another walker of the same kind, and with a
    // predicted point that still clears the floor once the walker's top and reach are allowed for.
    if (candidates.size() >= 32) break;
    if (f.kind != CatchGem::Faller || f.gone || !(f.vy < 0) || f.y > viewHalfHeight(f.z) || std::fabs(f.x) > w)
      continue;
    const bool chased = std::any_of(gems_.begin(), gems_.end(), [&](const CatchGem& other) {
      return &other != &gem && other.walker() && other.kind == gem.kind && other.prey == std::int32_t(f.id);
    });
    if (chased || culetAhead(f) - kTableTop * r - 0.3f - beat < floor) continue;
    candidates.push_back(&f);
  }
  // Lowest first; the sort is stable, so fallers at equal heights keep their list order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const CatchGem* a, const CatchGem* b) { return a->y < b->y; });
  for (const CatchGem* f : candidates) {
    const float c1 = culetAhead(*f);
    const float cx = f->x + f->vx * (1 - e) / 0.55f;
    const float c0 = f->y - kCulet * f->radius;
    const float table = hereY + kTableTop * r;
    float toX = cx, toY = c1 - kTableTop * r - 0.3f - beat;
    bool curved = true;
    // If the faller's point is already above the walker's top, the walker goes under the predicted
    // point. When the faller is within kTableHalf across and the rise is within reach, it instead
    // pushes straight up 0.08 into it. Otherwise a faller too close across makes the walker step
    // aside by g, on whichever side stays inside the box.
    if (c0 > table) {
      if (std::fabs(f->x - hereX) <= kTableHalf * r && reach >= c1 + 0.08f - table) {
        toY = c1 - kTableTop * r + 0.08f;
        curved = false;
      }
    } else {
      const float g = 1.215021f * (r + f->radius);
      if (std::fabs(cx - hereX) < g) {
        float side = cx <= hereX ? 1.0f : -1.0f;
        if (std::fabs(cx + side * g) > w) side = -side;
        toX = cx + g * side;
        toY = std::min(f->y, hereY);
      }
    }
    limitReach(hereX, hereY, toX, toY, reach);
    clampIntoBox(gem, toX, toY);
    if (blocked(gem, toX, toY)) continue;
    // Sideways moves under 0.02 stay straight. The faller becomes this walker's prey, so other
    // walkers of its kind skip it.
    setLeg(gem, start, toX, toY, 1, curved && std::fabs(toX - hereX) > 0.02f);
    gem.prey = std::int32_t(f->id);
    return true;
  }
  return false;
}

// Makes up to six random tries across the box's width and within a height band set by spread and
// lowering, each capped at twice the reach. The first unblocked try wins; a traveller, for
// example, draws y within ±0.45 of the half height.
bool CatchWorld::wander(CatchGem& gem, double start, float hereX, float hereY) {
  const KindTunables tunables = tunablesOf(gem);
  const float z = gem.leg.to[2];
  for (int attempt = 0; attempt < 6; ++attempt) {
    const float u1 = draw(), u2 = draw();
    float toX = boxWidth(gem.radius, z) * (2 * u1 - 1);
    float toY = boxHeight(gem.radius, z) * (tunables.spread * (2 * u2 - 1) + tunables.lowering);
    limitReach(hereX, hereY, toX, toY, 2 * tunables.reach);
    clampIntoBox(gem, toX, toY);
    if (blocked(gem, toX, toY)) continue;
    setLeg(gem, start, toX, toY, 2, std::fabs(toX - hereX) > 0.02f);
    return true;
  }
  return false;
}

// Boxed in: a short step away from the nearest walker.
void CatchWorld::flee(CatchGem& gem, double start, float hereX, float hereY) {
  const CatchGem* nearest = nullptr;
  float best = 0;
  for (const CatchGem& other : gems_) {
    if (!other.walker() || other.gone || &other == &gem) continue;
    const float d = std::hypot(other.x - hereX, other.y - hereY);
    if (d > 1e-5f && (nearest == nullptr || d < best)) {
      nearest = &other;
      best = d;
    }
  }
  // With no other walker at a distance, the step is 0.12 straight up. The step is not checked
  // against blocked.
  float toX = hereX, toY = hereY + 0.12f;
  if (nearest != nullptr) {
    toX = hereX + (hereX - nearest->x) / best * 0.12f;
    toY = hereY + (hereY - nearest->y) / best * 0.12f;
  }
  clampIntoBox(gem, toX, toY);
  setLeg(gem, start, toX, toY, 1, false);
}

}  // namespace lum
