/*
 * Moves every bead along its wire, frame by frame. `step` places the beads on its first call, caps
 * the frame at 0.1 s and cuts it into sub-steps of at most 1/120 s. It then starts travels,
 * updates the wait times, kicks and spacing once per frame, and runs `moveWire` for each wire in
 * each sub-step. `moveWire` advances the travel, pulls each bead toward its target on a spring,
 * and then calls `settleContacts` three times and `shareSpeeds` once. `beads` is indexed by global
 * bead number, and each wire owns the range from `firstBeadOf(i)` to `firstBeadOf(i) +
 * beadsOn(i)`. `ear.reversed` chooses which end a wire rests at, and only `startTravel` flips it.
 */
#include "places/vol7/BeadMazeMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Space kept clear at each end of a wire (`kEndMargin`), between packed beads (`kGap`), and as the
// tolerance for "touching" (`kTouch`).
constexpr double kEndMargin = 0.08;
constexpr double kGap = 0.006;
constexpr double kTouch = 0.0001;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// Contact speeds up to 0.1 give no squash. Above that the kick is 1.2 times the excess, capped at
// 1.8. A speed of 0.6 gives 0.6.
double bump(double x) { return x > 0.1 ? 1.2 * std::min(1.5, x - 0.1) : 0.0; }

// `along` is used as a half-length: a bead's centre sits `along(b)` from whatever it packs
// against.
double along(std::uint32_t b) { return beadTable()[b].along; }

// The centre-to-centre distance of touching neighbours, formed in single precision as the beads' sizes are.
double pairReach(std::uint32_t k) { return double(beadTable()[k].along + beadTable()[k + 1].along + 0.006f); }

// The farthest the wire's first bead may go toward the wire's end.
double endStop(const BeadWire& wire, std::uint32_t i) {
  return double(wire.length) - kEndMargin - along(firstBeadOf(i));
}

// The nearest the wire's last bead may come to the wire's start.
double startStop(std::uint32_t i) { return kEndMargin + along(firstBeadOf(i) + beadsOn(i) - 1); }

// Linear scan over the wires. It needs `firstBeadOf` to rise with the wire index.
std::uint32_t wireOf(std::uint32_t b) {
  std::uint32_t i = 0;
  while (i + 1 < kBeadWires && firstBeadOf(i + 1) <= b) ++i;
  return i;
}

}  // namespace

// Unreversed, the wire's last bead rests at the start and each earlier bead sits one packed extent
// further along. For example, with three beads of along 0.05, the last bead is at 0.13, the middle
// one at 0.236 and the first at 0.342. Reversed, the first bead rests at the end and the later
// beads pack back from it.
double BeadMazeMotion::restingPlace(std::uint32_t b, double length, bool reversed) {
  const std::uint32_t i = wireOf(b);
  const std::uint32_t first = firstBeadOf(i);
  const std::uint32_t end = first + beadsOn(i);
  double packed = 0;
  if (reversed) {
    for (std::uint32_t k = first; k < b; ++k) packed += 2 * along(k) + kGap;
    return length - kEndMargin - along(b) - packed;
  }
  for (std::uint32_t k = b + 1; k < end; ++k) packed += 2 * along(k) + kGap;
  return kEndMargin + along(b) + packed;
}

double BeadMazeMotion::travelDistance(const BeadWire& wire, std::uint32_t i) {
  // Never less than `kGap`, even when the packed beads fill the wire.
  return kGap + std::max(0.0, double(wire.length) - double(packedLength(i)));
}

std::uint32_t BeadMazeMotion::subSteps(double dtc) {
  // Equal to ceil(dtc × 120), at least 1. The 1e-9 stops an exact multiple from gaining a step. At
  // 1/60 s this gives 2 sub-steps, and at 0.1 s it gives 12.
  return std::max(1u, static_cast<std::uint32_t>(std::ceil(dtc / (1.0 / 120.0) - 1e-9)));
}

void BeadMazeMotion::place(const BeadWires& wires, const std::array<bool, kBeadWires>& reversed) {
  for (std::uint32_t b = 0; b < kBeads; ++b) {
    const std::uint32_t i = wireOf(b);
    // Every bead starts at rest, with zero speed, squash and spin.
    beads[b] = BeadState{restingPlace(b, wires[i].length, reversed[i]), 0, 0, 0, 0};
  }
  placed = true;
  travelling.fill(false);
  progress.fill(0);
  // A wait of 3 makes every wire eligible straight away.
  wait.fill(3);
  spacing = 0.02;
}

bool BeadMazeMotion::eligible(const BeadMazeEar& ear, std::uint32_t i) const {
  return !travelling[i] && ear.active[i] && wait[i] >= 3;
}

std::optional<std::uint32_t> BeadMazeMotion::longestWaiting(const BeadMazeEar& ear) const {
  std::optional<std::uint32_t> chosen;
  for (std::uint32_t j = 0; j < kBeadWires; ++j) {
    const std::uint32_t i = (ear.lead + j) % kBeadWires;
    // The scan starts at the lead wire. Because the test is strictly greater, a tie goes to the
    // first wire after the lead in that order.
    if (eligible(ear, i) && (!chosen || wait[i] > wait[*chosen] + 1e-9)) chosen = i;
  }
  return chosen;
}

std::optional<std::uint32_t> BeadMazeMotion::eagerWire(const BeadMazeEar& ear, bool noneTravelling,
                                                       std::optional<std::uint32_t> best) const {
  std::optional<std::uint32_t> chosen;
  for (std::uint32_t j = 0; j < kBeadWires; ++j) {
    const std::uint32_t i = (ear.lead + j) % kBeadWires;
    // A wire wants to travel when it has three strikes (the tolerance absorbs rounding), or when
    // it was struck and either no wire is travelling or it is the longest-waiting wire.
    const bool wants = ear.strikes[i] >= 2.999999999 || (ear.struck[i] && (noneTravelling || best == i));
    if (eligible(ear, i) && wants && (!chosen || wait[i] > wait[*chosen] + 1e-9)) chosen = i;
  }
  return chosen;
}

void BeadMazeMotion::startTravel(BeadMazeEar& ear, std::uint32_t i) {
  // The targets move to the other end at once. Progress restarts at 0, and `moveWire` uses it to
  // hold the beads back at their old end.
  ear.reversed[i] = !ear.reversed[i];
  travelling[i] = true;
  progress[i] = 0;
  ear.strikes[i] = 0;
}

void BeadMazeMotion::startTravels(const BeadWires& wires, BeadMazeEar& ear) {
  if (!ear.present) return;
  std::uint32_t count = 0;
  bool half = true;
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    if (!travelling[i]) continue;
    ++count;
    // `half` holds when every travelling wire is past half its run. For example, with distance 1,
    // 4 beads and spacing 0.03, half the run is 0.5 × 1.09 = 0.545.
    half = half && progress[i] >= 0.5 * (travelDistance(wires[i], i) + (beadsOn(i) - 1) * spacing);
  }
  if (ear.leadChanged && !travelling[ear.lead] && ear.active[ear.lead] && count < 2) {
    startTravel(ear, ear.lead);
    ++count;
    half = false;
  }
  // Section 1 may start two more travels, sections 3 and 4 may start one, and every other section
  // starts none. None of these can exceed two travelling wires.
  const int extra = ear.section == 1 ? 2 : (ear.section == 3 || ear.section == 4) ? 1 : 0;
  for (int k = 0; k < extra && count < 2; ++k) {
    const std::optional<std::uint32_t> wire = longestWaiting(ear);
    if (!wire) break;
    startTravel(ear, *wire);
    ++count;
    half = false;
  }
  // A travel started in this call clears `half`, so an eager start never follows it in the same
  // frame.
  if (count >= 2 || (count >= 1 && !half)) return;
  const std::optional<std::uint32_t> eager = eagerWire(ear, count == 0, longestWaiting(ear));
  if (eager) startTravel(ear, *eager);
}

void BeadMazeMotion::kickBeads(const BeadMazeEar& ear) {
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    // Beads on a travelling wire are nudged toward the end they are heading for. Beads on a
    // resting wire are nudged off the end they rest at.
    const double dir = ear.reversed[i] ? 1.0 : -1.0;
    const double w = clamp01(ear.weight[i]);
    for (std::uint32_t b = firstBeadOf(i); b < firstBeadOf(i) + beadsOn(i); ++b) {
      // The squash kick is 0.45 at weight 0 and 3 at weight 1.
      beads[b].squashSpeed += 3 * (0.15 + 0.85 * w);
      beads[b].v += 0.55 * w * (travelling[i] ? dir : -dir);
    }
  }
}

void BeadMazeMotion::step(const BeadWires& wires, BeadMazeEar& ear, double dt) {
  if (!placed) place(wires, ear.reversed);
  // Placing comes before the `dt` check, so even a zero-length first frame places the beads.
  if (!std::isfinite(dt) || dt <= 0) return;
  // With the cap, a long pause costs at most 12 sub-steps. A frame of 0.05 s gives 6 sub-steps of
  // about 0.0083 s.
  const double dtc = std::min(dt, 0.1);
  const std::uint32_t n = subSteps(dtc);
  const double h = dtc / n;
  startTravels(wires, ear);
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    // Only resting wires wait, only while the ear is present, and the wait is capped at
    // `kMaxWait`.
    if (!travelling[i] && ear.present) wait[i] = std::min(kMaxWait, wait[i] + dtc);
  }
  if (ear.kickHeard) kickBeads(ear);
  // Spacing runs from 0.02 at hearing level 0 to 0.08 at level 1.
  if (ear.present) spacing = 0.05 * (0.4 + 1.2 * clamp01(ear.hearingLevel));
  for (std::uint32_t sub = 0; sub < n; ++sub) {
    for (std::uint32_t i = 0; i < kBeadWires; ++i) moveWire(wires[i], ear, i, h);
  }
}

void BeadMazeMotion::moveWire(const BeadWire& wire, const BeadMazeEar& ear, std::uint32_t i, double h) {
  // The speed cap runs from 1.43 to 2.6 as the weight goes from 0 to 1.
  const double vmax = 2.6 * (0.55 + 0.45 * clamp01(ear.weight[i]));
  const double distance = travelDistance(wire, i);
  const std::uint32_t count = beadsOn(i);
  if (travelling[i]) {
    // Without the ear the speed is 0, so a travel freezes where it is.
    const double speed = ear.present ? (0.14 + 0.28 * clamp01(ear.drive[i])) * 2.6 * (1 - 0.7 * clamp01(ear.calm)) *
                                           (1 + 0.25 * clamp01(ear.lively))
                                     : 0.0;
    progress[i] += h * speed;
    // The travel ends once the bead that trails the most, lagging by `(count - 1) * spacing`, has
    // also covered the whole distance.
    if (progress[i] >= (count - 1) * spacing + distance) {
      travelling[i] = false;
      progress[i] = 0;
      wait[i] = 0;
    }
  }
  const bool flag = ear.reversed[i];
  for (std::uint32_t m = 0; m < count; ++m) {
    BeadState& bead = beads[firstBeadOf(i) + m];
    double target = restingPlace(firstBeadOf(i) + m, wire.length, flag);
    if (travelling[i]) {
      // The bead nearest the destination has lag 0 and moves first, and each bead behind it starts
      // `spacing` later.
      const double lag = flag ? m : count - 1 - m;
      const double e = std::clamp(progress[i] - spacing * lag, 0.0, distance);
      // The target is moved back toward the old end by the part of the distance not yet covered.
      target += flag ? -(distance - e) : distance - e;
    }
    const BeadVec t = sampleWire(wire, bead.s).tangent;
    // The spring pulls toward the target with stiffness 16 and damping 6.5, and the tangent's y
    // term pulls the bead downhill. The new speed is then used for the position.
    bead.v = std::clamp(bead.v + h * (16 * (target - bead.s) - 6.5 * bead.v - 2.4 * t.y), -vmax, vmax);
    const double next = bead.s + h * bead.v;
    const double across = beadTable()[firstBeadOf(i) + m].across;
    // Spin grows with the distance rolled over the bead's across size, limited to 6 rad per
    // second. `fmod` keeps it inside ±2π.
    bead.spin =
        std::fmod(bead.spin + std::clamp((next - bead.s) * 0.55 / std::max(0.001, across), -6 * h, 6 * h),
                  2 * std::numbers::pi);
    bead.s = next;
    // A damped spring (stiffness 300, damping 15) brings the squash back to 0.
    bead.squashSpeed += h * (-300 * bead.squash - 15 * bead.squashSpeed);
    bead.squash = std::clamp(bead.squash + h * bead.squashSpeed, -0.16, 0.16);
  }
  // Three passes let pushes spread along a train of several touching beads.
  for (int pass = 0; pass < 3; ++pass) settleContacts(wire, i);
  shareSpeeds(wire, i);
}

void BeadMazeMotion::settleContacts(const BeadWire& wire, std::uint32_t i) {
  const std::uint32_t first = firstBeadOf(i);
  const std::uint32_t last = first + beadsOn(i) - 1;
  BeadState& front = beads[first];
  if (front.s > endStop(wire, i)) {
    front.squashSpeed += bump(std::fabs(front.v));
    front.s = endStop(wire, i);
    // This is not a bounce. Outward speed becomes 0, and inward speed keeps 20%.
    front.v = 0.2 * std::min(0.0, front.v);
  }
  BeadState& back = beads[last];
  if (back.s < startStop(i)) {
    back.squashSpeed += bump(std::fabs(back.v));
    back.s = startStop(i);
    back.v = 0.2 * std::max(0.0, back.v);
  }
  for (std::uint32_t k = first; k < last; ++k) {
    BeadState& ahead = beads[k];
    BeadState& behind = beads[k + 1];
    // Bead k is ahead of bead k+1. For example, with ahead at 0.5, behind at 0.42 and a reach of
    // 0.106, the overlap is 0.026, and each bead moves 0.013.
    const double overlap = behind.s - ahead.s + pairReach(k);
    if (overlap <= 0) continue;
    ahead.s += overlap / 2;
    behind.s -= overlap / 2;
    const double closing = behind.v - ahead.v;
    if (closing > 0) {
      const double meanSpeed = (ahead.v + behind.v) / 2;
      // Closing neighbours leave with their mean speed, as equal masses would.
      ahead.v = behind.v = meanSpeed;
      ahead.squashSpeed += 0.75 * bump(closing);
      behind.squashSpeed += 0.75 * bump(closing);
    }
  }
}

// Beads in touch move as one: a push up the wire passes forward through the train, and a bead stopped at the
// end holds back those behind it.
void BeadMazeMotion::shareSpeeds(const BeadWire& wire, std::uint32_t i) {
  const std::uint32_t first = firstBeadOf(i);
  const std::uint32_t last = first + beadsOn(i) - 1;
  if (beads[last].s <= startStop(i) + kTouch && beads[last].v < 0) beads[last].v = 0;
  auto touching = [&](std::uint32_t k) { return beads[k].s - beads[k + 1].s <= pairReach(k) + kTouch; };
  // The sweep runs from back to front, so a push from the last bead reaches every touching bead
  // ahead of it.
  for (std::uint32_t k = last; k-- > first;) {
    if (touching(k) && beads[k + 1].v > beads[k].v) beads[k].v = beads[k + 1].v;
  }
  if (beads[first].s >= endStop(wire, i) - kTouch && beads[first].v > 0) beads[first].v = 0;
  // The sweep runs from front to back, so a bead held at the end also slows every touching bead
  // behind it.
  for (std::uint32_t k = first; k < last; ++k) {
    if (touching(k) && beads[k + 1].v > beads[k].v) beads[k + 1].v = beads[k].v;
  }
}

}  // namespace lum
