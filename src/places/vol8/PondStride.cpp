// Each skater's stride (asking for and making a push, swinging the free blade back and setting it down, the
// posture the body is drawn from), the ice spray thrown by hard pushes, stops and turns, and the cuts the
// blades leave in the ice.
#include <algorithm>
#include <cmath>

#include "places/vol8/PondSkaters.h"
#include "places/vol8/PondView.h"

namespace lum {

namespace {

constexpr float kPi = 3.14159265f;

// Stride timing for one build of body. The push lasts durationFactor times the beat, held between
// shortest and longest seconds. widthFactor scales how far the push reaches. swingFactor scales
// the recovery swing. Kind 4 uses kChild, and every other kind uses kAdult.
struct StrideKind {
  float durationFactor, shortest, longest, widthFactor, swingFactor;
};
constexpr StrideKind kAdult{0.58f, 0.32f, 0.55f, 0.30f, 1.0f};
constexpr StrideKind kChild{0.40f, 0.22f, 0.36f, 0.16f, 0.8f};

// The speed each group pushes toward. Group 0 follows loudness, group 1 bass, and the rest treble.
// Quiet gives 0, so no push is asked for. For example, loudness 0.5 gives group 0 a target of 2.8.
float paceTarget(int group, const PondLevels& levels) {
  if (levels.quiet) return 0;
  if (group == 0) return 1.5f + 2.6f * levels.loudness;
  if (group == 1) return 1.3f + 2.2f * levels.bass;
  return 1.0f + 1.6f * levels.treble;
}

float trunkBendBase(std::uint8_t kind) { return kind == 0 ? 0.2f : kind == 4 ? 0.1f : 0.14f; }

// Commits the wanted strength and starts a push at phase 0. For example, a 0.5 s beat gives an
// adult 0.29 s, clamped up to 0.32 s. Width grows with speed and strength, from 0.45 to 1 times
// the kind's factor and the skater's size. The push angle rises with speed between 0.22 and 0.62.
void beginPush(Skater& skater, const StrideKind& kind, float beat, float v) {
  skater.pushStrength = skater.wantedStrength;
  skater.pushTime = std::clamp(beat * kind.durationFactor, kind.shortest, kind.longest);
  skater.pushWidth = std::clamp(0.25f * v + 0.45f, 0.45f, 1.0f) * (0.4f * skater.pushStrength + 0.6f) *
                     kind.widthFactor * skater.size;
  skater.pushOffset = skater.forwardOffset = skater.forwardRate = 0;
  skater.pushAngle = std::clamp(0.62f * v - 0.1f, 0.22f, 0.62f);
  skater.pushWanted = 0;
  skater.pushPhase = 0;
}

// Eases each part of the pose toward a target derived from the push. s is a half sine over the
// push phase that peaks mid-push. Nothing moves when the step is zero or NaN.
void posture(Skater& skater, float v, float kappa, double step) {
  if (!(step > 0)) return;
  const bool pushing = skater.pushPhase >= 0;
  const float s = pushing ? std::sin(kPi * std::min(1.0f, skater.pushPhase)) : 0.0f;
  const float pace = std::min(1.0f, v / 4);
  // The lean banks into the turn by atan(v²κ/9.8), within ±0.35. For example, v = 3 and κ = 0.2
  // give about 0.18 rad.
  skater.lean = approach(skater.lean, std::clamp(std::atan(v * v * kappa / 9.8f), -0.35f, 0.35f), step, 0.2);
  const float pitch = v < 0.05f ? 0.05f : trunkBendBase(skater.kind) + 0.12f * s + 0.08f * pace;
  skater.pitch = approach(skater.pitch, pitch, step, 0.25);
  const float knee = v < 0.05f ? 0.02f : 0.045f + 0.06f * s + 0.02f * pace + 0.04f * skater.braking;
  skater.kneeBend = approach(skater.kneeBend, knee, step, 0.2);
  float shift = 0;
  if (v > 0.05f) {
    // During a push the weight shift fades after mid-push, down to 0.2 of full at phase 1.
    const float a = pushing ? 1 - 1.6f * std::max(0.0f, skater.pushPhase - 0.5f) : 1.0f;
    shift = std::min(1.0f, v / 0.6f) * a * 0.045f * skater.size * (skater.pushFoot == 0 ? -1.0f : 1.0f);
  }
  skater.weightShift = approach(skater.weightShift, shift, step, 0.12);
  const float swing = pushing ? (skater.pushFoot == 0 ? -s : s) : 0.0f;
  skater.armSwing = approach(skater.armSwing, swing, step, 0.12);
}

}  // namespace

// Each skater moves through three phases, and each stays at -1 while idle. pushPhase runs 0→1
// during a push, recoverPhase runs 0→1 while the free blade swings back, and setDown runs 0→1 over
// 0.1 s while that blade lands. A cue asks for a push when the skater is below target + 0.2, and
// quiet cancels the request. A push starts only when no recovery is under way (idle or finished)
// and 0.12 s have passed since the last push.
void PondSkaters::stride(Skater& skater, const SkaterGroup& group, const PondHearing& hearing, double step,
                         bool cue) {
  const StrideKind& kind = skater.kind == 4 ? kChild : kAdult;
  const float v = group.speed, kappa = group.curvature, dt = float(step);
  const float target = paceTarget(skater.group, levels);
  // The beat length is 1/beatRate; for example, a rate of 2 gives 0.5 s. Rates at or below 0.3, or
  // non-finite rates, fall back to 0.55 s.
  const float beat = std::isfinite(hearing.beatRate) && hearing.beatRate > 0.3 ? float(1 / hearing.beatRate) : 0.55f;
  if (skater.pushPhase < 0) skater.sincePush += dt;
  if (cue && v < target + 0.2f && skater.pushPhase < 0) {
    skater.pushWanted = 1;
    // The strength is larger the further the skater is below the target. For example, a target of
    // 2.8 at v = 2 gives 0.98.
    skater.wantedStrength = std::clamp((target - v) / 1.5f + 0.45f, 0.35f, 1.0f);
  }
  if (levels.quiet) skater.pushWanted = 0;
  if (skater.pushWanted && (skater.recoverPhase < 0 || skater.recoverPhase >= 1) && skater.sincePush > 0.12f) {
    beginPush(skater, kind, beat, v);
  }
  if (skater.pushPhase >= 0) {
    const float before = skater.pushPhase;
    skater.pushPhase += dt / skater.pushTime;
    // If the previous swing has not landed by mid-push (phase 0.55), its set-down starts now.
    if (before <= 0.55f && skater.pushPhase > 0.55f && skater.recoverPhase >= 0 && skater.setDown < 0) {
      skater.setDown = 0;
    }
    if (skater.pushPhase >= 1) {
      const SkaterBlade& pushed = skater.blades[skater.pushFoot];
      skater.releasePoint[0] = pushed.side;
      skater.releasePoint[1] = pushed.forward;
      // This is the width times the secant slope of p^1.6 from the last phase to 1, divided by the
      // push time. For example, a last phase of 0.9 gives a slope of about 1.55. It is zero on a
      // zero step, or when the phase was already at 1.
      skater.releaseSpeed = dt > 0 && before < 1 ? skater.pushWidth * (1 - std::pow(before, 1.6f)) /
                                                       std::max(0.001f, 1 - before) / skater.pushTime
                                                 : 0.0f;
      skater.releaseRate = skater.forwardRate;
      const int blade = skater.pushFoot;
      // The feet swap and the recovery starts. The recovery lasts half a beat, held between 0.22
      // and 0.38 s, times swingFactor.
      skater.pushFoot = 1 - skater.pushFoot;
      skater.sincePush = 0;
      skater.pushPhase = -1;
      skater.recoverPhase = 0;
      skater.hangTime = 0;
      skater.setDown = -1;
      skater.sinceStride = 0;
      skater.recoverTime = std::clamp(0.5f * beat, 0.22f, 0.38f) * kind.swingFactor;
      if (skater.pushStrength > 0.75f && v > 2.4f) throwSpray(skater, blade, 0.35f * skater.pushStrength, 1);
    }
  }
  if (skater.recoverPhase >= 0 && skater.recoverPhase <= 1) {
    skater.recoverPhase = std::min(1.0f, skater.recoverPhase + dt / skater.recoverTime);
    // A fully swung blade hangs until 0.45 s have passed, it turns quiet, or the speed falls below
    // 0.3; then it is set down.
    if (skater.recoverPhase >= 1 && skater.setDown < 0) {
      skater.hangTime += dt;
      if (skater.hangTime > 0.45f || levels.quiet || v < 0.3f) skater.setDown = 0;
    }
  }
  if (skater.setDown >= 0) {
    skater.setDown += dt / 0.1f;
    // A finished set-down clears both the set-down and the recovery, which leaves the skater free
    // to push.
    if (skater.setDown >= 1) skater.setDown = skater.recoverPhase = -1;
  }
  skater.sinceStride = std::min(1.0f, skater.sinceStride + dt / 0.35f);
  // Braking rises toward 1 only while it is quiet and the skater still moves faster than 0.35.
  if (step > 0) skater.braking = approach(skater.braking, levels.quiet && v > 0.35f ? 1.0f : 0.0f, step, 0.5);
  if (skater.braking > 0.4f && v > 0.9f && fraction() < 0.35f) throwSpray(skater, fraction() >= 0.5f ? 1 : 0, 0.3f, 0.4f);
  // turning is v²|κ|. Above 5 it sprays, with a chance and an amount that rise with it. For
  // example, v = 5 and κ = 0.3 give 7.5: a 0.75 chance, and amount 1.
  const float turning = v * v * std::fabs(kappa);
  if (turning > 5 && fraction() < std::min(1.0f, 0.3f * (turning - 5))) {
    throwSpray(skater, kappa <= 0 ? 1 : 0, std::min(1.0f, 0.3f * (turning - 5) + 0.25f), 1);
  }
  posture(skater, v, kappa, step);
}

// Throws floor(2.5·amount) + 1 particles: 0.35 gives 1 and 1.0 gives 3. They go into the skater's
// 12-slot ring and overwrite the oldest. Each starts at the blade, 0.02 above the ice. It is
// thrown sideways along the side axis, with the sign set by the blade, and forward at 25% to 50%
// of the skater's speed.
void PondSkaters::throwSpray(Skater& skater, int blade, float amount, float spread) {
  if (2.5f * amount < 0) return;
  const int count = int(2.5f * amount) + 1;
  const float e = blade == 0 ? -1.0f : 1.0f, h = skater.heading;
  const SkaterBlade& from = skater.blades[blade];
  for (int n = 0; n < count; ++n) {
    IceSpray& particle = skater.sprays[skater.nextSpray];
    skater.nextSpray = (skater.nextSpray + 1) % 12;
    const float r1 = fraction(), r2 = fraction(), r3 = fraction();
    particle.position[0] = from.position[0];
    particle.position[1] = 0.02f;
    particle.position[2] = from.position[1];
    const float m = (1 + 1.5f * r1) * amount * spread, f = (0.25f + 0.25f * r3) * skater.speed;
    particle.velocity[0] = e * m * std::cos(h) + f * std::sin(h);
    particle.velocity[1] = (0.6f + 0.9f * r2) * (0.5f + 0.5f * amount);
    particle.velocity[2] = -e * m * std::sin(h) + f * std::cos(h);
    particle.size = 0.025f + 0.03f * fraction();
    particle.live = 1;
  }
}

// Horizontal velocity decays by exp(-1.6·dt), and vertical velocity also loses 5.39·dt each step.
// Particles grow as they fly. A particle that reaches the ice dies. It may leave a frost dot, but
// only while fewer than 6 marks have been laid this step and only inside an ellipse slightly wider
// than the outer edge.
void PondSkaters::moveSpray(Skater& skater, double step) {
  const float dt = float(step), k = std::exp(-1.6f * dt);
  for (IceSpray& particle : skater.sprays) {
    if (!particle.live) continue;
    particle.velocity[0] *= k;
    particle.velocity[2] *= k;
    particle.velocity[1] = k * particle.velocity[1] - 5.39f * dt;
    for (int i = 0; i < 3; ++i) particle.position[i] += dt * particle.velocity[i];
    particle.size *= 1 + 0.9f * dt;
    if (particle.position[1] > 0) continue;
    particle.live = 0;
    const float x = particle.position[0], z = particle.position[2];
    if (marksThisStep >= 6 || (x / 26) * (x / 26) + ((z - 42) / 36) * ((z - 42) / 36) >= 1) continue;
    IceCut mark;
    // A dot is a cut whose two ends coincide, so iceCutPixels still gives it a padded rectangle.
    mark.from[0] = mark.to[0] = x;
    mark.from[1] = mark.to[1] = z;
    mark.width = 2 * particle.size + 0.1f;
    mark.frost = 0.1f;
    if (iceCutPixels(mark)) {
      cuts.push_back(mark);
      ++marksThisStep;
    }
  }
}

// Each blade that was on the ice both this step and last, and that moved more than 0.0001 m, lays
// a segment from its last position to its current one. The pushing blade cuts wider and deeper.
// Braking widens the cut, makes it shallower and frosts it: full braking on a push gives width
// 0.04, depth 0.33 and frost 0.22.
void PondSkaters::layCuts(Skater& skater) {
  for (int i = 0; i < 2; ++i) {
    SkaterBlade& blade = skater.blades[i];
    const float dx = blade.position[0] - blade.lastPosition[0], dz = blade.position[1] - blade.lastPosition[1];
    if (blade.onIce && blade.wasOnIce && skater.speed > 0.05f && dx * dx + dz * dz > 0.00000001f) {
      const bool pushing = skater.pushPhase >= 0 && skater.pushFoot == i;
      IceCut cut;
      cut.from[0] = blade.lastPosition[0];
      cut.from[1] = blade.lastPosition[1];
      cut.to[0] = blade.position[0];
      cut.to[1] = blade.position[1];
      cut.width = (pushing ? 0.01f : 0.007f) + 0.03f * skater.braking;
      cut.depth = (1 - 0.4f * skater.braking) * (pushing ? 0.55f : 0.38f);
      cut.frost = 0.22f * skater.braking;
      if (iceCutPixels(cut)) cuts.push_back(cut);
    }
    // The last position and ice contact are updated whether or not a cut was laid, so the next
    // segment starts from here.
    blade.wasOnIce = blade.onIce;
    blade.lastPosition[0] = blade.position[0];
    blade.lastPosition[1] = blade.position[1];
  }
}

// Projects both ends of the cut as ice points (y = 0) through pond::seen's camera: 0.1032707 is
// kTiltSin·1.85 and 1.8471159 is kTiltCos·1.85. The results are mapped to the layer's pixel
// centres; for example, u = 0 gives column 1535.5. Returns false if either end is at or behind the
// eye, or if the padded rectangle lies wholly off the layer. Otherwise it writes left, top, width
// and height in whole pixels.
bool iceCutPixels(IceCut& cut) {
  float column[2], row[2], depth[2];
  const float* ends[2] = {cut.from, cut.to};
  for (int e = 0; e < 2; ++e) {
    const float x = ends[e][0], z = ends[e][1];
    depth[e] = 0.1032707f + pond::kTiltCos * z;
    if (depth[e] <= 0) return false;
    const float u = -x / depth[e], v = (pond::kTiltSin * z - 1.8471159f) / depth[e];
    column[e] = (u + pond::kLayerHalfU) / (2 * pond::kLayerHalfU) * pond::kLayerWidth - 0.5f;
    row[e] = (pond::kLayerTopV - v) / pond::kLayerSpanV * pond::kLayerHeight - 0.5f;
  }
  const float nearDepth = cut.from[1] <= cut.to[1] ? depth[0] : depth[1];
  // The pad is twice the cut's width in pixels at the nearer end's depth (at least 0.5), plus 3.
  // For example, width 0.01 at depth 2 gives about 26 pixels.
  const float pad = 2 * cut.width * pond::kLayerWidth / (2 * pond::kLayerHalfU * std::max(0.5f, nearDepth)) + 3;
  const float left = std::max(0.0f, std::floor(std::min(column[0], column[1]) - pad));
  const float top = std::max(0.0f, std::floor(std::min(row[0], row[1]) - pad));
  const float right = std::min(float(pond::kLayerWidth), std::ceil(std::max(column[0], column[1]) + pad));
  const float bottom = std::min(float(pond::kLayerHeight), std::ceil(std::max(row[0], row[1]) + pad));
  if (!(right > left && bottom > top)) return false;
  cut.pixels[0] = left;
  cut.pixels[1] = top;
  cut.pixels[2] = right - left;
  cut.pixels[3] = bottom - top;
  return true;
}

}  // namespace lum
