// A skein sent off the water: its geese turn to face the takeoff direction, run across the water one after
// another slapping it with wings and feet, lift off at their own speed, climb out along a path that turns the
// flock away to the left, and close up into their V.
#include <algorithm>
#include <cmath>

#include "places/vol8/GeeseWorld.h"

namespace lum {
namespace {

// c is distance past liftoff. At c = 0 the height is 0.16, matching the run's end height and the
// bird's 0.16·q² at liftoff speed; after that the slope grows from 0.03 by up to 0.15 over the
// first 45 units.
float climbHeight(float c) { return 0.16f + c * (0.03f + 0.15f * geeseSmoothstep(std::min(c / 45, 1.0f))); }

// This moves w toward target with time constant tau, independent of frame length. When dt equals
// tau, about 37% of the gap remains.
float ease(float w, float target, float dt, float tau) { return target + (w - target) * std::exp(-dt / tau); }

}  // namespace

// Only one runner starts per call: the next bird in takeoffOrder, and only once it has reached
// stage 2 (facing the takeoff direction).
void GeeseWorld::startRunners(GeeseSkein& skein) {
  const std::int32_t i = skein.runnersStarted;
  if (i >= skein.birdCount || i >= GeeseSkein::kMembers) return;
  GeeseBird& bird = birds[static_cast<std::size_t>(skein.takeoffOrder[static_cast<std::size_t>(i)])];
  if (bird.takeoffStage != 2) return;
  const GeeseVector& d = skein.takeoffDir;
  if (i == 0) {
    const float cx = bird.position.x, cz = bird.position.z;
    // The clearance starts at 1.1 per bird on the wider side of split, then grows to the widest
    // sideways offset of any member from the leader's line. That offset is taken as the cross
    // product with takeoffDir.
    float clearance = 1.1f * static_cast<float>(std::max(skein.split, skein.birdCount - 1 - skein.split));
    for (std::int32_t j = 0; j < skein.birdCount; ++j) {
      const GeeseVector& p = birds[static_cast<std::size_t>(skein.members[static_cast<std::size_t>(j)])].position;
      clearance = std::max(clearance, std::fabs(d.x * (p.z - cz) - d.z * (p.x - cx)));
    }
    // v²/(2a) is the distance needed to reach liftoff speed from rest at constant acceleration.
    // For example, speed 8 and acceleration 4 give 8. Planning happens only when the first runner
    // starts, and the later runners share its path.
    planTakeoff(skein, {cx, 0, cz}, bird.run.liftoffSpeed * bird.run.liftoffSpeed / (2 * bird.run.acceleration),
                clearance + 1.6f);
  } else {
    const GeeseBird& before = birds[static_cast<std::size_t>(skein.takeoffOrder[static_cast<std::size_t>(i - 1)])];
    // A later bird waits while the bird before it is less than 0.4 of wing phase past the phase it
    // started running at.
    if (before.wingPhase >= before.startPhase && before.wingPhase - before.startPhase < 0.4f) return;
  }
  const GeeseVector& o = skein.path.points[0];
  const float dx = bird.position.x - o.x, dz = bird.position.z - o.z;
  // The start is projected onto the path's first point: startOffset is measured along takeoffDir
  // and runLateral across it. Both stay fixed for the whole run.
  bird.run.startOffset = dx * d.x + dz * d.z;
  bird.run.runLateral = dx * -d.z + dz * d.x;
  bird.takeoffStage = 3;
  bird.startPhase = bird.wingPhase;
  skein.runnersStarted += 1;
}

void GeeseWorld::planTakeoff(GeeseSkein& skein, GeeseVector start, float runLength, float clearance) {
  const GeeseVector& d = skein.takeoffDir;
  const float w = halfWidth();
  // s, from 0.15 to 0.5, sets the exit direction e = (-1, 0, -s) normalised. The turn from
  // takeoffDir to e is cut into 16 equal steps.
  const float s = 0.15f + 0.35f * draw();
  const float el = std::sqrt(1 + s * s);
  const GeeseVector e{-1 / el, 0, -s / el};
  const float theta0 = std::atan2(d.z, d.x), theta1 = std::atan2(e.z, e.x);
  const float delta = (theta1 - theta0) / 16;
  // The five tries go from a long climb with a wide turn (30, 40) to a short climb with a tight
  // turn (2, 13). They are tried in order until one fits.
  constexpr float tries[5][2] = {{30, 40}, {20, 32}, {12, 24}, {6, 18}, {2, 13}};
  GeesePath best, path;
  float bestOvershoot = 0;
  bool chosen = false;
  for (int t = 0; t < 5 && !chosen; ++t) {
    const float climb = tries[t][0], radius = tries[t][1];
    path.clear();
    const float r = runLength;
    for (int k = 0; k <= 2; ++k) {
      const float along = r * static_cast<float>(k) / 2;
      // The run's three points rise linearly from 0 to 0.16; the max with 0.1 avoids dividing by a
      // zero run length.
      path.append({start.x + d.x * along, 0.16f * along / std::max(r, 0.1f), start.z + d.z * along});
    }
    for (int k = 1; k <= 6; ++k) {
      const float c = climb * static_cast<float>(k) / 6;
      path.append({start.x + d.x * (r + c), climbHeight(c), start.z + d.z * (r + c)});
    }
    GeeseVector at = path.points[static_cast<std::size_t>(path.pointCount - 1)];
    float c = climb;
    // Each of the 16 arc steps covers a chord 2R·sin(|δ|/2) on the heading halfway through the
    // step. Climb distance keeps adding R·|δ|, so the height goes on rising through the turn.
    const float chord = 2 * radius * std::sin(std::fabs(delta) / 2);
    for (int j = 0; j < 16; ++j) {
      const float angle = theta0 + static_cast<float>(j) * delta + delta / 2;
      c += radius * std::fabs(delta);
      at = {at.x + chord * std::cos(angle), climbHeight(c), at.z + chord * std::sin(angle)};
      path.append(at);
    }
    const GeeseVector exit{at.x + 120 * e.x, at.y + 14, at.z + 120 * e.z};
    path.append(exit);
    GeeseVector last{exit.x + 600 * e.x, exit.y + 55, exit.z + 600 * e.z};
    // The final point's x is held to at most z·w - 60.
    last.x = std::min(last.x, last.z * w - 60);
    path.append(last);
    float overshoot = 0;
    for (int k = 0; k < path.pointCount; ++k) {
      const GeeseVector& p = path.points[static_cast<std::size_t>(k)];
      // Only points with z below -1 are tested. Overshoot is how far (x + clearance) exceeds 0.85
      // of w × depth. It starts at 0 and negatives never raise it, so 0 means every point fits.
      if (p.z < -1) overshoot = std::max(overshoot, (p.x + clearance) / (-p.z * w) - 0.85f);
    }
    if (overshoot == 0) {
      best = path;
      chosen = true;
    } else if (t == 0 || overshoot < bestOvershoot) {
      best = path;
      bestOvershoot = overshoot;
    }
  }
  skein.path = best;
}

bool GeeseWorld::takeOffBird(GeeseSkein& skein, std::int32_t member, GeeseBird& bird, float dt) {
  const GeeseVector& d = skein.takeoffDir;
  // This is the yaw whose forward (-sin yaw, -cos yaw) equals d, the same convention the drift
  // velocity below uses.
  const float facing = std::atan2(-d.x, -d.z);
  GeeseTakeoffRun& run = bird.run;
  if (bird.takeoffStage <= 2) {
    bird.yaw += dt * std::clamp(4 * geeseWrap(facing - bird.yaw), -run.turnRate, run.turnRate);
    // Stage 2 is set once the yaw is within 0.02 of facing. Before that the bird turns at most
    // turnRate, drifts forward at 0.22, settles onto the water and folds its wings.
    if (std::fabs(geeseWrap(facing - bird.yaw)) < 0.02f) bird.takeoffStage = 2;
    bird.velocity = {-0.22f * std::sin(bird.yaw), 0, -0.22f * std::cos(bird.yaw)};
    bird.position.x += dt * bird.velocity.x;
    bird.position.z += dt * bird.velocity.z;
    bird.position.y *= std::max(1 - 3 * dt, 0.0f);
    bird.onWater = true;
    bird.glide = ease(bird.glide, 0, dt, 0.8f);
    bird.effort = ease(bird.effort, 0, dt, 0.6f);
    bird.fold = ease(bird.fold, 1, dt, 1.2f);
    bird.afloat = ease(bird.afloat, 1, dt, 1.0f);
    bird.pitch += (0 - bird.pitch) * std::min(3 * dt, 1.0f);
    bird.bank += (0 - bird.bank) * std::min(2 * dt, 1.0f);
    if (member == 0) skein.distance = 0;
    return false;
  }
  if (bird.takeoffStage == 3) {
    run.runSpeed = std::min(run.runSpeed + dt * run.acceleration, run.liftoffSpeed);
  } else {
    // After liftoff the speed tracks cruise scaled by loudness, changing by at most 2.2 per second
    // up and 1.2 per second down.
    run.runSpeed += std::clamp(skein.cruise * (0.82f + 0.35f * loudness) - run.runSpeed, -1.2f * dt, 2.2f * dt);
  }
  run.runDistance += dt * run.runSpeed;
  // The first member drives the skein's distance and speed, which the other birds' targets read.
  if (member == 0) {
    skein.distance = run.runDistance;
    skein.speed = run.runSpeed;
  }
  if (bird.takeoffStage == 3) {
    const float q = run.runSpeed / run.liftoffSpeed;
    const GeeseVector p = skein.position(run.startOffset + run.runDistance);
    const GeeseVector old = bird.position;
    bird.position = {p.x - d.z * run.runLateral, 0.16f * q * q, p.z + d.x * run.runLateral};
    run.splashDistance += dt * run.runSpeed;
    // The stride grows with speed; at speed 4 it is 0.56. Each stride flips takeoffSide and drops
    // a ring behind one foot, on alternate sides.
    const float stride = 0.22f + 0.085f * run.runSpeed;
    if (run.splashDistance >= stride) {
      run.splashDistance -= stride;
      const bool wasSet = bird.takeoffSide;
      bird.takeoffSide = !bird.takeoffSide;
      const float side = bird.size * (wasSet ? 0.09f : -0.09f), back = 0.12f * bird.size;
      addRing(bird.position.x - d.z * side - d.x * back, bird.position.z + d.x * side - d.z * back, 0.22f + 0.2f * q);
    }
    // The velocity is the finite difference of the placed position, so the later spring stage
    // starts from the real motion.
    bird.velocity = {(bird.position.x - old.x) / dt, (bird.position.y - old.y) / dt, (bird.position.z - old.z) / dt};
    bird.yaw += geeseWrap(facing - bird.yaw) * std::min(6 * dt, 1.0f);
    bird.glide = ease(bird.glide, 0, dt, 0.8f);
    bird.effort = ease(bird.effort, 0, dt, 0.6f);
    bird.fold = ease(bird.fold, 0, dt, 0.18f);
    bird.flare = ease(bird.flare, 0, dt, 0.3f);
    bird.afloat = ease(bird.afloat, 0, dt, 0.35f);
    bird.pinned = false;
    bird.pitch += (0.3f - bird.pitch) * std::min(4 * dt, 1.0f);
    bird.bank += (0 - bird.bank) * std::min(2 * dt, 1.0f);
    if (run.runSpeed >= run.liftoffSpeed) {
      bird.takeoffStage = 4;
      run.liftoffDistance = run.runDistance;
      bird.onWater = false;
      // Seeding lastTarget with the liftoff position keeps the first flying frame's target
      // velocity from jumping.
      bird.lastTarget = bird.position;
      bird.targetKnown = true;
      addRing(bird.position.x, bird.position.z, 0.55f);
    }
    return true;
  }
  const float f = run.runDistance - run.liftoffDistance;
  // Between 6 and 61 units past liftoff, closing blends the bird from its own running line to its
  // formation slot from shownOffset. The small sine wander is scaled in by the same amount.
  const float closing = geeseSmoothstep(std::clamp((f - 6) / 55, 0.0f, 1.0f));
  const float hc = climbHeight(std::max(f, 0.0f));
  const GeeseVector shown = bird.shownOffset();
  const float a = 0.045f * (skein.distance + skein.distanceOffset - shown.z) + 6.28f * bird.seed;
  const float own = run.startOffset + run.runDistance, flock = skein.distance - shown.z;
  const float along = own + closing * (flock - own);
  const float lateral = run.runLateral + closing * (shown.x - run.runLateral) + 0.25f * closing * std::sin(a);
  const float y = hc + closing * (skein.position(flock).y + shown.y - hc) + 0.18f * closing * std::sin(1.3f * a + 1);
  const GeeseVector t = skein.tangent(along);
  float hx = 0, hz = -1;
  // The heading comes from the path tangent in x-z. A tangent with no horizontal length falls back
  // to (0, -1).
  if (const float l = std::hypot(t.x, t.z); l > 1e-6f) {
    hx = t.x / l;
    hz = t.z / l;
  }
  const GeeseVector p = skein.position(along);
  const GeeseVector target{p.x - hz * lateral, y, p.z + hx * lateral};
  // k = 4.84 and c = 4.4 = 2√k make the spring critically damped, so it closes on the target
  // without overshoot.
  const float k = 4.84f, c = 4.4f;
  // The target's own velocity comes from successive targets, so the damper tracks a moving slot
  // instead of dragging the bird back.
  const GeeseVector targetVelocity{(target.x - bird.lastTarget.x) / dt, (target.y - bird.lastTarget.y) / dt,
                                   (target.z - bird.lastTarget.z) / dt};
  bird.velocity.x += dt * (k * (target.x - bird.position.x) + c * (targetVelocity.x - bird.velocity.x));
  bird.velocity.y += dt * (k * (target.y - bird.position.y) + c * (targetVelocity.y - bird.velocity.y));
  bird.velocity.z += dt * (k * (target.z - bird.position.z) + c * (targetVelocity.z - bird.velocity.z));
  bird.position = {bird.position.x + dt * bird.velocity.x, bird.position.y + dt * bird.velocity.y,
                   bird.position.z + dt * bird.velocity.z};
  bird.lastTarget = target;
  bird.position.y = std::max(bird.position.y, 0.05f);
  bird.pose(dt, {hx, 0, hz}, f < 30, false, false);
  // This returns true for the first 30 units after liftoff, the same flag passed to pose; during
  // the run it returns true and while turning false.
  return f < 30;
}

}  // namespace lum
