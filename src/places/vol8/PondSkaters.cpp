/*
 * Advances the pond's skaters: the music is reduced to levels measured against slowly decaying
 * peaks, then each of the three groups steers and moves as one, and each of its skaters strides,
 * is placed beside the group centre with two blades, lays cuts and moves its spray. The reset
 * takes its random starts from the one xorshift state in a fixed order, so a seed repeats the
 * scene.
 */
#include "places/vol8/PondSkaters.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"

namespace lum {

namespace {

constexpr float kTwoPi = 6.28318531f;

bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

float smoothstep01(float t) { return t * t * (3 - 2 * t); }

struct SkaterRow {
  std::uint8_t kind;
  std::int32_t group;
  float size, side;
};
// Kind, group, size and side offset for skaters 0 to 4; the firsts and counts in resetGroups must
// match these groups.
constexpr SkaterRow kSkaterRows[5] = {{0, 0, 1.00f, 0}, {1, 1, 1.07f, 0.4f}, {2, 1, 0.98f, -0.4f},
                                      {3, 2, 1.04f, 0.27f}, {4, 2, 0.62f, -0.3f}};

// The heading along an ellipse at angle a, going round in `direction`.
float ellipseHeading(const SkaterGroup& group, float a) {
  // Heading is measured from +z towards +x, so atan2(dx, dz) of the ellipse's tangent gives it.
  const float dx = -group.pathRadii[0] * std::sin(a) * group.pathDirection;
  const float dz = group.pathRadii[1] * std::cos(a) * group.pathDirection;
  return std::atan2(dx, dz);
}

void placeOnEllipse(SkaterGroup& group, float a) {
  group.x = group.pathCentre[0] + group.pathRadii[0] * std::cos(a);
  group.z = group.pathCentre[1] + group.pathRadii[1] * std::sin(a);
  group.heading = ellipseHeading(group, a);
}

void resetGroups(PondSkaters& skaters) {
  const float centres[3][2] = {{0, 38}, {0.5f, 40}, {-1.5f, 35}};
  const float radii[3][2] = {{9, 8}, {10.5f, 9}, {6.5f, 5.5f}};
  const float directions[3] = {1, 1, -1};
  const std::int32_t firsts[3] = {0, 1, 3}, counts[3] = {1, 2, 2};
  for (int g = 0; g < 3; ++g) {
    SkaterGroup& group = skaters.groups[g];
    group = SkaterGroup{};
    group.first = firsts[g];
    group.count = counts[g];
    group.pathCentre[0] = centres[g][0];
    group.pathCentre[1] = centres[g][1];
    group.pathRadii[0] = radii[g][0];
    group.pathRadii[1] = radii[g][1];
    group.pathDirection = directions[g];
  }
  // The lone skater starts anywhere in x -6..6 and z 36..44; the order of these draws fixes what a
  // seed gives.
  SkaterGroup& alone = skaters.groups[0];
  alone.x = -6 + 12 * skaters.fraction();
  alone.z = 36 + 8 * skaters.fraction();
  alone.heading = kTwoPi * skaters.fraction();
  placeOnEllipse(skaters.groups[1], kTwoPi * skaters.fraction());
  placeOnEllipse(skaters.groups[2], kTwoPi * skaters.fraction());
}

// The blade's angle after it was placed: set at a step of 0, along its own travel while it glides, else turned
// towards its aim.
float bladeAngle(const SkaterBlade& blade, const float before[2], float aim, double step, float travelAbove,
                 bool followsTravel) {
  if (!(step > 0)) return aim;
  const float dx = blade.position[0] - before[0], dz = blade.position[1] - before[1];
  // A gliding blade on the ice that moved more than travelAbove this step points along its own
  // track.
  if (followsTravel && blade.onIce && std::hypot(dx, dz) > travelAbove) return std::atan2(dx, dz);
  // The shorter way round, closed with a 0.08 s time constant: about 19% of the gap at a 1/60 s
  // step.
  const float turn = std::remainder(aim - blade.angle, kTwoPi);
  return blade.angle + turn * float(1 - std::exp(-step / 0.08));
}

}  // namespace

float approach(float value, float target, double step, double tau) {
  if (std::fabs(target - value) < 0.00001f) return target;
  return value + (target - value) * float(1 - std::exp(-step / tau));
}

float pursuit(float x, float z, float heading, float tx, float tz) {
  const float dx = tx - x, dz = tz - z, distance = std::hypot(dx, dz);
  if (distance < 0.001f) return 0;
  // The offset across the heading, times 2 over distance squared, is the curvature of the circle
  // through both points that is tangent to the heading; closer than 0.5 the second divisor holds
  // at 0.5, capping the turn.
  return 2 * (dx * std::cos(heading) - dz * std::sin(heading)) / distance / std::max(0.5f, distance);
}

float PondSkaters::fraction() { return float(xorshift32(random) >> 8) * (1.0f / 16777216.0f); }

void PondPeaks::reset() {
  const double floors[4] = {0.001, 0.0005, 0.00025, 0.002};
  for (int i = 0; i < 4; ++i) rows[i] = Row{8, floors[i], floors[i]};
}

void PondPeaks::hear(const PondHearing& hearing, PondLevels& levels) {
  // A missing, NaN or non-positive step becomes 0, so the peaks do not decay and the fast and slow
  // levels hold; gaps are capped at 0.25 s.
  const double step = positiveFinite(hearing.step) ? std::min(hearing.step, 0.25) : 0.0;
  const float raw[4] = {hearing.bass, hearing.mids, hearing.treble, hearing.loudness};
  float normalised[4];
  for (int i = 0; i < 4; ++i) {
    const double value = std::isfinite(raw[i]) && raw[i] > 0 ? raw[i] : 0.0;
    Row& row = rows[i];
    // Peaks jump to any louder value and decay towards the floor: a value of 0.005 against a peak
    // of 0.01 reads 0.5, but after 8 s with nothing louder the peak is about 0.0037 and the same
    // value reads 1.
    row.peak = std::max(row.floor, std::max(row.peak * std::exp(-step / row.timeConstant), value));
    normalised[i] = float(std::clamp(value / row.peak, 0.0, 1.0));
  }
  // Levels rise faster than they fall: fast ones with 0.08 s and 0.6 s, slow ones with 0.35 s and
  // 1.4 s, loudness with 0.1 s and 0.8 s.
  if (step > 0) {
    float* fast[3] = {&levels.bass, &levels.mids, &levels.treble};
    float* slow[3] = {&levels.bassSlow, &levels.midsSlow, &levels.trebleSlow};
    for (int i = 0; i < 3; ++i) {
      *fast[i] = approach(*fast[i], normalised[i], step, normalised[i] > *fast[i] ? 0.08 : 0.6);
      *slow[i] = approach(*slow[i], normalised[i], step, normalised[i] > *slow[i] ? 0.35 : 1.4);
    }
    levels.loudness = approach(levels.loudness, normalised[3], step, normalised[3] > levels.loudness ? 0.1 : 0.8);
  }
  // Quiet uses raw loudness: under 0.004, or NaN, for 0.8 s running sets it, and one louder frame
  // clears it.
  const bool silent = !(hearing.loudness >= 0.004f);
  levels.quietSeconds = silent ? levels.quietSeconds + float(step) : 0.0f;
  levels.quiet = levels.quietSeconds >= 0.8f ? 1 : 0;
  levels.sinceKick = hearing.kick ? 0.0f : std::min(99.0f, levels.sinceKick + float(step));
}

void PondSkaters::step(const PondHearing& hearing) {
  cuts.clear();
  marksThisStep = 0;
  if (!positiveFinite(hearing.step)) return;
  peaks.hear(hearing, levels);
  SkaterGroup& alone = groups[0];
  if (hearing.section == 1 && !alone.figureOn && !levels.quiet) {
    alone.figureOn = 1;
    alone.figureStage = 1;
    alone.figureTarget[0] = alone.x > 0 ? 3.5f : -3.5f;
    alone.figureTarget[1] = 21.5f;
  }
  bool cue = false, childCue = false;
  if (!levels.quiet) {
    // No cues when quiet; the adults push on a kick, or on an onset more than 1.5 s after one, and
    // the child (kind 4) on either.
    cue = hearing.kick || (hearing.onset && levels.sinceKick > 1.5f);
    childCue = hearing.kick || hearing.onset;
  }
  const double step = std::min(hearing.step, 0.1);
  for (int g = 0; g < 3; ++g) {
    SkaterGroup& group = groups[g];
    steerGroup(group, g, hearing, step);
    float force = 0;
    for (int i = group.first; i < group.first + group.count; ++i) {
      const Skater& skater = skaterList[i];
      // A half-sine over the push phase, peaking at 2.8 times strength mid-push and 0 from phase
      // 1; the phase read is the one the previous stride left.
      if (skater.pushPhase >= 0) {
        force += 2.8f * skater.pushStrength * std::sin(3.14159265f * std::min(1.0f, skater.pushPhase));
      }
    }
    group.pushForce = group.count > 0 ? force / float(group.count) : 0.0f;
    moveGroup(group, step);
    for (int i = group.first; i < group.first + group.count; ++i) {
      Skater& skater = skaterList[i];
      stride(skater, group, hearing, step, skater.kind == 4 ? childCue : cue);
      placeSkater(*this, skater, step);
      layCuts(skater);
      moveSpray(skater, step);
    }
  }
}

void resetPondSkaters(PondSkaters& skaters, std::uint32_t seed) {
  // xorshift stays at zero from a zero state, so seed 0 is replaced; four draws then stir the
  // state.
  skaters.random = seed != 0 ? seed : 0x9E3779B9u;
  for (int i = 0; i < 4; ++i) xorshift32(skaters.random);
  skaters.cuts.clear();
  skaters.cuts.reserve(24);
  skaters.marksThisStep = 0;
  skaters.obstacle = LearnerObstacle{};
  resetGroups(skaters);
  skaters.peaks.reset();
  skaters.levels = PondLevels{};
  std::uint32_t coupleFoot = 0;
  for (int i = 0; i < 5; ++i) {
    Skater& skater = skaters.skaterList[i];
    skater = Skater{};
    skater.kind = kSkaterRows[i].kind;
    skater.group = kSkaterRows[i].group;
    skater.size = kSkaterRows[i].size;
    skater.side = kSkaterRows[i].side;
    // Row 1 is set before row 2, so the second of the couple starts on the first's push foot.
    if (skater.kind == 2) {
      skater.pushFoot = std::int32_t(coupleFoot);
    } else {
      skater.pushFoot = skaters.fraction() < 0.5f ? 0 : 1;
      if (skater.kind == 1) coupleFoot = std::uint32_t(skater.pushFoot);
    }
    skater.odometer = 37 * skaters.fraction();
  }
  for (Skater& skater : skaters.skaterList) {
    placeSkater(skaters, skater, 0);
    for (SkaterBlade& blade : skater.blades) {
      // So the first cuts start where each blade stands.
      blade.wasOnIce = blade.onIce;
      blade.lastPosition[0] = blade.position[0];
      blade.lastPosition[1] = blade.position[1];
    }
  }
}

void placeSkater(PondSkaters& skaters, Skater& skater, double step) {
  const SkaterGroup& group = skaters.groups[skater.group];
  const float gx = group.x + skater.side * std::cos(group.heading);
  const float gz = group.z - skater.side * std::sin(group.heading);
  if (step > 0 && skater.placed) {
    // Movement from the group's correction is taken out, adding nothing to speed, heading or
    // odometer.
    const float dx = gx - skater.x - group.correction[0], dz = gz - skater.z - group.correction[1];
    const float distance = std::hypot(dx, dz);
    skater.speed = float(distance / step);
    if (distance > 0.0001f) skater.heading = std::atan2(dx, dz);
    skater.odometer = std::fmod(skater.odometer + distance, 1000.0f);
  } else {
    skater.heading = group.heading;
    skater.speed = group.speed;
  }
  skater.x = gx;
  skater.z = gz;
  skater.placed = 1;
  const float h = skater.heading, s = skater.size;
  for (int i = 0; i < 2; ++i) {
    SkaterBlade& blade = skater.blades[i];
    const float sign = i == 0 ? -1.0f : 1.0f;
    float side = 0, forward = 0, lift = 0;
    if (i == skater.pushFoot) {
      // As sinceStride goes from 0 to 1 the push foot draws in from 0.15 to 0.05 size sideways and
      // from 0.02 to 0 forward.
      const float k = 1 - smoothstep01(std::clamp(skater.sinceStride, 0.0f, 1.0f));
      side = (0.05f + 0.1f * k) * s;
      forward = 0.02f * s * k;
      if (skater.pushPhase >= 0) {
        const float out = std::pow(std::min(1.0f, skater.pushPhase), 1.6f) * skater.pushWidth;
        if (step > 0) {
          const float lateral = float((out - skater.pushOffset) / step);
          // A blade gripping at pushAngle to the travel moves forward lateral/tan(pushAngle) for
          // each unit out; less the skater's speed, that is its rate relative to the skater,
          // floored at -0.22 size per pushWidth of lateral rate, and the offset stays within ±0.3
          // size.
          skater.forwardRate = std::max(lateral / std::tan(skater.pushAngle) - skater.speed,
                                        -0.22f * s * lateral / std::max(0.001f, skater.pushWidth));
          skater.forwardOffset =
              std::clamp(skater.forwardOffset + skater.forwardRate * float(step), -0.3f * s, 0.3f * s);
        }
        skater.pushOffset = out;
        side += out;
        forward += skater.forwardOffset;
      }
      side += 0.07f * s * skater.braking;
    } else if (skater.recoverPhase >= 0) {
      const float r = std::min(1.0f, skater.recoverPhase);
      // Hermite bases in r, the time over recoverTime: the foot leaves releasePoint at the release
      // velocity times recoverTime and reaches 0.15 size out and 0.02 ahead with no end tangent.
      const float h00 = 2 * r * r * r - 3 * r * r + 1, h10 = r * r * r - 2 * r * r + r, h01 = -2 * r * r * r + 3 * r * r;
      side = h00 * skater.releasePoint[0] + h10 * skater.recoverTime * skater.releaseSpeed + h01 * 0.15f * s;
      forward = h00 * skater.releasePoint[1] + h10 * skater.recoverTime * skater.releaseRate + h01 * 0.02f * s;
      // Lift reaches about 0.09 size mid-swing and ends at 0.025, so the blade stays up after r =
      // 1 until setDown lowers it over its own 0 to 1.
      lift = (0.08f * std::sin(3.14159265f * r) + 0.025f * r) * s;
      if (skater.setDown >= 0) lift *= 1 - smoothstep01(std::min(1.0f, skater.setDown));
    } else {
      side = (0.15f + 0.07f * skater.braking) * s;
      forward = 0.02f * s;
    }
    const float before[2] = {blade.position[0], blade.position[1]};
    blade.side = side;
    blade.forward = forward;
    blade.lift = lift;
    blade.onIce = lift <= 0.0001f ? 1 : 0;
    blade.position[0] = skater.x + forward * std::sin(h) + sign * side * std::cos(h);
    blade.position[1] = skater.z + forward * std::cos(h) - sign * side * std::sin(h);
    // Braking turns the two blades 0.35 rad per unit in opposite ways, and from braking 0.5 they
    // only turn towards this aim instead of following their travel.
    const float aim = h - 0.35f * sign * skater.braking;
    blade.angle = bladeAngle(blade, before, aim, step, 0.15f * float(step), skater.braking < 0.5f);
  }
}

}  // namespace lum
