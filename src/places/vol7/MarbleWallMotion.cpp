// The marble wall's motion in one sub-step: the seesaw's spring, each marble by its stage (waiting, rolling,
// riding the board, hopping, carried up, rising, queued), the marbles kept apart on the run, on the board and
// in the air, and the trap, the glow and the cups easing toward their targets.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol7/MarbleWallState.h"

namespace lum {
namespace {

constexpr double kPivotX = 0.24;
constexpr double kPivotY = -0.67;
// The distance of a riding marble's centre above the board's line through the pivot.
constexpr double kRide = 0.1205;
constexpr double kBoardHalf = 0.6000000238;
constexpr double kRollRadius = 0.088;
constexpr double kRunGap = 0.206;
constexpr double kBoardGap = 0.176;
constexpr double kLiftTop = 1.6;
constexpr double kQueueFloor = 0.45;
constexpr double kRisingFrom = 0.49;

// The share of the remaining gap an eased value closes in one sub-step; when sub equals tau that
// is about 63%.
double ease(double sub, double tau) { return 1 - std::exp(-sub / tau); }

// Upper-run marbles are counted on the branch the trap now sends them to (1 when closed, 2 when
// open), so marbles on both sides of the junction are spaced as one line.
int branchOf(const Marble& m, bool trapOpen) { return m.path == MarbleRun::kUpper ? int(trapOpen) + 1 : m.path; }

// 0 in front, 1 behind the corkscrew, 2 in the trap chute; only marbles in the same layer are
// pushed apart on the picture.
int layerOf(const Marble& m) {
  if (m.kind == kTrapChute) return 2;
  return m.kind == kCorkscrew && m.z < 0 ? 1 : 0;
}

void takeSample(Marble& m, const RunPoint& point) {
  m.kind = point.kind;
  m.x = point.x;
  m.y = point.y;
  m.z = point.z;
}

}  // namespace

// Places a riding marble by rotating its board position and the fixed ride height by the seesaw
// angle; at angle 0 a marble at boardAt 0.3 sits at (0.54, -0.5495). A positive angle lowers the
// positive end.
void MarbleWallState::toBoard(Marble& m) const {
  const double c = std::cos(seesawAngle), s = std::sin(seesawAngle);
  m.x = kPivotX + m.boardAt * c + kRide * s;
  m.y = kPivotY - m.boardAt * s + kRide * c;
}

// Marbles 0 to 2 follow their own group's envelope; any later marble follows the loudest envelope
// among groups whose marble has left its door, and 0 while all three wait.
double MarbleWallState::levelOf(const MarbleWallEar& ear, int i) const {
  if (i <= 2) return std::clamp(ear.envelope[i], 0.0, 1.0);
  double level = 0;
  for (int g = 0; g < 3; ++g) {
    if (marbles[g].stage != kWaiting) level = std::max(level, ear.envelope[g]);
  }
  return std::min(level, 1.0);
}

void MarbleWallState::substep(const MarbleWallEar& ear, const MarbleRun& run, double sub, double speedScale) {
  // A damped spring toward the target angle, stiffness 170 and damping 13; the angle is clamped to
  // ±0.24 rad but its speed is not.
  seesawSpeed += sub * (170 * (seesawTarget - seesawAngle) - 13 * seesawSpeed);
  seesawAngle = std::clamp(seesawAngle + sub * seesawSpeed, -0.24, 0.24);
  const bool anyActive = std::any_of(marbles.begin(), marbles.end(), [&](const Marble& m) { return active(m); });
  // Marbles in cups are carried up four times faster while music plays and no marble is active.
  const double lift = ear.playing && !anyActive ? 3.6 : 0.9;
  for (int i = 0; i < kMarbles; ++i) {
    Marble& m = marbles[i];
    // The start-of-step position lets finish() measure how far this marble moved.
    const double x0 = m.x, y0 = m.y;
    work(i, ear, run, sub, speedScale, lift);
    finish(m, x0, y0, sub);
  }
  // Two passes, because pushing one marble back can bring it within the gap of another already
  // checked.
  for (int pass = 0; pass < 2; ++pass) keepApartOnTheRun(run);
  keepApartOnTheBoard();
  clearFallingMarbles();
  keepApartInTheAir();
  easeWall(ear, sub);
}

void MarbleWallState::work(int i, const MarbleWallEar& ear, const MarbleRun& run, double sub, double speedScale,
                           double lift) {
  Marble& m = marbles[i];
  switch (m.stage) {
    case kWaiting:
      // A waiting marble sits at its door, 0.012 per unit of level above the rail, and its wait
      // counts only while music plays.
      if (ear.playing) m.waited += sub;
      m.x = marbleDoorX(std::clamp(m.door, 0, 2));
      m.y = marbleRail(m.x) + 0.012 * levelOf(ear, i);
      break;
    case kRolling: roll(m, ear, run, sub, speedScale); break;
    case kOnSeesaw: ride(m, sub); break;
    case kHopping: hop(m, sub); break;
    case kInCup: carry(m, i, sub, lift); break;
    case kRising: rise(m, sub); break;
    case kQueued: queue(m, i, ear, sub); break;
    default: break;
  }
}

void MarbleWallState::roll(Marble& m, const MarbleWallEar& ear, const MarbleRun& run, double sub,
                           double speedScale) {
  // The kind at the start of the step decides the target speed, so a marble entering a drop speeds
  // up from the next step.
  const std::uint8_t k0 = run.sample(m.path, m.along).kind;
  const int band = m.band < 0 ? 2 : std::min(m.band, 2);
  // While playing, v runs from 0.8 to 1.4 times speedScale with the band's envelope; at envelope
  // 0.5 it is 1.1, so the rail target is 0.55 times speedScale. A negative band reads group 2.
  const double v = ear.playing ? (0.8 + 0.6 * std::clamp(ear.envelope[band], 0.0, 1.0)) * speedScale : speedScale;
  const bool dropping = k0 == kDrop || k0 == kTrapChute;
  const double target = dropping ? 1.1 : (k0 == kCorkscrew ? 0.68 * v : 0.5 * v);
  m.speed += (target - m.speed) * ease(sub, dropping ? 0.1 : 0.35);
  m.along += sub * m.speed;
  // The distance beyond the upper run's end carries onto the branch the trap chooses, and
  // branchStreak counts how many marbles in a row took the same branch.
  if (m.path == MarbleRun::kUpper && m.along >= run.length(MarbleRun::kUpper)) {
    m.along -= run.length(MarbleRun::kUpper);
    m.path = std::uint8_t(int(trapOpen) + 1);
    branchStreak = m.path == lastBranch ? branchStreak + 1 : 1;
    lastBranch = m.path;
  }
  const RunPoint point = run.sample(m.path, m.along);
  // Landing from a drop onto a rail or the corkscrew kicks the squash spring.
  if (k0 == kDrop && (point.kind == kRail || point.kind == kCorkscrew)) m.squashSpeed += 2.2;
  takeSample(m, point);
  if (m.path == MarbleRun::kUpper) return;
  const double c = std::cos(seesawAngle), s = std::sin(seesawAngle);
  const double dx = m.x - kPivotX, dy = m.y - kPivotY;
  // e is the marble's height above the ride line in the board's frame and u its place along the
  // board; it lands when it is over the board at or below that line, or when its path has run out.
  const double e = dx * s + dy * c - kRide;
  const double u = dx * c - dy * s;
  if (!((std::abs(u) <= kBoardHalf && e <= 0) || m.along >= run.length(m.path))) return;
  m.stage = kOnSeesaw;
  m.boardAt = std::clamp(u, -kBoardHalf, kBoardHalf);
  m.boardSpeed = 0;
  m.z = 0;
  m.kind = 0;
  m.squashSpeed += 2.2;
  // The landing pushes the seesaw toward the end it landed on, which lowers that end.
  seesawSpeed += u >= 0 ? 0.7 : -0.7;
  toBoard(m);
}

void MarbleWallState::ride(Marble& m, double sub) {
  // Gravity along the tilted board (5 times the sine of the angle) with damping 0.6, clamped to
  // ±1.2, so marbles roll toward the lowered end.
  m.boardSpeed = std::clamp(m.boardSpeed + sub * (5 * std::sin(seesawAngle) - 0.6 * m.boardSpeed), -1.2, 1.2);
  m.boardAt += sub * m.boardSpeed;
  toBoard(m);
  // Past either end the marble leaves toward that side's cup from where it is, starting at least
  // at 0.3.
  if (std::abs(m.boardAt) <= kBoardHalf) return;
  m.stage = kHopping;
  m.hopSide = m.boardAt > 0 ? 1 : -1;
  m.hopFromX = m.x;
  m.hopFromY = m.y;
  m.along = 0;
  m.speed = std::max(0.3, std::abs(m.boardSpeed));
}

void MarbleWallState::hop(Marble& m, double sub) {
  m.speed += (1.1 - m.speed) * ease(sub, 0.1);
  m.along += sub * m.speed;
  const HopPoint at = hopPoint(m, m.along);
  m.x = at.x;
  m.y = at.y;
  // The hop ends once the marble has also sunk kCupDrop (0.127) below the rim; side 0 or above
  // means the right cup, index 1.
  if (m.along < marbleHopLength(m.hopFromX, m.hopFromY, m.hopSide) + 0.127) return;
  const int cup = m.hopSide >= 0 ? 1 : 0;
  // The caught cup empties its level and starts wobbling.
  cupLevel[cup] = 0;
  cupWobbleSpeed[cup] += 1.4;
  m.stage = kInCup;
  m.along = 0;
  ++caught;
}

void MarbleWallState::carry(Marble& m, int i, double sub, double lift) {
  m.along += sub * lift;
  // The lift takes 1.6 / lift seconds: about 0.44 s at 3.6, about 1.78 s at 0.9.
  if (m.along < kLiftTop) return;
  const std::int32_t d = nearestFreeDoor(i);
  m.along = 0;
  m.waited = 0;
  m.nextDoor = -1;
  // With a free door the marble rises there from 0.49; otherwise it waits in the queue below the
  // door queueDoor() picks.
  if (d >= 0) {
    m.stage = kRising;
    m.door = d;
    m.hopFromY = kRisingFrom;
    m.y = kRisingFrom;
  } else {
    m.stage = kQueued;
    m.door = queueDoor();
    m.y = kQueueFloor;
  }
  m.x = marbleDoorX(m.door);
}

void MarbleWallState::rise(Marble& m, double sub) {
  m.x = marbleDoorX(std::clamp(m.door, 0, 2));
  m.along += 0.32 * sub;
  const double span = marbleRail(m.x) - m.hopFromY;
  // Smoothstep from the start height to the rail at 0.32 units a second, so the rise lasts |span|
  // / 0.32 seconds.
  const double p = std::clamp(m.along / std::max(std::abs(span), 1e-6), 0.0, 1.0);
  m.y = m.hopFromY + span * p * p * (3 - 2 * p);
  if (m.along < std::abs(span)) return;
  m.stage = kWaiting;
  m.waited = 0;
}

void MarbleWallState::queue(Marble& m, int i, const MarbleWallEar& ear, double sub) {
  if (ear.playing) m.waited += sub;
  const std::int32_t d = std::clamp(m.door, 0, 2);
  const double x0 = marbleDoorX(d);
  // The queue's top is 0.1 above the rail, measured from the queue floor.
  const double top = marbleRail(x0) + 0.1 - kQueueFloor;
  // Rising from its current height, which is above the rail, takes it down onto the rail.
  if (m.nextDoor == d) {
    // The door below has come free.
    m.stage = kRising;
    m.hopFromY = m.y;
    m.along = 0;
    m.nextDoor = -1;
    return;
  }
  // Assigned another door, the marble sinks back down at the rising speed and then reappears at
  // that door, rising from 0.49.
  if (m.nextDoor >= 0) {
    m.along -= 0.32 * sub;
    if (m.along <= 0) {
      m.stage = kRising;
      m.door = m.nextDoor;
      m.nextDoor = -1;
      m.along = 0;
      m.hopFromY = kRisingFrom;
      m.x = marbleDoorX(m.door);
      m.y = kRisingFrom;
      return;
    }
  } else {
    m.along = std::min(top, m.along + 0.32 * sub);
  }
  m.x = x0;
  const double p = std::clamp(m.along / std::max(top, 1e-6), 0.0, 1.0);
  // The level bob grows with how far up the queue the marble is.
  m.y = kQueueFloor + top * p * p * (3 - 2 * p) + 0.012 * levelOf(ear, i) * p;
}

void MarbleWallState::finish(Marble& m, double x0, double y0, double sub) {
  const double dist = std::hypot(m.x - x0, m.y - y0);
  // Counts as moving above 0.04 units a second; only stages up to kHopping count as travelling.
  const bool moving = dist > 0.04 * sub;
  const bool travelling = m.stage <= kHopping && moving;
  const double turn = 2 * std::numbers::pi;
  // Marbles in cups do not roll; the angle is wrapped to one turn so it stays small.
  m.roll = std::fmod(m.roll + (m.stage == kInCup ? 0.0 : dist / kRollRadius), turn);
  m.motion += ((travelling ? 1.0 : 0.0) - m.motion) * ease(sub, 0.3);
  // Lean is horizontal speed over 0.35 units a second, clamped to ±1, eased at a rate of 4 a
  // second.
  const double lean = travelling ? std::clamp((m.x - x0) / std::max(0.35 * sub, 1e-9), -1.0, 1.0) : 0.0;
  m.lean += (lean - m.lean) * (1 - std::exp(-4 * sub));
  // The same damped spring as the cups' wobble, stiffness 300 and damping 15, clamped to ±0.16.
  m.squashSpeed += sub * (-300 * m.squash - 15 * m.squashSpeed);
  m.squash = std::clamp(m.squash + sub * m.squashSpeed, -0.16, 0.16);
}

void MarbleWallState::keepApartOnTheRun(const MarbleRun& run) {
  const double upper = run.length(MarbleRun::kUpper);
  // Marbles past the junction count the whole upper run before them, so distances compare across
  // it.
  const auto distance = [&](const Marble& m) { return m.along + (m.path != MarbleRun::kUpper ? upper : 0.0); };
  const auto ahead = [&](int j, int k) {
    const Marble& a = marbles[j];
    const Marble& b = marbles[k];
    if (a.stage != kRolling || b.stage != kRolling || branchOf(a, trapOpen) != branchOf(b, trapOpen)) return false;
    const double p = distance(a), q = distance(b);
    // True when j is at or ahead of k on the same branch; on an exact tie the lower index counts
    // as ahead.
    return !(q > p || (j > k && p == q));
  };
  const auto resample = [&](Marble& m) { takeSample(m, run.sample(m.path, m.along)); };
  for (int j = 0; j < kMarbles; ++j) {
    for (int k = 0; k < kMarbles; ++k) {
      if (j == k || !ahead(j, k)) continue;
      Marble& a = marbles[j];
      Marble& b = marbles[k];
      const double p = distance(a);
      if (p - distance(b) >= kRunGap) continue;
      // The follower is set exactly one gap behind, measured back on its own path and clamped at
      // that path's start, and may go no faster than the leader.
      b.along = std::max(0.0, p - kRunGap - (b.path != MarbleRun::kUpper ? upper : 0.0));
      b.speed = std::min(a.speed, b.speed);
      resample(b);
    }
  }
  for (int j = 0; j < kMarbles; ++j) {
    for (int k = 0; k < kMarbles; ++k) {
      if (j == k || !ahead(j, k)) continue;
      Marble& a = marbles[j];
      Marble& b = marbles[k];
      // Marbles that overlap on the picture (as in the corkscrew) are eased apart.
      for (int tries = 0; tries < 80; ++tries) {
        if (layerOf(a) != layerOf(b) || std::hypot(a.x - b.x, a.y - b.y) >= 0.18 || b.along <= 0) break;
        b.along = std::max(0.0, b.along - 0.004);
        resample(b);
        b.speed = std::min(a.speed, b.speed);
      }
    }
  }
}

void MarbleWallState::keepApartOnTheBoard() {
  for (int a = 0; a < kMarbles; ++a) {
    for (int b = a + 1; b < kMarbles; ++b) {
      Marble& ma = marbles[a];
      Marble& mb = marbles[b];
      if (ma.stage != kOnSeesaw || mb.stage != kOnSeesaw) continue;
      const double gap = std::abs(ma.boardAt - mb.boardAt);
      if (gap >= kBoardGap) continue;
      // Each marble moves half the shortfall so they end exactly kBoardGap apart, and they swap
      // speeds, losing 20%; at a gap of 0.1 each moves 0.038.
      const double h = (kBoardGap - gap) / 2;
      const double side = mb.boardAt <= ma.boardAt ? 1.0 : -1.0;
      ma.boardAt += side * h;
      mb.boardAt -= side * h;
      const double speed = ma.boardSpeed;
      ma.boardSpeed = 0.8 * mb.boardSpeed;
      mb.boardSpeed = 0.8 * speed;
      toBoard(ma);
      toBoard(mb);
    }
  }
}

void MarbleWallState::clearFallingMarbles() {
  const double c = std::cos(seesawAngle), s = std::sin(seesawAngle);
  for (const Marble& r : marbles) {
    if (r.stage != kRolling || r.path == MarbleRun::kUpper) continue;
    const double dx = r.x - kPivotX, dy = r.y - kPivotY;
    const double e = dx * s + dy * c - kRide;
    // Only falling marbles within 0.18 of the ride line affect the board.
    if (e >= 0.18) continue;
    const double along = dx * c - dy * s;
    // 0.0324 is 0.18 squared: the reach is where the falling marble's 0.18 circle crosses the ride
    // line.
    const double reach = std::sqrt(std::max(0.0, 0.0324 - e * e));
    for (Marble& b : marbles) {
      if (b.stage != kOnSeesaw || std::abs(b.boardAt - along) >= reach) continue;
      const double side = along <= b.boardAt ? 1.0 : -1.0;
      // A riding marble inside that reach is moved to its edge and sent away from the faller at
      // 0.3 or more.
      b.boardAt = along + side * reach;
      b.boardSpeed = side * std::max(0.3, std::abs(b.boardSpeed));
      toBoard(b);
    }
  }
}

void MarbleWallState::keepApartInTheAir() {
  for (int j = 0; j < kMarbles; ++j) {
    for (int k = 0; k < kMarbles; ++k) {
      Marble& a = marbles[j];
      const Marble& b = marbles[k];
      if (j == k || a.stage != kHopping || b.stage != kHopping || a.hopSide != b.hopSide) continue;
      // Only the marble behind, or the lower index on an exact tie, is held back.
      if (a.along > b.along || (j > k && a.along == b.along)) continue;
      if (std::hypot(a.x - b.x, a.y - b.y) >= kRunGap) continue;
      // Stepped back by its speed over 120 and kept no faster than the marble ahead.
      a.along = std::max(0.0, a.along - a.speed / 120);
      a.speed = std::min(b.speed, a.speed);
      const HopPoint at = hopPoint(a, a.along);
      a.x = at.x;
      a.y = at.y;
    }
  }
}

void MarbleWallState::easeWall(const MarbleWallEar& ear, double sub) {
  trapFlap += ((trapOpen ? 1.25 : 0.0) - trapFlap) * ease(sub, 0.3);
  const double target =
      ear.playing ? (0.1 + 0.45 * std::clamp(ear.loudness, 0.0, 1.0)) * std::clamp(ear.playLevel, 0.0, 1.0) : 0.0;
  for (double& g : glow) g += (target - g) * ease(sub, target > g ? 0.15 : 0.4);
  for (int c = 0; c < 2; ++c) {
    // A caught cup refills linearly from empty to full over 1.6 s.
    cupLevel[c] = std::min(1.0, cupLevel[c] + sub / 1.6);
    cupWobbleSpeed[c] += sub * (-300 * cupWobble[c] - 15 * cupWobbleSpeed[c]);
    cupWobble[c] = std::clamp(cupWobble[c] + sub * cupWobbleSpeed[c], -0.16, 0.16);
  }
}

}  // namespace lum
