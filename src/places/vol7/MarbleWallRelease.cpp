// The marble wall's frame-level decisions: the seeded start, which marble the music lets go, where a marble
// coming back up may wait, when the trap switches and how kicks tip the seesaw.
#include <algorithm>
#include <cmath>

#include "places/vol7/MarbleWallState.h"

namespace lum {
namespace {

// A unit draw from the seed under one multiplier and increment.
double seededUnit(std::uint32_t x, std::uint32_t a, std::uint32_t c) { return double((x * a + c) >> 8) * 0x1.0p-24; }

// A waiting or rising marble holds the door in its own door field; a queued marble claims one
// through nextDoor instead, which nearestFreeDoor and aimQueues check separately.
bool holdsADoor(const Marble& m) { return m.stage == kWaiting || m.stage == kRising; }

}  // namespace

// The sum is taken in float and only then widened, so heights match float arithmetic. For door 0,
// x = -1.3 gives 0.22 × -0.022058824 + 0.565 + 0.0880214 ≈ 0.6482.
double marbleRail(double x) {
  return double(std::fma(float(x) + 1.52f, -0.022058824f, 0.565f) + 0.0880214f);
}

// Doors 0, 1 and 2 sit at x = -1.3, -1.0 and -0.7.
double marbleDoorX(std::int32_t door) { return double(0.3f) * door + double(-1.3f); }

// Seed 0 keeps the defaults: trap closed, first kick to the right, order 0..3 and marble 3 queued.
// Any other seed draws five units from one mixed word, each under its own multiplier and
// increment.
void MarbleWallState::reset(MarbleWallEar& ear, std::uint32_t seed) {
  *this = MarbleWallState{};
  int queued = 3;
  if (seed != 0) {
    const std::uint32_t x = (seed * 0x9E3779B1u) ^ 0x4D57414Cu;
    trapOpen = seededUnit(x, 1664525u, 1013904223u) < 0.5;
    nextKickSide = seededUnit(x, 389569705u, 1196435762u) < 0.5 ? -1 : 1;
    // Each slot from 3 down to 1 swaps with a slot at or below it, so the seed shuffles the order
    // in which chooseRelease and queueDoor break ties.
    std::swap(order[3], order[std::min(int(4 * seededUnit(x, 0xAF490A95u, 0xD1CCF6E9u)), 3)]);
    std::swap(order[2], order[std::min(int(3 * seededUnit(x, 0x0979E791u, 0xAAF95334u)), 2)]);
    std::swap(order[1], order[int(2 * seededUnit(x, 0xAA9D885Du, 0x6252E503u)) != 0 ? 1 : 0]);
    queued = std::min(int(4 * seededUnit(x, 0xBF69FAB9u, 0x9F2EC686u)), 3);
  }
  // Marbles are placed in index order, and each placed one already holds its door for the next
  // search. With queued = 1, marble 0 takes door 0 and marble 2 takes door 2. Marble 3 then wants
  // 3, finds 2 held, and takes door 1.
  for (int i = 0; i < kMarbles; ++i) {
    if (i == queued) continue;
    Marble& m = marbles[i];
    const std::int32_t door = nearestFreeDoor(i);
    m.door = door >= 0 ? door : 0;
    m.band = std::min(i, 2);
    m.x = marbleDoorX(m.door);
    m.y = marbleRail(m.x);
  }
  // At reset every waiter has waited 0, so the queued marble sits above the door of the first
  // marble in order that holds one.
  Marble& q = marbles[queued];
  q.stage = kQueued;
  q.door = queueDoor();
  q.band = std::min(queued, 2);
  q.x = marbleDoorX(q.door);
  q.y = marbleRail(q.x) + 0.1;
  q.along = q.y - 0.49;
  trapFlap = trapOpen ? 1.25 : 0.0;
  ear = MarbleWallEar{};
  // Two seconds since release already meets the longest gap chooseRelease asks for, so a release
  // may come on the first frame.
  ear.sinceRelease = 2.0;
  ear.silence = 1.0;
}

// On a tie the lower door is kept, because only a strictly closer one replaces it: want 1 with
// door 1 held gives door 0, not 2.
std::int32_t MarbleWallState::nearestFreeDoor(std::int32_t want) const {
  std::int32_t best = -1;
  for (std::int32_t d = 0; d < 3; ++d) {
    const bool held = std::any_of(marbles.begin(), marbles.end(), [&](const Marble& m) {
      return (holdsADoor(m) && m.door == d) || (m.stage == kQueued && m.nextDoor == d);
    });
    if (!held && (best < 0 || std::abs(want - d) < std::abs(want - best))) best = d;
  }
  return best;
}

// A rising marble scores -0.5, so any waiting marble (waited ≥ 0) beats it, and it is picked only
// when no marble waits. Ties go to the earlier marble in order.
std::int32_t MarbleWallState::queueDoor() const {
  double bestScore = -1;
  std::int32_t door = 0;
  for (const std::int32_t i : order) {
    const Marble& m = marbles[i];
    if (!holdsADoor(m) || m.door < 0) continue;
    const double score = m.stage == kRising ? -0.5 : m.waited;
    if (score > bestScore) {
      bestScore = score;
      door = m.door;
    }
  }
  return door;
}

int MarbleWallState::onUpperRun() const {
  return int(std::count_if(marbles.begin(), marbles.end(),
                           [](const Marble& m) { return m.stage == kRolling && m.path == MarbleRun::kUpper; }));
}

// A marble on the seesaw counts as moving only while the board moves faster than 0.05.
bool MarbleWallState::active(const Marble& m) const {
  return m.stage == kRolling || m.stage == kHopping || m.stage == kRising ||
         (m.stage == kOnSeesaw && std::abs(m.boardSpeed) > 0.05);
}

bool MarbleWallState::maySwitch(const MarbleWallEar& ear, const MarbleRun& run, int extra) const {
  // The branch the trap is not sending marbles to is 2 - trapOpen, so `other` is the streak on the
  // branch a switch would lead back to.
  const int other = lastBranch == 2 - int(trapOpen) ? branchStreak : 0;
  if (ear.playTime < 6) return false;
  // A rolling marble within 0.55 of the upper run's end, or within 0.15 of the start of any other
  // path, forbids the switch.
  const double edge = run.length(MarbleRun::kUpper) - 0.55;
  for (const Marble& m : marbles) {
    if (m.stage != kRolling) continue;
    if (m.path == MarbleRun::kUpper && m.along > edge) return false;
    if (m.path != MarbleRun::kUpper && m.along < 0.15) return false;
  }
  if (other > 2) return false;
  // `extra` counts a marble about to be released. With other = 1, extra = 1 and two marbles on the
  // upper run, the sum is 4 and the switch is refused.
  return other + extra + onUpperRun() < 4;
}

// A release needs play, a gap of 1.2 s in a held section or 2 s otherwise, and a held section, a
// fresh cue or a kick in a quiet moment.
std::int32_t MarbleWallState::chooseRelease(const MarbleWallEar& ear, const MarbleRun& run) const {
  if (!ear.playing) return -1;
  if (ear.sinceRelease < (ear.sectionHeld ? 1.2 : 2.0)) return -1;
  const auto waiting = std::count_if(marbles.begin(), marbles.end(), [](const Marble& m) { return m.stage == kWaiting; });
  const auto moving = std::count_if(marbles.begin(), marbles.end(), [&](const Marble& m) { return active(m); });
  const bool quiet = waiting >= 3 || moving < 2;
  if (!ear.sectionHeld && !ear.fresh && !(quiet && ear.kicked)) return -1;
  // This is the streak the current branch would reach if this marble took it. When that streak
  // plus the upper-run marbles reaches 4, the release waits unless the trap may switch first.
  const int streak = lastBranch == int(trapOpen) + 1 ? branchStreak + 1 : 1;
  if (onUpperRun() + streak >= 4 && !maySwitch(ear, run, 1)) return -1;
  const double threshold = quiet ? 0.0 : 0.1;
  // Marble 3 has no band of its own, so it borrows the strongest rise among bands whose marble is
  // not waiting. When all three wait, the value stays at -1e9 and marble 3 can win only by waiting
  // longest.
  double otherRise = -1e9;
  for (int g = 0; g < 3; ++g) {
    if (marbles[g].stage != kWaiting) otherRise = std::max(otherRise, ear.rise[g]);
  }
  std::int32_t bestRise = -1, longest = -1;
  double bestRiseValue = threshold, longestWaited = -1;
  for (const std::int32_t j : order) {
    const Marble& m = marbles[j];
    if (m.stage != kWaiting || m.door < 0) continue;
    const bool blocked = std::any_of(marbles.begin(), marbles.end(), [&](const Marble& o) {
      // A door is blocked while a marble on the upper run rolls within 0.32 of that door's point
      // on the run.
      return o.stage == kRolling && o.path == MarbleRun::kUpper && std::abs(o.along - run.doorAt[m.door]) < 0.32;
    });
    if (blocked) continue;
    const double rise = j <= 2 ? ear.rise[j] : otherRise;
    if (rise > bestRiseValue) {
      bestRiseValue = rise;
      bestRise = j;
    }
    if (m.waited > longestWaited) {
      longestWaited = m.waited;
      longest = j;
    }
  }
  // When quiet, a marble that has waited 5 or more goes first whatever the music. Otherwise the
  // strongest rise above the threshold wins. Outside quiet or held sections, a wait of 5 is the
  // only fallback.
  if (quiet && longest >= 0 && longestWaited >= 5) return longest;
  if (quiet || ear.sectionHeld) return bestRise >= 0 ? bestRise : longest;
  if (bestRise >= 0) return bestRise;
  return longest >= 0 && longestWaited >= 5 ? longest : -1;
}

void MarbleWallState::step(MarbleWallEar& ear, const MarbleRun& run, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const double h = std::min(dt, 0.1);
  // The frame is capped at 0.1 and split into sub-steps of at most 1/120. dt = 0.05 gives 6. The
  // -1e-9 keeps exact multiples from rounding up, so 1/60 gives 2 and not 3.
  const int n = std::max(1, int(std::ceil(h / (1.0 / 120) - 1e-9)));
  const std::int32_t r = chooseRelease(ear, run);
  if (r >= 0) release(r, ear, run);
  aimQueues();
  if (std::none_of(marbles.begin(), marbles.end(), [](const Marble& m) { return m.stage == kWaiting; })) {
    ear.sectionHeld = false;
  }
  switchTrap(ear, run);
  if (ear.kicked) kickSeesaw(0.16f, true);
  // With no music the seesaw relaxes: with no rider the target drops to 0, and no speed is added.
  if (!ear.playing) kickSeesaw(0.08f, false);
  // Playing, a section flash slows motion by up to 40%; silence runs at 75%.
  const double speedScale = ear.playing ? 1 - 0.4 * std::clamp(ear.sectionFlash, 0.0, 1.0) : 0.75;
  for (int i = 0; i < n; ++i) substep(ear, run, h / n, speedScale);
}

void MarbleWallState::release(std::int32_t r, MarbleWallEar& ear, const MarbleRun& run) {
  Marble& m = marbles[r];
  // Marble 3 takes the loudest band whose own marble is not waiting, or band 0 when all three
  // wait.
  if (r < 3) {
    m.band = r;
  } else {
    double best = -1e9;
    m.band = 0;
    for (int g = 0; g < 3; ++g) {
      if (marbles[g].stage != kWaiting && ear.rise[g] > best) {
        best = ear.rise[g];
        m.band = g;
      }
    }
  }
  m.stage = kRolling;
  m.path = MarbleRun::kUpper;
  // The marble starts rolling from its door's point on the upper run. The door is then freed for
  // queued marbles to aim at.
  m.along = run.doorAt[std::max(m.door, 0)];
  m.door = -1;
  m.speed = 0;
  m.waited = 0;
  ear.sinceRelease = 0;
  ++released;
}

void MarbleWallState::aimQueues() {
  for (int i = 0; i < kMarbles; ++i) {
    Marble& m = marbles[i];
    // A queued marble keeps its own door when no other marble holds it or aims at it. Otherwise it
    // takes the nearest free door. A result of -1 leaves nextDoor unset, and the search runs again
    // next frame.
    if (m.stage != kQueued || m.nextDoor >= 0) continue;
    const bool ownFree = m.door >= 0 && std::none_of(marbles.begin(), marbles.end(), [&](const Marble& o) {
      return &o != &m && ((holdsADoor(o) && o.door == m.door) || (o.stage == kQueued && o.nextDoor == m.door));
    });
    m.nextDoor = ownFree ? m.door : nearestFreeDoor(i);
  }
}

void MarbleWallState::switchTrap(MarbleWallEar& ear, const MarbleRun& run) {
  if (!ear.switchWanted) {
    // Without a request, the trap turns only once the current branch's streak plus the upper-run
    // marbles reaches 4. Either way it needs a marble on the upper run and maySwitch's consent.
    const int streak = lastBranch == int(trapOpen) + 1 ? branchStreak : 0;
    if (onUpperRun() + streak < 4) return;
  }
  if (onUpperRun() < 1 || !maySwitch(ear, run, 0)) return;
  trapOpen = !trapOpen;
  ear.switchWanted = false;
  // Zeroing playTime restarts the 6-unit wait that maySwitch needs before the next switch.
  ear.playTime = 0;
  ++switched;
}

void MarbleWallState::kickSeesaw(double size, bool push) {
  const Marble* rider = nullptr;
  double farthest = -1;
  for (const Marble& m : marbles) {
    // The rider farthest from the pivot decides the tip. It tips right when that rider sits right
    // of centre, or sits within 0.001 of centre with non-negative speed. With no rider, a push
    // flips an existing tilt or alternates sides from nextKickSide.
    if (m.stage == kOnSeesaw && std::abs(m.boardAt) > farthest) {
      farthest = std::abs(m.boardAt);
      rider = &m;
    }
  }
  if (rider) {
    const bool right = rider->boardAt > 0.001 || (std::abs(rider->boardAt) <= 0.001 && rider->boardSpeed >= 0);
    seesawTarget = right ? size : -size;
  } else if (!push) {
    seesawTarget = 0;
  } else if (seesawTarget != 0) {
    seesawTarget = seesawTarget > 0 ? -size : size;
  } else {
    seesawTarget = nextKickSide * size;
    nextKickSide = -nextKickSide;
  }
  if (push) seesawSpeed += seesawTarget > 0 ? 1.6 : -1.6;
}

HopPoint MarbleWallState::hopPoint(const Marble& marble, double d) const {
  return marbleHopPoint(marble.hopFromX, marble.hopFromY, marble.hopSide, d);
}

}  // namespace lum
