/*
 * Advances the balloon sky by one frame without touching the input: stepBalloons copies the sky,
 * then, in a fixed order, lights burners for the frame's sound events, flies and drifts the
 * balloons, offers empty slots back upwind, grants height changes, and runs the close pass, the
 * trucks and the jump. Every choice is a keyedUnit draw over one of the sky's counters (burns,
 * asks, closePasses, jumps) mixed with the seed. Those counters must advance exactly where they do
 * for a replay to match. The ask, pass and jump countdowns fall by one sixth per sound event, so a
 * frame without events starts no new change, pass or jump.
 */
#include "places/vol4/ValleySkyStep.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"
#include "places/vol4/ValleySkyChecks.h"

namespace lum::valley {
namespace {

// Each counter and the seed is multiplied by its own key before a keyedUnit draw; changing any key
// changes every replayed sky.
constexpr std::uint64_t kCountKey = 0xD1B54A32D192ED03ull;
constexpr std::uint64_t kSeedKey = 0x5F89E29B87429BD1ull;
constexpr std::uint64_t kAskKey = 0x2C29D682A5EDD3B8ull;
constexpr std::uint64_t kLapKey = 0x61C8864680B583EBull;
constexpr std::uint64_t kTimerSeedKey = 0xA0761D6478BD642Full;
// Burner on-time in seconds: glowAndBurn counts it down by elapsed time, and the glow heads for 1
// while it is positive.
constexpr double kBurn = 0.45;

// A change is under way exactly while changeLength is positive, and flyChange zeroes it on
// arrival. A change with equal ends counts as neither climbing nor descending.
bool changing(const ValleyBalloon& b) { return b.changeLength > 0; }
bool climbing(const ValleyBalloon& b) { return changing(b) && b.changeTo > b.changeFrom; }
bool descending(const ValleyBalloon& b) { return changing(b) && b.changeTo < b.changeFrom; }

// Whether a nearer balloon's envelope covers this balloon's burner in the picture.
bool burnerHidden(const ValleyBalloons& sky, const ValleyBalloon& b) {
  // Perspective projection: divide by depth. The burner sits at height+6, and each nearer envelope
  // is a disc centred at height+18 with radius 9/depth.
  const double x = b.x / b.depth, y = (b.height + 6.0 - 40) / b.depth;
  for (const ValleyBalloon& o : sky.balloons) {
    // Only balloons that are up and strictly nearer, with a smaller positive depth, can cover the
    // burner.
    if (o.up == 0 || !(o.depth > 0 && o.depth < b.depth)) continue;
    const double dx = o.x / o.depth - x, dy = (o.height + 18.0 - 40) / o.depth - y, r = 9.0 / o.depth;
    if (r * r > dx * dx + dy * dy) return true;
  }
  return false;
}

bool mayLight(const ValleyBalloons& sky, const ValleyBalloon& b, bool climbersOnly) {
  // Refuses balloons that are down, already burning, still glowing at 0.2 or more, or outside
  // depth (0, 700].
  if (b.up == 0 || b.burner > 0 || b.glow >= 0.2 || !(b.depth > 0 && b.depth <= 700)) return false;
  // The first pass takes only climbers; the second takes any balloon that is not descending. A
  // level balloon therefore lights only when no climber can.
  if (climbersOnly ? !climbing(b) : descending(b)) return false;
  return !burnerHidden(sky, b);
}

std::size_t countLightable(const ValleyBalloons& sky, bool climbersOnly) {
  return static_cast<std::size_t>(std::count_if(sky.balloons.begin(), sky.balloons.end(),
                                                [&](const ValleyBalloon& b) { return mayLight(sky, b, climbersOnly); }));
}

// The `pick`-th balloon, in balloon order, that may light; `pick` is below `countLightable`.
ValleyBalloon& nthLightable(ValleyBalloons& sky, bool climbersOnly, std::size_t pick) {
  for (ValleyBalloon& b : sky.balloons) {
    // `pick` counts down only on lightable balloons, and the post-decrement tests the old value,
    // so pick 0 returns the first one.
    if (mayLight(sky, b, climbersOnly) && pick-- == 0) return b;
  }
  // Reached only when `pick` is not below the count, which lightOne's cap rules out.
  return sky.balloons.back();
}

bool lightOne(ValleyBalloons& sky) {
  // One draw serves both passes. burns advances only when a burner lights, so an attempt that
  // finds nothing repeats the same draw next time.
  const double r = keyedUnit(sky.burns * kCountKey - sky.seed * kSeedKey - 0x298B3E303087A5F2ull);
  for (const bool climbersOnly : {true, false}) {
    const std::size_t count = countLightable(sky, climbersOnly);
    if (count == 0) continue;
    // The draw is scaled by the count and capped at count-1. Example: r=0.5 with 3 lightable
    // climbers picks the second one.
    nthLightable(sky, climbersOnly, std::min(static_cast<std::size_t>(r * double(count)), count - 1)).burner = kBurn;
    ++sky.burns;
    return true;
  }
  return false;
}

void glowAndBurn(ValleyBalloon& b, double t) {
  const double target = b.burner > 0 ? 1 : 0;
  const double tau = target > b.glow ? 0.18 : 1.2;
  // Exponential easing, so the result does not depend on how time is split into frames. The glow
  // flares with tau 0.18 s and fades with 1.2 s; from 0, it reaches about 0.63 after 0.18 s of
  // burning.
  b.glow = target + (b.glow - target) * std::exp(-t / tau);
  b.burner = std::max(b.burner - t, 0.0);
}

void flyChange(ValleyBalloon& b, double t) {
  if (!changing(b)) return;
  b.changeTime += t;
  // On arrival the height snaps to changeTo and the change is cleared, so changing() turns false
  // and the profile never overshoots.
  if (b.changeTime >= b.changeLength) {
    b.height = b.changeTo;
    b.changeTime = 0;
    b.changeLength = 0;
    return;
  }
  b.height = float(changeHeight(b.changeFrom, b.changeTo, b.changeTime / b.changeLength));
}

void flyBalloons(ValleyBalloons& sky, double t, double tick) {
  for (ValleyBalloon& b : sky.balloons) {
    if (b.up == 0) continue;
    flyChange(b, t);
    glowAndBurn(b, t);
    b.x += t * driftSpeed(b.height) * sky.windSign;
    b.swayPhase += t * b.swayRate;
    // The ask countdown is measured in event ticks, not seconds.
    b.askCountdown -= tick;
    // Once past the downwind edge the slot goes down. laps advances because it feeds spawnOne and
    // askDraw; attempts restarts at 0 for the next lap; comeRound counts exits.
    if (b.x * sky.windSign > visibleReach(sky.scale, b.depth)) {
      b.up = 0;
      ++b.laps;
      b.attempts = 0;
      b.changeTime = 0;
      b.changeLength = 0;
      ++sky.comeRound;
    }
  }
}

bool jumpInAir(const ValleyBalloons& sky) { return sky.jumpOn != 0 && sky.landed == 0; }

bool nearJump(const ValleyBalloons& sky, const ValleyBalloon& b) {
  // Near means within jumpClearance of the falling jumper's depth, and only while a jump is
  // airborne.
  return jumpInAir(sky) && std::abs(b.depth - sky.jumperDepth) < jumpClearance(b.kind);
}

bool laneHasChange(const ValleyBalloons& sky, const ValleyBalloon& candidate) {
  for (const ValleyBalloon& other : sky.balloons) {
    if (other.up == 0 || !changing(other)) continue;
    // Two lanes clash when their depths are closer than the two radii plus 6.
    if (std::abs(candidate.depth - other.depth) < balloonRadius(candidate.kind) + balloonRadius(other.kind) + 6) {
      return true;
    }
  }
  return false;
}

// The candidate is built from the slot's laps and attempts and placed at the upwind edge. It is
// refused when a lane nearby is mid-change or the jumper is close. Otherwise searchPath chooses a
// height between the ground clearance across the whole view and topAt; a negative result means
// none was found.
void offerBack(ValleyBalloons& sky, int index) {
  ValleyBalloon& slot = sky.balloons[std::size_t(index)];
  ValleyBalloon candidate = spawnOne(index, slot.laps, 0.0f, sky.seed, slot.attempts, sky.scale, sky.terrain);
  const double reach = visibleReach(sky.scale, candidate.depth);
  candidate.x = -sky.windSign * reach;
  float height = -1;
  if (!laneHasChange(sky, candidate) && !nearJump(sky, candidate)) {
    const float low = clearanceAlong(candidate.depth, balloonRadius(candidate.kind), float(-reach), float(reach),
                                     sky.terrain);
    height = searchPath(sky, index, candidate.x, candidate.depth, candidate.kind, candidate.height, low,
                        topAt(candidate.depth));
  }
  if (height < 0) {
    // A refusal leaves the slot down and raises attempts, so the next frame's spawnOne is called
    // with a different attempt count.
    ++slot.attempts;
    return;
  }
  candidate.height = height;
  slot = candidate;
}

double askDraw(const ValleyBalloons& sky, const ValleyBalloon& b, std::size_t i, std::uint64_t offset) {
  // asks advances before either draw in askForChange, so each ask draws afresh; the two offsets
  // separate the two draws within one ask.
  return keyedUnit(sky.asks * kAskKey - sky.seed * kSeedKey - b.laps * kLapKey + offset + i * kCountKey);
}

void askForChange(ValleyBalloons& sky, std::size_t i) {
  ValleyBalloon& b = sky.balloons[i];
  ++sky.asks;
  const double reach = visibleReach(sky.scale, b.depth);
  // The clearance is taken from the current x to the downwind edge, but never above the current
  // height, so a balloon already lower may stay where it is. Likewise high never falls below the
  // current height.
  const float low =
      std::min(clearanceAlong(b.depth, balloonRadius(b.kind), float(b.x), float(reach * sky.windSign), sky.terrain),
               b.height);
  const float high = std::max(topAt(b.depth), b.height);
  const double r = askDraw(sky, b, i, 0xE1662104156B8AA4ull);
  // The wish is either the preferred height or a point up to 10 above the clearance, whichever is
  // higher. It is then held within [low, high] and within 60 of the current height.
  const float wish = std::max(low + 10 * float(r), b.preferredHeight);
  const float target = std::clamp(std::clamp(wish, low, high), b.height - 60, b.height + 60);
  const double rise = std::abs(double(target) - b.height);
  // The smootherstep's peak speed is 1.875 S/length and its peak acceleration 5.7735 S/length²: a climb never
  // faster than 1 a second nor speeding up faster than 0.1 a second squared.
  const double length = std::max(std::sqrt(rise * 5.773502691896258 / 0.1), 1.875 * rise);
  // Rises under 15 are not made. Any refusal retries after 8 ticks, which is 48 events.
  if (rise < 15 || nearJump(sky, b) || !changeIsClear(sky, int(i), target, length)) {
    b.askCountdown = 8;
    return;
  }
  b.changeFrom = b.height;
  b.changeTo = target;
  b.changeTime = 0;
  b.changeLength = length;
  // The next ask comes after the change's own length plus 30 ticks plus up to 90 times a draw.
  b.askCountdown = 90 * askDraw(sky, b, i, 0xB92C2D6286317336ull) + length + 30;
  ++sky.changes;
}

void launchClosePass(ValleyBalloons& sky) {
  const std::uint64_t n = sky.closePasses;
  // The slot index wraps with the pass count, and the lap argument is offset by 1000. Kind,
  // height, depth and x are then overridden, so every pass flies the same low, near line.
  ValleyBalloon pass = spawnOne(int(n % ValleyBalloons::kBalloons), n + 1000, 0.0f, sky.seed, 0, sky.scale,
                                sky.terrain);
  pass.kind = 0;
  pass.height = 32;
  pass.depth = 70;
  // It starts 41 beyond the pass's reach on the upwind side; flyClosePass retires it at 42 beyond
  // on the downwind side.
  pass.x = -sky.windSign * (70.0 * sky.scale + 41);
  sky.closePass = pass;
  sky.closePassUp = 1;
  // The next pass is due 75 ticks plus 75 times a draw later.
  sky.closePassCountdown = 75 + 75 * keyedUnit(n * kCountKey + sky.seed * kTimerSeedKey + 0x8BE3A31243B9E6A4ull);
  sky.closePasses = n + 1;
}

void flyClosePass(ValleyBalloons& sky, double t) {
  if (sky.closePassUp == 0) return;
  ValleyBalloon& pass = sky.closePass;
  glowAndBurn(pass, t);
  pass.x += t * 2.2 * sky.windSign;
  pass.swayPhase += t * pass.swayRate;
  if (pass.x * sky.windSign > sky.scale * 70.0 + 40 + 2) sky.closePassUp = 0;
}

void driveTrucks(ValleyBalloons& sky, double t) {
  for (ValleyTruck& truck : sky.trucks) {
    // Trucks run at speed×11 along 20–1800 and wrap to the opposite end when they pass either
    // limit.
    truck.position += float(t) * truck.direction * truck.speed * 11;
    if (truck.position > 1800) truck.position = 20;
    if (truck.position < 20) truck.position = 1800;
  }
}

// The highest balloon well inside the view, 50 or more above its ground, whose jump is clear; -1 for none.
int findJumper(const ValleyBalloons& sky) {
  int best = -1;
  for (std::size_t i = 0; i < ValleyBalloons::kBalloons; ++i) {
    const ValleyBalloon& b = sky.balloons[i];
    // Keeps balloons that are up, not changing, at depth 150–700 and with |x| under 0.684×depth.
    // Balloons no higher than the current best are skipped before jumpIsClear runs, so ties go to
    // the lower index.
    if (b.up == 0 || changing(b) || b.depth < 150 || b.depth > 700 || std::abs(b.x) >= 0.684 * b.depth) continue;
    if (best >= 0 && b.height <= sky.balloons[std::size_t(best)].height) continue;
    if (b.height - groundUnder(b, sky.terrain) >= 50 && jumpIsClear(sky, int(i))) best = int(i);
  }
  return best;
}

void startJump(ValleyBalloons& sky) {
  const int jumper = findJumper(sky);
  if (jumper >= 0) {
    const ValleyBalloon& b = sky.balloons[std::size_t(jumper)];
    sky.jumperX = float(b.x);
    // Height is measured above the ground, so landing is at 0. Depth is one less, which puts the
    // jumper just in front of the balloon.
    sky.jumperHeight = b.height - groundUnder(b, sky.terrain);
    sky.jumperDepth = b.depth - 1;
    sky.fallSpeed = sky.jumpTime = sky.chute = sky.landedFade = 0;
    sky.landed = 0;
    sky.jumper = jumper;
    sky.jumpOn = 1;
    ++sky.jumps;
  }
  // The countdown is reset even when no jumper was found, so a failed search waits at least
  // another 50 ticks.
  sky.jumpCountdown =
      50 + 50 * keyedUnit(sky.jumps * kCountKey + sky.seed * kTimerSeedKey + 0xBA0E64513CA2BF76ull);
}

void endJump(ValleyBalloons& sky) {
  sky.jumpOn = 0;
  sky.jumperX = sky.jumperHeight = sky.jumperDepth = sky.fallSpeed = 0;
  sky.jumpTime = 0;
  sky.chute = sky.landedFade = 0;
  sky.landed = 0;
  sky.jumper = -1;
}

// Free fall at 9.81 a second, capped at 45, for 2.2 s: about 21.6 fast and 23.7 lower by then. The
// chute then opens over 1.4 s, easing speed toward 5 and drifting with the wind. After landing,
// the fade runs for 3 s and then endJump resets everything.
void fall(ValleyBalloons& sky, double t) {
  sky.jumpTime += t;
  if (sky.landed != 0) {
    sky.landedFade = std::min(sky.landedFade + float(t / 3), 1.0f);
    if (sky.landedFade >= 1) endJump(sky);
    return;
  }
  if (sky.jumpTime <= 2.2) {
    sky.fallSpeed = std::min(sky.fallSpeed + float(9.81 * t), 45.0f);
  } else {
    sky.chute = float(std::clamp((sky.jumpTime - 2.2) / 1.4, 0.0, 1.0));
    sky.fallSpeed += (5 - sky.fallSpeed) * float(std::min(10 * sky.chute * t, 1.0));
  }
  sky.jumperHeight -= sky.fallSpeed * float(t);
  sky.jumperX += float(t * 2 * sky.windSign * sky.chute);
  if (sky.jumperHeight <= 0) {
    sky.jumperHeight = 0;
    sky.landed = 1;
  }
}

}  // namespace

int soundEvents(std::uint16_t soundFlags) {
  // Counts 0, 1 or 2: one for any bit in the low byte and one for any in the high byte. For
  // example, 0x0102 gives 2.
  return ((soundFlags & 0xFF) != 0 ? 1 : 0) + ((soundFlags >> 8) != 0 ? 1 : 0);
}

void fireBurners(ValleyBalloons& sky, std::uint16_t soundFlags) {
  const int events = soundEvents(soundFlags);
  // With no balloon to light, a second event lights none either.
  for (int e = 0; e < events; ++e) {
    if (!lightOne(sky)) break;
  }
  ValleyBalloon& pass = sky.closePass;
  // The close pass lights on any event once its burner is out and its glow is below 0.05.
  if (events > 0 && sky.closePassUp != 0 && pass.burner <= 0 && pass.glow < 0.05) pass.burner = kBurn;
}

ValleyBalloons stepBalloons(const ValleyBalloons& before, double dt, std::uint16_t soundFlags) {
  ValleyBalloons sky = before;
  // The negated test also catches NaN and negative steps.
  if (!(dt > 0)) return sky;
  // Motion uses at most 0.1 s per frame, so a stalled frame cannot throw balloons or the jumper
  // far.
  const double t = std::min(dt, 0.1);
  const int events = soundEvents(soundFlags);
  // Countdowns fall by one sixth per event, not by time.
  const double tick = events / 6.0;
  fireBurners(sky, soundFlags);
  sky.soundsHeard += std::uint64_t(events);
  flyBalloons(sky, t, tick);
  for (std::size_t i = 0; i < ValleyBalloons::kBalloons; ++i) {
    // This runs after flyBalloons, so a slot that went down this frame may be filled in the same
    // frame.
    if (sky.balloons[i].up == 0) offerBack(sky, int(i));
  }
  for (std::size_t i = 0; i < ValleyBalloons::kBalloons && events > 0; ++i) {
    const ValleyBalloon& b = sky.balloons[i];
    if (b.up != 0 && !changing(b) && b.askCountdown <= 0) askForChange(sky, i);
  }
  sky.closePassCountdown -= tick;
  if (events > 0 && sky.closePassUp == 0 && sky.closePassCountdown <= 0) launchClosePass(sky);
  flyClosePass(sky, t);
  driveTrucks(sky, t);
  sky.jumpCountdown -= tick;
  if (events > 0 && sky.jumpOn == 0 && sky.jumpCountdown <= 0) startJump(sky);
  // Runs on the same frame a jump starts, too.
  if (sky.jumpOn != 0) fall(sky, t);
  return sky;
}

}  // namespace lum::valley
