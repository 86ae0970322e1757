// Each shoe's pose: the step in progress lifts and tips it, a tapping band member dances (a toe tap on the beat
// in the arc, a 32-count line dance in the line, the sneaker cameo out of step in some phrases), and every
// tapping shoe hops after a surge.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol2/FeetBand.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kQuarterTurn = kPi / 2;
// Each pose is moved back this far along its heading, times the walker's scale, so the shoe's
// origin sits behind the foot point.
constexpr double kOriginBehind = 0.08;  // of the scale, from the foot point back to the shoe's origin
// The hop is a bump over this span: zero outside it and highest 0.35 s after the surge.
constexpr double kSurgeHop = 0.7;       // seconds a hop lasts

// One foot's target in a dance row. Forward, outward and lift are later multiplied by the walker's
// scale; heel and toe are not. A stamp adds an extra lift while the foot eases into that row.
struct DanceFoot {
  double forward = 0, outward = 0, heel = 0, toe = 0, lift = 0;
  bool stamp = false;
};

// One beat of the dance; turn rotates both feet about their midpoint.
struct DanceRow {
  std::array<DanceFoot, 2> feet{};
  double turn = 0;
};

using LineDance = std::array<DanceRow, 32>;

// Heel digs right and left, toe touches behind, four stamps, toe touches to the side, steps and kicks forward,
// a quarter turn with heel digs, two stamps.
constexpr LineDance makeLineDance() {
  // Rows that are not set stay all zero, the neutral stance, so each move lasts one beat and eases
  // back on the next.
  LineDance rows{};
  const auto set = [&rows](int row, int foot, DanceFoot values) { rows[row].feet[foot] = values; };
  const DanceFoot heelDig{0.14, 0, 0.45, 0, 0, false};
  const DanceFoot toeBehind{-0.14, 0, 0, 0.5, 0, false};
  const DanceFoot stamp{0, 0, 0, 0, 0, true};
  const DanceFoot toeSide{0, 0.14, 0, 0.35, 0, false};
  const DanceFoot stepForward{0.16, 0, 0, 0, 0, false};
  const DanceFoot kick{0.2, 0, 0.3, 0, 0.06, false};
  set(0, 0, heelDig);
  set(2, 1, heelDig);
  set(4, 0, toeBehind);
  set(6, 1, toeBehind);
  set(8, 0, stamp);
  set(9, 1, stamp);
  set(10, 0, stamp);
  set(11, 1, stamp);
  set(12, 0, toeSide);
  set(14, 1, toeSide);
  set(16, 0, stepForward);
  set(18, 0, kick);
  set(20, 1, stepForward);
  set(22, 1, kick);
  // Only rows 24–27 carry the quarter turn; row 28 is zero again, so the body turns back during
  // beat 28.
  for (int row = 24; row <= 27; ++row) rows[row].turn = kQuarterTurn;
  set(25, 0, heelDig);
  set(27, 1, heelDig);
  set(29, 0, stamp);
  set(30, 1, stamp);
  return rows;
}

constexpr LineDance kLineDance = makeLineDance();

// Quintic ease with a flat start and end; q = 0.5 gives 0.5. Inputs are not clamped here.
double smoother(double q) { return q * q * q * (q * (6 * q - 15) + 10); }

// A sin⁴ pulse that is zero outside (0, 1) and 1 at q = 0.5; q = 0.25 gives 0.25. This lets
// callers pass unclamped phases.
double bump(double q) {
  if (q <= 0 || q >= 1) return 0;
  const double s = std::sin(kPi * q);
  return s * s * s * s;
}

double mix(double from, double to, double e) { return from + (to - from) * e; }

// Going through a signed 64-bit value turns negative phrase numbers into wrapped ones: −1 becomes
// 4294967295.
std::uint32_t wrapped(double whole) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)); }

struct Dance {
  double forward = 0, outward = 0, heel = 0, toe = 0, lift = 0, turn = 0;
};

Dance lineDance(double beat, int part) {
  // r is the beat folded into [0, 32), negative beats included; the min guards a rounding that
  // could yield 32.
  const double r = beat - 32 * std::floor(beat / 32);
  const int row = std::min(static_cast<int>(std::floor(r)), 31);
  const int prev = (row + 31) % 32;
  // Each beat holds the previous row for its first 0.4 and eases to the new row over the remaining
  // 0.6. For beat 33.7: r = 1.7, row 1, t = 0.5, e = 0.5, so foot 0 is halfway out of row 0's heel
  // dig, with heel 0.225.
  const double t = (r - row - 0.4) / 0.6;
  const double e = smoother(std::clamp(t, 0.0, 1.0));
  const DanceFoot& from = kLineDance[prev].feet[part];
  const DanceFoot& to = kLineDance[row].feet[part];
  Dance d;
  d.forward = mix(from.forward, to.forward, e);
  d.outward = mix(from.outward, to.outward, e);
  d.heel = mix(from.heel, to.heel, e);
  d.toe = mix(from.toe, to.toe, e);
  d.lift = mix(from.lift, to.lift, e);
  d.turn = mix(kLineDance[prev].turn, kLineDance[row].turn, e);
  // bump gets the raw t, so these extra lifts happen only inside the easing window; a turn's lift
  // adds to the others.
  if (to.stamp) {
    d.lift += 0.07 * bump(t);
  } else if (std::abs(to.forward - from.forward) + std::abs(to.outward - from.outward) > 0.01) {
    d.lift += 0.03 * bump(t);
  }
  if (std::abs(kLineDance[row].turn - kLineDance[prev].turn) > 0.01) d.lift += 0.02 * bump(t);
  return d;
}

Dance arcTap(double beat, int part, std::uint32_t kindOffset) {
  // The heel tap fills the last 0.7 of each beat and peaks 0.65 into it.
  const double q = (beat - std::floor(beat) - 0.3) / 0.7;
  // One of three patterns per 16-beat phrase: 1 taps both feet every beat, 0 taps only part 0, and
  // 2 alternates, with part 0 on odd beats and part 1 on even ones. kindOffset gives each kind its
  // own choices.
  const std::uint32_t pattern = feetPhraseHash(wrapped(std::floor(beat / 16)) + kindOffset) % 3;
  const bool odd = (static_cast<std::int64_t>(std::floor(beat)) & 1) != 0;
  const bool taps = pattern == 1 || (pattern == 0 && part == 0) || (pattern == 2 && (part == 0) == odd);
  Dance d;
  if (taps) d.heel = 0.3 * bump(q);
  return d;
}

}  // namespace

std::uint32_t feetPhraseWord(std::uint32_t n) {
  const std::uint32_t s = n * 747796405u + 2891336453u;
  // Unsigned arithmetic wraps modulo 2^32; the output shift is taken from the top four bits of s
  // and lies between 4 and 19.
  return ((s >> ((s >> 28) + 4)) ^ s) * 277803737u;
}

std::uint32_t feetPhraseHash(std::uint32_t n) {
  const std::uint32_t w = feetPhraseWord(n);
  // Folds the top ten bits into the low ones, which callers read through %3, %1000 and &1.
  return (w >> 22) ^ w;
}

void FeetBand::poseShoes(const FeetWalker& w, const FeetBandInput& input) {
  const double s = w.scale;
  const double midX = (w.feet[0].x + w.feet[1].x) / 2, midDepth = (w.feet[0].depth + w.feet[1].depth) / 2;
  // Fades the whole dance in and out: 0 while tapPos is at most 0.01 and 1 from 1 upward, so a
  // spring overshoot past 1 does not exaggerate the dance.
  const double tapWeight = smoother(std::clamp((w.tapPos - 0.01) / 0.99, 0.0, 1.0));
  const double hop = 0.1 * bump((input.time - lastSurge_) / kSurgeHop);
  double beat = input.beats;
  // Rolled per 16-beat phrase and per walker: about 35% of phrases shift the cameo's beat by 1, −2
  // or 8, which moves both its timing and the phrase it reads.
  if (w.sneakerCameo) {
    const std::uint32_t n =
        wrapped(std::floor(input.beats / 16)) * 977u + static_cast<std::uint32_t>(w.id) + kindOffset_;
    if (feetPhraseHash(n) % 1000 / 1000.0 < 0.35) {
      constexpr double kShifts[] = {1, -2, 8};
      beat += kShifts[(feetPhraseWord(n) >> 10) % 3];
    }
  }
  for (int f = 0; f < 2; ++f) {
    double x = w.feet[f].x, depth = w.feet[f].depth, heading = w.feet[f].heading;
    double stepHeight = 0, stepHeel = 0;
    // A lifted foot travels on whichever clock its step was planned on. The 1e-6 floor keeps a
    // zero-length step from dividing by zero, and feetWrap makes the heading take the shorter way
    // round.
    if (w.lifted[f]) {
      const FeetStepMotion& m = w.stepping[f];
      const double clock = m.onBeat ? input.beats : input.time;
      const double p = std::clamp((clock - m.start) / std::max(m.end - m.start, 1e-6), 0.0, 1.0);
      const double e = smoother(p);
      x = mix(m.from.x, m.to.x, e);
      depth = mix(m.from.depth, m.to.depth, e);
      heading = m.from.heading + feetWrap(m.to.heading - m.from.heading) * e;
      stepHeight = 0.05 * s * bump(p);
      stepHeel = 0.3 * bump(p);
    }
    Dance dance;
    if (tapWeight > 0) {
      int part = f;
      // In some phrases the cameo's two feet swap parts.
      if (w.sneakerCameo) {
        part = static_cast<int>((feetPhraseHash(wrapped(std::floor(beat / 16)) + kindOffset_ + 7) & 1u) ^
                                static_cast<std::uint32_t>(f));
      }
      dance = w.formationAtRest == FeetFormation::line ? lineDance(beat, part) : arcTap(beat, part, kindOffset_);
    }
    // Rotates the foot about the midpoint of the resting feet, then offsets it along the turned
    // heading. Outward is negated for foot 0 so the two feet mirror each other.
    const double turn = tapWeight * dance.turn;
    const double dx = x - midX, dDepth = depth - midDepth;
    x = midX + dx * std::cos(turn) - dDepth * std::sin(turn);
    depth = midDepth + dx * std::sin(turn) + dDepth * std::cos(turn);
    heading += turn;
    const double outward = f == 1 ? dance.outward : -dance.outward;
    x += tapWeight * s * (dance.forward * std::cos(heading) - outward * std::sin(heading));
    depth += tapWeight * s * (dance.forward * std::sin(heading) + outward * std::cos(heading));
    FeetShoePose pose;
    pose.x = static_cast<float>(x - kOriginBehind * s * std::cos(heading));
    pose.depth = static_cast<float>(depth - kOriginBehind * s * std::sin(heading));
    // The step's height is not scaled by tapWeight, so a walking shoe still lifts; the dance lift
    // and the hop are scaled by it.
    pose.height = static_cast<float>(stepHeight + tapWeight * s * (dance.lift + hop));
    pose.heading = static_cast<float>(heading);
    pose.heelLift = static_cast<float>(stepHeel + tapWeight * dance.heel);
    pose.toeLift = static_cast<float>(tapWeight * dance.toe);
    pose.scale = static_cast<float>(s);
    pose.left = f == 1 ? 1 : 0;
    pose.kind = w.kind;
    pose.colourA = w.colourA;
    pose.colourB = w.colourB;
    pose.colourC = w.colourC;
    // Two ids per walker: foot f gets 2·id + f.
    pose.id = w.id * 2 + f;
    poses_.push_back(pose);
  }
}

}  // namespace lum
