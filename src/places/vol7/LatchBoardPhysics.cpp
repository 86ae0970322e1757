/*
 * Advances the latch board by one substep in a fixed order. Friends are reshuffled first, then
 * each little door, the latch springs, the gate and knocker, the chain and finally the big door
 * and the mouse. All motion uses explicit steps: spring for damped targets, bounceWithin for
 * limits that keep 30% of outward speed, and ballistic for bodies with separate rising and falling
 * gravity. easeLevel gives smoothing that rises faster than it falls. Counts record knocks, hops,
 * openings and waits as they happen.
 */
#include <algorithm>
#include <cmath>

#include "places/vol7/LatchBoardState.h"

namespace lum {
namespace {

// A whole number of turns (64), so wrapping idlePhase leaves any sine of it unchanged while the
// value stays small.
constexpr double kIdleWrap = 128 * M_PI;

// A damped spring of `hertz` and damping ratio `zeta` towards the mover's target, one explicit step, its speed
// held within [slowest, fastest] before it moves.
void spring(LatchMover& m, double hertz, double zeta, double dt, double slowest = -1e9, double fastest = 1e9) {
  const double w = 2 * M_PI * hertz;
  // Velocity is updated first and position moves with the new velocity. For hertz 1, zeta 1,
  // target 1 from rest with dt 0.01, velocity becomes about 0.395 and position about 0.0039.
  m.velocity += dt * (w * w * (m.target - m.position) - 2 * zeta * w * m.velocity);
  m.velocity = std::clamp(m.velocity, slowest, fastest);
  m.position += m.velocity * dt;
}

// Held within [low, high]; a velocity pointing out bounces back at 0.3 of itself.
void bounceWithin(double& position, double& velocity, double low, double high) {
  if (position < low) {
    position = low;
    if (velocity < 0) velocity *= -0.3;
  } else if (position > high) {
    position = high;
    if (velocity > 0) velocity *= -0.3;
  }
}

// Thrown up against `up`, falling against `down`, held under `top`; on the floor it bounces only when it lands
// faster than a fall from 0.08. Answers the landing speed, or 0 when it did not land.
double ballistic(double& height, double& speed, double up, double down, double top, double dt) {
  speed -= dt * (speed > 0 ? up : down);
  height += speed * dt;
  if (height > top) {
    height = top;
    speed = std::min(speed, 0.0);
  }
  if (height >= 0) return 0;
  const double landing = speed;
  height = 0;
  // The threshold is the landing speed after a fall of 0.08: with down 16 it is 1.6. Faster
  // landings rebound at a quarter of their speed, while slower ones stop.
  speed = speed < -std::sqrt(2 * down * 0.08) ? -0.25 * speed : 0.0;
  return landing;
}

void easeLevel(double& x, double target, double dt) {
  // Rises with time constant 0.35 s and falls with 1.2 s; a non-finite target leaves x as it is.
  if (std::isfinite(target)) x += (target - x) * (1 - std::exp(-dt / (x < target ? 0.35 : 1.2)));
}

}  // namespace

void LatchBoardState::substep(double dt) {
  reshuffleFriends();
  for (std::size_t i = 0; i < kLatches; ++i) stepDoor(i, dt);
  moveLatches(dt);
  ballistic(gateLift, gateSpeed, 40, 12, 0.62, dt);
  const double knocked = ballistic(knockerHeight, knockerSpeed, 50, 16, 0.95, dt);
  // Only landings faster than 1 knock. Strength is the speed over 5, held to 0.3..1, so -2.5 gives
  // 0.5, and a weaker knock never lowers a stronger one still fading.
  if (knocked < -1) {
    knockStrength = std::max(knockStrength, std::clamp(-knocked / 5, 0.3, 1.0));
    knockAge = 0;
    ++counts.knocks;
  }
  // Strength fades with time constant 0.12 s while knockAge climbs to 1 over 0.45 s.
  knockStrength *= std::exp(-dt / 0.12);
  knockAge = std::min(1.0, knockAge + dt / 0.45);
  swingChain(0.6 * latches[chain].level, dt);
  moveKnockerAndMouse(dt);
}

// A little door: its friend's hop, whether it opens, its spring, and its latch going back once it has shut.
void LatchBoardState::stepDoor(std::size_t i, double dt) {
  LittleDoor& door = doors[i];
  Latch& latch = latches[i];
  door.sinceOpened = std::min(60.0, door.sinceOpened + dt);
  easeLevel(door.smoothLevel, latch.level, dt);
  door.idlePhase += dt * door.smoothLevel * 0.9;
  if (door.idlePhase > kIdleWrap) door.idlePhase -= kIdleWrap;
  ballistic(door.bob, door.bobSpeed, 3, 2.4, 0.07, dt);
  // The shown bob chases the ballistic bob through a critically damped 2 Hz spring to soften its
  // hard landings, and stays in the same 0..0.07 range.
  door.bobTarget = door.bob;
  LatchMover shown{door.bobShown, door.bobShownSpeed, door.bobTarget};
  spring(shown, 2, 1, dt);
  bounceWithin(shown.position, shown.velocity, 0, 0.07);
  door.bobShown = shown.position;
  door.bobShownSpeed = shown.velocity;

  // While its friend is still the one last seen, the door waits instead of opening. The wait is
  // counted once at its start and the longest is tracked, until the friend behind it changes.
  if (latch.unlatched && openEnough(i) && door.mover.target == 0) {
    if (door.friendNumber == door.friendSeen) {
      if (door.waiting == 0) ++counts.waits;
      door.waiting += dt;
      counts.longestWait = std::max(counts.longestWait, door.waiting);
    } else {
      door.waiting = 0;
      // A door waits for its row neighbours to have started opening at least 0.8 s ago.
      const auto settled = [&](std::size_t j) { return j / 3 != i / 3 || doors[j].sinceOpened >= 0.8; };
      const bool neighboursSettled = (i == 0 || settled(i - 1)) && (i + 1 >= kLatches || settled(i + 1));
      if (neighboursSettled) {
        door.mover.target = 1.25;
        door.sinceOpened = 0;
        door.openFor = 0;
        ++counts.doorsOpened;
      }
    }
  } else {
    door.waiting = 0;
    if (!latch.unlatched) door.mover.target = 0;
  }
  const bool opening = door.mover.target > door.mover.position;
  // A door springs open at 0.6 Hz and shut at 0.5 Hz, and rests at 1.25 when open.
  spring(door.mover, opening ? 0.6 : 0.5, 0.8, dt);
  bounceWithin(door.mover.position, door.mover.velocity, 0, 1.25);
  // Any visible opening marks the current friend as seen; waits and reshuffles compare against
  // this.
  if (door.mover.position > 0.002) door.friendSeen = door.friendNumber;
  // Once the latch is locked and the door is nearly shut, the latch resets. The chain rehooks, the
  // gate is left to its fall, the button steps from an odd position to the next even one (3 to 4),
  // and the others return to 0.
  if (latch.unlatched || door.mover.position > 0.05) return;
  switch (i) {
    case chain: chainPoints.hooked = true; break;
    case gate: break;
    case button:
      if (std::fmod(latch.mover.target, 2.0) == 1) latch.mover.target += 1;
      break;
    default: latch.mover.target = 0;
  }
}

void LatchBoardState::moveLatches(double dt) {
  for (const std::size_t i : {std::size_t(bolt), std::size_t(hook), std::size_t(hasp)}) {
    LatchMover& m = latches[i].mover;
    // Bolt, hook and hasp open at 2 Hz and close at 1.2 Hz, held to 0..1.
    spring(m, m.target > m.position ? 2.0 : 1.2, 0.55, dt);
    bounceWithin(m.position, m.velocity, 0, 1);
  }
  LatchMover& turn = latches[button].mover;
  spring(turn, 2, 0.45, dt);
  // Position and target drop by 4 together only after both pass 4. The spring's gap is unchanged,
  // so the button keeps turning one way without its numbers growing.
  if (turn.position >= 4 && turn.target >= 4) {
    turn.position -= 4;
    turn.target -= 4;
  }
}

void LatchBoardState::moveKnockerAndMouse(double dt) {
  // The big door's speed is held before it moves, so that it never swings faster than its limits.
  spring(bigDoor, 0.5, 0.9, dt, -0.45, 0.8);
  bounceWithin(bigDoor.position, bigDoor.velocity, 0, 1.4);
  spring(mouseSpot, 0.35, 1, dt);
  // The mouse spot wraps by 6 in the same way, keeping its spring's gap.
  if (mouseSpot.position >= 6 && mouseSpot.target >= 6) {
    mouseSpot.position -= 6;
    mouseSpot.target -= 6;
  }
  const double landed = ballistic(hopHeight, hopSpeed, 6, 4, 0.2, dt);
  // Landings faster than 0.2 count as hops. Strength is the speed over 0.8, held to 0.2..1, so
  // -0.4 gives 0.5.
  if (landed < -0.2) {
    hopStrength = std::max(hopStrength, std::clamp(landed / -0.8, 0.2, 1.0));
    ++counts.hops;
  }
  hopStrength *= std::exp(-dt / 0.14);
  // The mouse leans against its hop speed, 0.9 per unit of speed, held to ±0.5.
  mouseLean.target = std::clamp(-0.9 * hopSpeed, -0.5, 0.5);
  spring(mouseLean, 2.6, 0.3, dt);
  bounceWithin(mouseLean.position, mouseLean.velocity, -0.5, 0.5);
  spring(mouseOut, 0.8, 1, dt);
  bounceWithin(mouseOut.position, mouseOut.velocity, 0, 1);
}

void LatchBoardState::swingChain(double push, double dt) {
  LatchBoardChain& c = chainPoints;
  // Implied velocities are scaled by the ratio of this step to the last (at most 4), so a change
  // of step length keeps speeds. Each step also damps them by 0.9985.
  const double ratio = c.previousDt > 0 ? std::min(4.0, dt / c.previousDt) : 1.0;
  c.previousDt = dt;
  // Point 0 is never moved here; it is the chain's fixed anchor.
  for (std::size_t i = 1; i < 8; ++i) {
    const double vx = (c.x[i] - c.previousX[i]) * 0.9985 * ratio;
    const double vy = (c.y[i] - c.previousY[i]) * 0.9985 * ratio;
    c.previousX[i] = c.x[i];
    c.previousY[i] = c.y[i];
    // When hooked, the last point only records its history here and is then eased toward the hook.
    if (c.hooked && i == 7) break;
    const double speed = std::hypot(vx, vy);
    // push is applied along the direction of motion, and gravity adds a downward 7 per second
    // squared.
    const double along = speed > 1e-9 ? push / speed : 0.0;
    c.x[i] += vx + dt * dt * along * vx;
    c.y[i] += vy + dt * dt * (along * vy - 7);
  }
  if (c.hooked) {
    // The pull eases with time constant 0.09 s and snaps within 0.004, which marks the chain
    // settled.
    const double k = 1 - std::exp(-dt / 0.09);
    c.x[7] += (LatchBoardChain::kHookX - c.x[7]) * k;
    c.y[7] += (LatchBoardChain::kHookY - c.y[7]) * k;
    if (std::hypot(c.x[7] - LatchBoardChain::kHookX, c.y[7] - LatchBoardChain::kHookY) <= 0.004) {
      c.x[7] = LatchBoardChain::kHookX;
      c.y[7] = LatchBoardChain::kHookY;
      c.settled = true;
    }
  }
  // Twelve passes pull each link toward kLink. The anchor link moves only point 1 and a hooked
  // last link moves only point 6, while other links split the correction between both ends.
  for (int pass = 0; pass < 12; ++pass) {
    for (std::size_t k = 0; k < 7; ++k) {
      const double dx = c.x[k + 1] - c.x[k], dy = c.y[k + 1] - c.y[k];
      const double length = std::max(1e-9, std::hypot(dx, dy));
      const double f = (length - LatchBoardChain::kLink) / length;
      const bool whole = k == 0 || (k == 6 && c.hooked);
      if (k == 0) {
        c.x[1] -= f * dx;
        c.y[1] -= f * dy;
      } else if (whole) {
        c.x[6] += f * dx;
        c.y[6] += f * dy;
      } else {
        c.x[k] += f / 2 * dx;
        c.y[k] += f / 2 * dy;
        c.x[k + 1] -= f / 2 * dx;
        c.y[k + 1] -= f / 2 * dy;
      }
    }
  }
}

// When a still door would show its friend again, the friends behind the still doors change places: among the
// orderings that give back the fewest doors their last friend, one is drawn.
void LatchBoardState::reshuffleFriends() {
  std::array<std::size_t, kLatches> still{};
  std::size_t count = 0;
  bool repeats = false;
  for (std::size_t i = 0; i < kLatches; ++i) {
    const LittleDoor& d = doors[i];
    // Still means target 0, nearly shut and nearly at rest.
    if (d.mover.target != 0 || d.mover.position >= 0.001 || std::fabs(d.mover.velocity) >= 0.003) continue;
    still[count++] = i;
    repeats = repeats || d.friendNumber == d.friendSeen;
  }
  // Nothing changes with fewer than two still doors or when none would repeat.
  if (count < 2 || !repeats) return;
  std::array<std::int32_t, kLatches> friends{};
  for (std::size_t k = 0; k < count; ++k) friends[k] = doors[still[k]].friendNumber;
  const auto first = friends.begin(), last = friends.begin() + std::ptrdiff_t(count);
  // Sorting first lets next_permutation visit each distinct ordering once, at most 720 for six
  // doors.
  std::sort(first, last);
  const auto returning = [&] {
    int back = 0;
    for (std::size_t k = 0; k < count; ++k) back += friends[k] == doors[still[k]].friendSeen;
    return back;
  };
  // The first pass finds the fewest doors given back their last friend and how many orderings
  // reach that.
  int fewest = int(kLatches) + 1, ways = 0;
  do {
    const int back = returning();
    if (back < fewest) fewest = back, ways = 0;
    ways += back == fewest;
  } while (std::next_permutation(first, last));
  // min keeps the pick at most ways - 1.
  int pick = std::min(ways - 1, int(draw() * float(ways)));
  std::sort(first, last);
  while (returning() != fewest || pick-- > 0) std::next_permutation(first, last);
  for (std::size_t k = 0; k < count; ++k) doors[still[k]].friendNumber = friends[k];
  ++counts.friendsMoved;
}

}  // namespace lum
