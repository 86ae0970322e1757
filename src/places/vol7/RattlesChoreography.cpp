// The slow side of the rattles and their two inner mechanisms: which rattle is featured, barrel turns, sleep,
// marks and bubbles once a step; the sliding rings and the tumbling beads once a substep.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/common/BusyBoxFrame.h"
#include "places/vol7/RattlesState.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
// An rms at or below this, or NaN, counts as quiet.
constexpr double kQuietRms = 0.004;
constexpr double kMarkReached = 1e-3;

// The barrel's inside in the beads' frame: the segment from -1.1 to 1.1 along x widened by this much.
constexpr double kBarrelHalfLength = 1.1;
constexpr double kBarrelRadius = 0.59;
// The least distance between two bead centres.
constexpr double kBeadSpacing = 0.54;

// Sections 1, 3 and 4 can swap the featured rattle and turn the barrel.
bool bigSection(std::int32_t section) { return section == 1 || section == 3 || section == 4; }
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Keeps a ring inside [lo, hi], turning it back at a third of its speed.
void keepWithin(double& at, double& speed, double lo, double hi) {
  if (at < lo || at > hi) {
    at = std::clamp(at, lo, hi);
    // For example, a ring hitting a bound at speed 0.5 leaves at -0.15.
    speed *= -0.3;
  }
}

// Keeps two neighbouring rings at least 0.42 apart, moving them together.
void keepApart(double& a, double& speedA, double& b, double& speedB) {
  // For example, a = 0 and b = 0.3 share middle 0.15 and move to -0.06 and 0.36.
  if (b - a >= 0.42) return;
  const double middle = 0.5 * (a + b);
  a = middle - 0.21;
  b = middle + 0.21;
  speedA = speedB = 0.5 * (speedA + speedB);
}

}  // namespace

void RattlesState::choreograph(const RattlesInput& in, double b, double db, double h) {
  swapTimer += h;
  changeSpots(in, b);
  // A move lasts at most 2.5 s or 4 beats, whichever is shorter. Running after changeSpots, this
  // also advances a move that just began.
  const double rate = std::max(h / 2.5, db / 4);
  for (double& progress : moveProgress) {
    if (progress < 1) progress = std::min(1.0, progress + rate);
  }
  for (int k = 0; k < kRattles; ++k) {
    // The weight eases toward 1 in the featured spot and 0.35 elsewhere, with a 1.5 s time
    // constant.
    weight[k] += ((spot[k] == kFeaturedSpot ? 1.0 : 0.35) - weight[k]) * (1 - std::exp(-h / 1.5));
  }
  const bool quiet = !(in.rms > kQuietRms);
  restOrSleep(in.rms, h);
  if (!quiet) playTime += h;
  // A true result means a turn has started or is still running, so turnBarrel advances it.
  if (decideTurn(in, b, quiet)) turnBarrel(h);
  easeMarks(h);
  blowBubble(in, b);
  raiseBubbles(in, h);
}

void RattlesState::changeSpots(const RattlesInput& in, double b) {
  if (!bigSection(in.section)) return;
  const int g = int(std::find(spot.begin(), spot.end(), kFeaturedSpot) - spot.begin());
  // A swap needs a featured rattle, 40 beats and 20 s since the last swap, and a featured rattle
  // that has finished moving.
  if (g >= kRattles || b - lastSwapBeat < 40 || swapTimer < 20 || moveProgress[g] < 1) return;
  const double u = busyDraw(orderRandom);
  // The partner is one to five places after g, so it is never g itself. For g = 4 and u = 0.5 this
  // is (4 + 2 + 1) % 6 = 1.
  const int m = (g + std::min(int(std::floor(5 * u)), 4) + 1) % kRattles;
  if (moveProgress[m] < 1) return;
  fromSpot[g] = spot[g];
  fromSpot[m] = spot[m];
  moveProgress[g] = moveProgress[m] = 0;
  std::swap(spot[g], spot[m]);
  marks[g] += 1;  // the rattle leaving the featured spot gets a mark
  lastSwapBeat = b;
  swapTimer = 0;
}

void RattlesState::restOrSleep(double rms, double h) {
  const bool quiet = !(rms > kQuietRms);
  // Any sound resets the quiet time. After more than 2 quiet seconds, asleep eases toward 1 with a
  // 1.2 s time constant.
  quietTime = quiet ? quietTime + h : 0.0;
  asleep += ((quietTime > 2 ? 1.0 : 0.0) - asleep) * (1 - std::exp(-h / 1.2));
}

bool RattlesState::decideTurn(const RattlesInput& in, double b, bool quiet) {
  // A kick starts a turn only when it is strong (3 or more), the swell is at least 0.75, and play
  // has run 45 s.
  const bool byKick = in.kick && std::isfinite(in.kickStrength) && swell >= 0.75 && in.kickStrength >= 3 &&
                      playTime >= 45;
  const bool want = bigSection(in.section) || byKick;
  const bool trigger = (want && playTime >= 30 && b - lastTurnBeat >= 48 && turnProgress >= 1) || turnPending;
  const bool moving = std::any_of(moveProgress.begin(), moveProgress.end(), [](double p) { return p < 1; });
  if (quiet || turnProgress < 1 || moving || !trigger) {
    // A trigger that cannot start yet, because it is quiet, a turn is running or spots are moving,
    // is kept for a later step unless the rattles are mostly asleep.
    turnPending = trigger && asleep < 0.5;
    return turnProgress < 1;
  }
  turnFrom = barrelAngle;
  turnTo = barrelAngle + kPi * turnDirection;
  lastTurnBeat = b;
  playTime = 0;
  turnPending = false;
  turnProgress = 0;
  return true;
}

void RattlesState::turnBarrel(double h) {
  turnProgress = std::min(1.0, turnProgress + h / 5.5);
  const double p = turnProgress;
  // This is the smootherstep 6p⁵ - 15p⁴ + 10p³, which starts and ends with zero speed and gives
  // 0.5 at p = 0.5.
  barrelAngle = turnFrom + (turnTo - turnFrom) * p * p * p * (10 - 15 * p + 6 * p * p);
  if (turnProgress < 1) return;
  // Half a turn leaves the barrel looking as before, so its frame turns back with the beads in it.
  barrelAngle = 0;
  // Negating both coordinates and velocities is a half-turn about the origin, so the beads keep
  // their places on screen while the angle returns to 0.
  for (RattleBead& bead : beads) bead = {-bead.x, -bead.y, -bead.vx, -bead.vy};
  // Consecutive turns alternate direction.
  turnDirection = -turnDirection;
}

void RattlesState::easeMarks(double h) {
  for (int k = 0; k < kRattles; ++k) {
    // For example, marks 6 and shown 5.9995 wrap to 0 and -0.0005, which still eases up to 0.
    marksShown[k] += (marks[k] - marksShown[k]) * (1 - std::exp(-h / 0.9));
    // An eased count only creeps toward six and can stall a rounding step below it; within a thousandth it
    // draws the same, so both wrap there.
    if (marksShown[k] >= 6 - kMarkReached && marks[k] >= 6) {
      marksShown[k] -= 6;
      marks[k] -= 6;
    }
  }
}

void RattlesState::blowBubble(const RattlesInput& in, double b) {
  // A bubble needs an onset with audible sound, and a gap of 4 beats when the swell is above 0.75
  // or 8 otherwise. With every slot taken, the bubble is skipped.
  if (!in.onset || !std::isfinite(in.rms) || in.rms <= kQuietRms) return;
  if (b - lastBubbleBeat < (swell > 0.75 ? 4 : 8)) return;
  const auto free = std::find_if(bubbles.begin(), bubbles.end(), [](const RattleBubble& e) { return !e.active; });
  if (free == bubbles.end()) return;
  const double u1 = busyDraw(orderRandom);
  const double u2 = busyDraw(orderRandom);
  const double u3 = busyDraw(orderRandom);
  const double widen = finiteOrZero(in.widen);
  free->x = (2 * u1 - 1) * 0.85 * std::clamp(finiteOrZero(in.aspect), 1.0, 3.0);
  // A new bubble starts just below the stage's bottom edge, which drops further on a widened
  // stage.
  free->y = widen < 1 ? -1.12 : -(widen + 0.12);
  free->size = 0.05 + 0.04 * u2;
  free->age = 0;
  free->phase = 2 * kPi * u3;
  free->active = true;
  lastBubbleBeat = b;
}

void RattlesState::raiseBubbles(const RattlesInput& in, double h) {
  const double speed = 0.08 * (1 + swell);
  const double top = std::max(1.0, finiteOrZero(in.widen));
  for (RattleBubble& bubble : bubbles) {
    if (!bubble.active) continue;
    bubble.age += h;
    // Size 0.05 rises at 1.2 times the base speed, and size 0.09 at 1.1.
    bubble.y += h * speed * (1.2 - 2.5 * (bubble.size - 0.05));  // small ones rise faster
    // A bubble is retired once it passes two of its sizes above the stage top.
    bubble.active = bubble.y < top + 2 * bubble.size;
  }
}

void RattlesState::slideRings(double rock, double dt) {
  for (int i = 0; i < 3; ++i) {
    // Rocking pushes the rings along with -22·sin(rock), damped by 2.5 times their speed.
    ringSpeeds[i] += dt * (-22 * std::sin(rock) - 2.5 * ringSpeeds[i]);
    rings[i] += dt * ringSpeeds[i];
  }
  // A second pass catches a ring that keepApart pushed back out of its range.
  for (int pass = 0; pass < 2; ++pass) {
    keepWithin(rings[0], ringSpeeds[0], -0.57, -0.27);
    keepWithin(rings[1], ringSpeeds[1], -0.15, 0.15);
    keepWithin(rings[2], ringSpeeds[2], 0.27, 0.57);
    keepApart(rings[0], ringSpeeds[0], rings[1], ringSpeeds[1]);
    keepApart(rings[1], ringSpeeds[1], rings[2], ringSpeeds[2]);
  }
}

// Works on positions: gravity along -(sR, cR) moves the beads, then two passes separate pairs and
// push beads back inside the capsule, a segment ±1.1 long with radius 0.59. Velocities are then
// recomputed from the net displacement, so every correction also becomes motion.
void RattlesState::tumbleBeads(double dt, double sR, double cR) {
  std::array<RattleBead, kRattleBeads> before = beads;
  std::array<double, kRattleBeads> hitSpeed{};
  std::array<double, kRattleBeads> hitX{};
  std::array<double, kRattleBeads> hitY{};
  for (RattleBead& bead : beads) {
    bead.vx += dt * -26 * sR;
    bead.vy += dt * -26 * cR;
    bead.x += dt * bead.vx;
    bead.y += dt * bead.vy;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kRattleBeads - 1; ++i) {
      for (int j = i + 1; j < kRattleBeads; ++j) {
        const double ex = beads[j].x - beads[i].x;
        const double ey = beads[j].y - beads[i].y;
        const double d = std::hypot(ex, ey);
        // Coincident beads have no direction to separate along and are left as they are.
        if (d <= 1e-6 || d >= kBeadSpacing) continue;
        // Each bead takes half the overlap: at d = 0.44 each moves 0.05 apart.
        const double push = 0.5 * (kBeadSpacing - d) / d;
        beads[i].x -= push * ex;
        beads[i].y -= push * ey;
        beads[j].x += push * ex;
        beads[j].y += push * ey;
      }
    }
    for (int m = 0; m < kRattleBeads; ++m) {
      RattleBead& bead = beads[m];
      const double cx = std::clamp(bead.x, -kBarrelHalfLength, kBarrelHalfLength);
      const double ex = bead.x - cx;
      const double ey = bead.y;
      const double d = std::hypot(ex, ey);
      if (d <= kBarrelRadius || d <= 1e-9) continue;
      const double nx = ex / d;
      const double ny = ey / d;
      bead.x = cx + kBarrelRadius * nx;
      bead.y = kBarrelRadius * ny;
      const double into = nx * bead.vx + ny * bead.vy;
      // Only the first pass records the outward speed at the wall, before the second pass changes
      // positions again.
      if (pass == 0 && into > hitSpeed[m]) {
        hitSpeed[m] = into;
        hitX[m] = nx;
        hitY[m] = ny;
      }
    }
  }
  // For example, at dt = 1/120 the braking removes about 4% of the sliding speed per substep.
  const double f = std::min(1.0, 5 * dt);
  for (int m = 0; m < kRattleBeads; ++m) {
    RattleBead& bead = beads[m];
    bead.vx = (bead.x - before[m].x) / dt;
    bead.vy = (bead.y - before[m].y) / dt;
    const double s = hitSpeed[m];
    // An impact faster than 1 removes a further half of that speed along the wall normal, so fast
    // beads bounce back.
    if (s > 1) {
      bead.vx -= 0.5 * s * hitX[m];
      bead.vy -= 0.5 * s * hitY[m];
    }
    if (s > 0 && hitX[m] * sR + hitY[m] * cR < -0.7) {
      // Resting on the wall under it: the slide along the floor is braked.
      const double t = bead.vx * cR - bead.vy * sR;
      bead.vx -= f * t * cR;
      bead.vy += f * t * sR;
    }
  }
}

}  // namespace lum
