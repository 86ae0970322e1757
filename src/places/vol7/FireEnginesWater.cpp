// The water thrown by the ladder's hose and by the pumper (the drops' flight, landing and splash rings, and
// the bobbing toys they knock), and the puffs rising from the ladder engine.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol7/FireEnginesRig.h"

namespace lum {
namespace {

constexpr double kGravity = 2.4;
constexpr double kDropMargin = 0.004725;

double centred(std::uint32_t seed, std::uint32_t n, std::uint32_t kind) { return fireDraw(seed, n, kind) - 0.5; }

// The speed that throws a drop from height y0 at angle a across a distance D to the floor f.
double ballisticSpeed(double y0, double a, double distance, double floor) {
  // Solves y0 + D·tan a − g·D²/(2v²cos²a) = floor for v, the bracket held at 0.05 or more; y0 0,
  // floor -0.75, a 0.5 and D 1 give v ≈ 1.10.
  const double c = std::cos(a);
  return std::sqrt(kGravity * distance * distance / (2 * c * c * std::max(0.05, distance * std::tan(a) + y0 - floor)));
}

// The next dead slot in ring order from `next`, which moves past the last slot looked at; null with none.
template <std::size_t N>
FireDrop* takeSlot(std::array<FireDrop, N>& slots, std::int32_t& next) {
  for (std::size_t looked = 0; looked < N; ++looked) {
    FireDrop& slot = slots[(std::size_t(next) + looked) % N];
    if (!slot.live) {
      next = std::int32_t((std::size_t(next) + looked + 1) % N);
      return &slot;
    }
  }
  next = std::int32_t(std::size_t(next) % N);
  return nullptr;
}

}  // namespace

// Flies a candidate drop with flyDrops' step order at the frame's dt for up to 2.6 s; it is clear
// once it falls past its floor or leaves the forecast's overall box to the right or below by
// radius plus 0.07, and blocked at the first step with negative clearance.
bool FireEnginesRig::pathIsClear(double x, double y, double vx, double vy, double floor, double radius,
                                 double d) const {
  const double r = radius + kDropMargin;
  for (int k = 1; k * d <= 2.6; ++k) {
    vy -= kGravity * d;
    y += vy * d;
    x += vx * d;
    if (y < floor && vy < 0) return true;
    if (x - r - 0.07 > forecast.overall.right || (vy < 0 && y + r + 0.07 < forecast.overall.bottom)) return true;
    if (pointClearance(forecast, x, y, r, k * d) < 0) return false;
  }
  return true;
}

void FireEnginesRig::throwHoseDrops(double d) {
  // The nozzle sits length + 0.076 along the ladder; aimStream gets its height without squash, as
  // the planner adds both squash extremes itself.
  const double s = length.value + 0.076;
  const double nx = -0.873 + s * std::cos(elevation.value);
  const double ny = squash.value - 0.257 + s * std::sin(elevation.value);
  aimStream(nx, ny - squash.value, 0.12 + 0.35 * elevation.value, d);
  // Spray 0.5 at full permission gives 70·0.5^1.3 ≈ 28 drops/s; the cap of 4 limits a frame to
  // four drops.
  const double rate = sprayLevel > 0.06 ? 70 * std::pow(sprayLevel, 1.3) * permission : 0.0;
  sprayAccumulator = std::min(4.0, sprayAccumulator + d * rate);
  while (sprayAccumulator >= 1) {
    sprayAccumulator -= 1;
    const std::uint32_t n = dropCount++;
    // Draws are keyed by the drop's index, which advances even for drops skipped while the stream
    // is off or the path blocked.
    const double floor = -0.75 + 0.03 * centred(seed, n, 0x0BD794D6u);
    const double angle = 0.12 + 0.35 * elevation.value + 0.06 * centred(seed, n, 0x91C35F41u);
    const double radius = 0.015 + 0.009 * fireDraw(seed, n, 0x9D9AF417u);
    if (!streamOn) continue;
    const double target = aim + 0.1 * centred(seed, n, 0x85EBCA6Bu);
    const double speed = ballisticSpeed(ny, angle, std::max(0.15, target - nx), floor);
    const double vx = speed * std::cos(angle), vy = speed * std::sin(angle);
    if (!pathIsClear(nx, ny, vx, vy, floor, radius, d)) continue;
    FireDrop* slot = takeSlot(drops, dropNext);
    if (!slot) break;
    *slot = {nx, ny, vx, vy, floor, radius, true};
    ++dropsThrown;
  }
}

void FireEnginesRig::throwPumperDrops(double d) {
  double rate = 0;
  // Only in act 5, stage 1, with sound: 9.6 to 24 drops/s, faded in over the first second and out
  // toward t = 16; otherwise the accumulator is emptied so no burst waits.
  if (act == 5 && stage == 1 && quickLevel >= 0.04) {
    const double t = actClock - stageStart;
    rate = 24 * (0.4 + 0.6 * std::min(level, 1.0)) * fireSmoother(t) * fireSmoother(16 - t);
  }
  if (rate <= 0) {
    pumperSprayAccumulator = 0;
    return;
  }
  pumperSprayAccumulator = std::min(3.0, pumperSprayAccumulator + rate * d);
  const double g = fireSmoother(act5Amount) * 1.9 - 1.35;
  // The spout turns with act5Amount over -1.35 to 0.55 rad, using the pumper frame's 0.9 scale and
  // -0.4 offset without squash or tilt.
  const double mx = pumperX + 0.9 * (0.06 + 0.085 * std::cos(g));
  const double my = -0.4 + 0.9 * (0.2 + 0.085 * std::sin(g));
  while (pumperSprayAccumulator >= 1) {
    pumperSprayAccumulator -= 1;
    // The index advances only when a drop is placed, so one refused for want of a slot reuses its
    // draws; pumper drops get no path test.
    const std::uint32_t n = std::uint32_t(pumperDropCount);
    const double target = 0.76 + 0.2 * centred(seed, n, 0xFC579AC7u);
    const double floor = -0.75 + 0.03 * centred(seed, n, 0x82436532u);
    const double angle = 0.5 + 0.1 * centred(seed, n, 0x082F2F9Du);
    const double radius = 0.013 + 0.007 * fireDraw(seed, n, 0x8E1AFA08u);
    FireDrop* slot = takeSlot(pumperDrops, pumperDropNext);
    if (!slot) break;
    const double speed = ballisticSpeed(my, angle, std::max(0.15, target - mx), floor);
    *slot = {mx, my, speed * std::cos(angle), speed * std::sin(angle), floor, radius, true};
    ++dropsThrown;
    ++pumperDropCount;
  }
}

void FireEnginesRig::flyDrops(double d) {
  const auto fly = [&](FireDrop& drop, bool fromHose) {
    if (!drop.live) return;
    drop.vy -= kGravity * d;
    drop.x += drop.vx * d;
    drop.y += drop.vy * d;
    // A drop lands once at or below its floor while falling, leaving a puddle in a ring that
    // overwrites the oldest.
    if (!(drop.floor >= drop.y && drop.vy < 0)) return;
    drop.live = false;
    ++dropsLanded;
    puddles[puddleNext] = {drop.x, drop.floor, 0, true};
    puddleNext = (puddleNext + 1) % std::int32_t(puddles.size());
    // Landings inside the ellipse of half sizes 0.42 by 0.13 around (0.62, -0.79) knock the toys:
    // x 0.8 on floor -0.75 gives 0.18 + 0.09 < 1. Hose drops rock by which side of 0.69 they land;
    // pumper drops alternate with dropsLanded.
    const double across = (drop.x - 0.62) / 0.42, up = (drop.floor + 0.79) / 0.13;
    if (across * across + up * up >= 1) return;
    // The bobbing toys are knocked by what lands on them.
    toyBob.speed += 0.02;
    if (fromHose) toyRock.speed += drop.x < 0.69 ? -0.25 : 0.25;
    else toyRock.speed += dropsLanded % 2 != 0 ? 0.12 : -0.12;
  };
  for (FireDrop& drop : drops) fly(drop, true);
  for (FireDrop& drop : pumperDrops) fly(drop, false);
  for (FirePuddle& puddle : puddles) {
    if (!puddle.live) continue;
    puddle.age += d;
    puddle.live = puddle.age < 0.5;
  }
}

void FireEnginesRig::waterStep(double d) {
  throwHoseDrops(d);
  throwPumperDrops(d);
  flyDrops(d);
}

void FireEnginesRig::puffStep(const FireEnginesInput& in, double d) {
  if (in.kick && level > 0.05) {
    // A kick strength over 1 counts as 1, a positive one as 0.3 or more, none as 0.7; each kick
    // adds 3·s puffs and loudness 6·level² per second.
    const double s = in.kickStrength > 1 ? 1.0 : (in.kickStrength > 0 ? std::max(0.3, double(in.kickStrength)) : 0.7);
    puffAccumulator += 3 * s;
  }
  puffAccumulator = std::min(4.0, puffAccumulator + 6 * d * level * level);
  while (puffAccumulator >= 1) {
    puffAccumulator -= 1;
    const auto dead = std::find_if(puffs.begin(), puffs.end(), [](const FirePuff& p) { return !p.live; });
    // With every puff live the accumulated puffs are dropped, not kept.
    if (dead == puffs.end()) {
      puffAccumulator = 0;
      break;
    }
    // New puffs start at a fixed point on the ladder engine that moves with squash.
    const std::uint32_t n = puffCount++;
    *dead = {-0.4015,
             squash.value - 0.2455,
             0,
             0.08 + 0.1 * fireDraw(seed, n, 0xC121B299u),
             0.3 + 0.12 * fireDraw(seed, n, 0x470D7D04u),
             0.022 + (0.018 + 0.03 * level) * fireDraw(seed, n, 0xCCF9476Fu),
             fireDraw(seed, n, 0x52E511DAu),
             0.55 + 0.65 * fireDraw(seed, n, 0xD8D0DC45u),
             true};
  }
  // Velocities relax with time constant 0.6 s, sideways toward 0 and upward toward 0.11; a puff
  // dies after rising its reach or passing y = 1.02.
  const double k = std::exp(-d / 0.6);
  for (FirePuff& puff : puffs) {
    if (!puff.live) continue;
    puff.vx *= k;
    puff.vy = 0.11 + (puff.vy - 0.11) * k;
    puff.x += puff.vx * d;
    puff.y += puff.vy * d;
    puff.travelled += std::abs(puff.vy) * d;
    puff.live = puff.travelled < puff.reach && puff.y < 1.02;
  }
}

}  // namespace lum
