// The dancer's frame: energy and presence follow the sound, due steps run, onsets start bounces and jumps, and
// the step in progress becomes the pose the skeleton is built from.
#include <algorithm>
#include <cmath>

#include "places/vol1/dancer/ShoetapDancer.h"

namespace lum {
namespace {

// Pulse lengths in beats; `pulseAmount` and `endPulses` both use them, so a pulse ends exactly
// when its curve returns to 0.
constexpr double kBounceBeats = 0.5;
constexpr double kJumpBeats = 0.75;

// Smootherstep of x clamped to [0, 1].
float smoother(double x) {
  // Horner form of 6c⁵ − 15c⁴ + 10c³: 0 → 0, 0.5 → 0.5, 1 → 1, with zero slope at both ends.
  const double c = std::clamp(x, 0.0, 1.0);
  return static_cast<float>(c * c * c * (c * (6 * c - 15) + 10));
}

// The tent 2 × min(x, 1 − x), clamped to [0, 1].
double tent(double x) { return std::clamp(2 * std::min(x, 1 - x), 0.0, 1.0); }

// Fractional part that is also right for negatives: −0.25 gives 0.75.
double fraction(double x) { return x - std::floor(x); }

float pulseAmount(const ShoetapPulse& pulse, double t, double length) {
  // Rises and falls over one pulse length; at a quarter of the way, tent gives 0.5 and smoother
  // gives 0.5, so half the amount, and at the half it is the full amount.
  return pulse.on ? smoother(tent((t - pulse.start) / length)) * pulse.amount : 0.0f;
}

// Hands, shoulders-relative, of the robot's four poses: left dx, left dy, right dx, right dy, neck tilt.
constexpr float kRobotPoses[4][5] = {{-0.16f, 0.16f, 0.16f, 0.16f, 0.0f},
                                     {-0.3f, 0.04f, 0.12f, -0.16f, 0.2f},
                                     {-0.3f, 0.02f, 0.3f, 0.02f, 0.0f},
                                     {-0.12f, -0.16f, 0.3f, 0.04f, -0.2f}};

float robotValue(const ShoetapWalk& walk, int column, float g) {
  // The indices are masked with 3, so any value picks one of the four poses; g blends from one
  // pose to the other.
  const float from = kRobotPoses[walk.robotFrom & 3][column];
  return from + (kRobotPoses[walk.robotTo & 3][column] - from) * g;
}

}  // namespace

void ShoetapDancer::dance(const ShoetapClock& clock, const ShoetapSound& sound, double beats,
                          const ShoetapStage& stage) {
  const double t = beats - personality_.beatLag;
  // On the first frame or a new stream, the walk restarts where it stands and the step begins now,
  // so beat timing from another stream is not carried over.
  if (!walk_.streamKnown || sound.stream != walk_.lastStream) {
    restartWalk(walk_.surface, walk_.z, walk_.height);
    walk_.lastStream = sound.stream;
    walk_.streamKnown = true;
    walk_.stepStart = t;
  }
  // The check is made after conversion to float, so a zero, negative or vanishingly small dt skips
  // the smoothing.
  if (static_cast<float>(clock.dt) > 0) keepEnergy(clock.dt, sound.level);
  stepTo(t, stage);
  // Ending pulses before starting them lets an onset restart a pulse that has just run its length.
  endPulses(t);
  if (sound.onsetNow) startPulses(t, sound.level);
  pose(t, stage);
}

void ShoetapDancer::keepEnergy(double dt, float level) {
  ShoetapWalk& w = walk_;
  // Loudness is capped at 2; energy rises with a time constant of 0.25 and falls with 0.9, so at
  // dt = 1/60 a rise closes about 6.5% of the gap.
  const float heard = std::min(2.0f, level);
  const double rising = w.energy < heard ? 0.25 : 0.9;
  w.energy += (heard - w.energy) * static_cast<float>(1 - std::exp(-dt / rising));
  // Presence heads to 0 while `visiting` is 2 or 3, and to 1 otherwise.
  const float wanted = w.visiting == 2 || w.visiting == 3 ? 0.0f : 1.0f;
  w.presence += (wanted - w.presence) * static_cast<float>(1 - std::exp(-dt / 0.45));
}

void ShoetapDancer::endPulses(double t) {
  if (walk_.bounce.on && t - walk_.bounce.start >= kBounceBeats) walk_.bounce.on = false;
  if (walk_.jump.on && t - walk_.jump.start >= kJumpBeats) walk_.jump.on = false;
}

void ShoetapDancer::startPulses(double t, float level) {
  ShoetapWalk& w = walk_;
  const float amount = std::clamp(level, 0.0f, 1.5f);
  // A running bounce is not restarted; a new one is tied to the current lead foot.
  if (!w.bounce.on) {
    w.bounce = ShoetapPulse{true, t, amount, w.leadFoot};
    ++w.bounces;
    // The value is discarded, but the draw advances the random sequence, so later draws depend on
    // how many bounces have started.
    draw();
  }
  if (!w.jump.on) w.jump = ShoetapPulse{true, t, amount, 0};
}

void ShoetapDancer::pose(double t, const ShoetapStage& stage) {
  ShoetapWalk& w = walk_;
  const double ph = std::clamp((t - w.stepStart) / w.stepLength, 0.0, 1.0);
  // g is progress inside the step's window: with start 0.25 and length 0.5, ph 0.5 gives 0.5 and
  // any ph before 0.25 gives 0.
  const float g = smoother((ph - w.windowStart) / w.windowLength);
  w.position = w.positionStart + (w.positionEnd - w.positionStart) * g;
  w.z = w.zStart + (w.zEnd - w.zStart) * g;
  placement_.x = w.position;
  // A fixed floor is a line in z; otherwise the height comes from the view's half-angle tangent,
  // pulled in by the margin.
  placement_.y = stage.fixedFloor ? stage.floorBase + stage.floorSlope * w.z
                                  : -w.z * stage.tanHalfView * (1 - stage.margin);
  placement_.z = w.z;
  // The surface is never rotated here.
  placement_.cosine = 1;
  placement_.sine = 0;
  const float e = std::min(1.0f, w.energy);
  // With energy capped at 1, `base` runs from 0.34 to 1 and `lift0` from 0.055 to 0.13.
  const float base = 0.34f + 0.66f * e;
  const float drive = base * personality_.stride;
  const float lift0 = 0.055f + 0.075f * e;
  const float jump = pulseAmount(w.jump, t, kJumpBeats);
  pose_.surface = w.surface;
  placeFeet(ph, g, drive, lift0, pulseAmount(w.bounce, t, kBounceBeats));
  placeHips(ph, base, drive, lift0);
  placeHands(ph, g, drive, jump);
  // The swing goes from −1 at the step's ends to +1 at its middle.
  placeBody(g, 2 * smoother(tent(ph)) - 1, e, jump);
}

void ShoetapDancer::placeFeet(double ph, float g, float drive, float lift0, float bounce) {
  const ShoetapWalk& w = walk_;
  const int lead = w.leadFoot;
  const int planted = 1 - lead;
  ShoetapFoot* feet = pose_.foot;
  // The planted foot stays on the ground and only slides with g.
  feet[planted] = {w.feetStart[planted] + (w.feetEnd[planted] - w.feetStart[planted]) * g, 0.0f};
  const float arc = smoother(tent(ph));
  // A bounce counts only while the foot it started on is still the lead.
  const float b = w.bounce.on && w.bounce.foot == lead ? bounce : 0.0f;
  // Every move except jumparound and robot pushes the bouncing foot forward by 0.34 × b along the
  // facing.
  const bool pushes = w.move != ShoetapMove::jumparound && w.move != ShoetapMove::robot;
  feet[lead].x = w.feetStart[lead] + (w.feetEnd[lead] - w.feetStart[lead]) * g + (pushes ? 0.34f * w.facing * b : 0);
  feet[lead].lift = w.lift * drive * (lift0 + 0.2f * b) * arc;
  pose_.freeFoot = -1;
  const float hop = lift0 * drive * w.lift;
  switch (w.move) {
    case ShoetapMove::kick:
      feet[lead].x += 0.62f * w.facing * feet[lead].lift;
      pose_.freeFoot = lead;
      break;
    case ShoetapMove::irish: {
      // Steps split into thirds: the lead hops in thirds 0 and 2 and the planted foot in third 1.
      // At ph 0.5 the planted foot is at the top of its hop.
      const int third = static_cast<int>(std::floor(3 * ph));
      const int hopping = third % 2 == 0 ? lead : planted;
      feet[lead].lift = feet[planted].lift = 0;
      feet[hopping].lift = hop * smoother(tent(fraction(3 * ph)));
      break;
    }
    case ShoetapMove::jumparound:
      feet[0].lift += hop * arc * 0.82f;
      feet[1].lift += hop * arc * 0.82f;
      break;
    case ShoetapMove::griddy: {
      // Foot 0 in the first half and foot 1 in the second; the min keeps ph = 1 on foot 1.
      const int foot = std::min(1, static_cast<int>(std::floor(2 * ph)));
      const float s = smoother(tent(fraction(2 * ph)));
      feet[foot].lift += hop * s;
      feet[foot].x += s * drive * (-0.16f * w.facing);
      break;
    }
    case ShoetapMove::sturdy:
      // The planted foot taps twice in each step.
      feet[planted].lift += 0.055f * drive * smoother(tent(fraction(2 * ph)));
      feet[lead].x += (2 * arc - 1) * 0.26f * w.facing * drive;
      feet[lead].lift += arc * 0.055f * drive;
      break;
    default:
      break;
  }
}

void ShoetapDancer::placeHips(double ph, float base, float drive, float lift0) {
  const ShoetapWalk& w = walk_;
  const float arc = smoother(tent(ph));
  const float h = 2 * arc - 1;
  const float e = std::min(1.0f, w.energy);
  pose_.hip.x = (pose_.foot[0].x + pose_.foot[1].x) / 2 + h * w.hipSway * drive;
  // Shifted by half a step, so the hips dip most at the step's ends and sit highest mid-step,
  // against the lead foot's arc.
  const double half = ph + 0.5 < 1 ? ph + 0.5 : ph - 0.5;
  pose_.hip.y = proportions_.hipHeight -
                base * (0.03f + 0.055f * e) * personality_.bob * w.bobScale * smoother(tent(half));
  if (w.move == ShoetapMove::jumparound) pose_.hip.y += lift0 * drive * w.lift * arc;
}

void ShoetapDancer::placeHands(double ph, float g, float drive, float jump) {
  const ShoetapWalk& w = walk_;
  const ShoetapProportions& p = proportions_;
  const float h = 2 * smoother(tent(ph)) - 1;
  const float hx = pose_.hip.x;
  const float sy = pose_.hip.y + (p.shoulderHeight - p.hipHeight);
  // Shoulders follow the hips; resting hands hang 0.255 below them and rise with the jump pulse.
  const float hy = sy - 0.255f + 0.3f * drive * jump;
  ShoetapPoint* hand = pose_.hand;
  switch (w.move) {
    case ShoetapMove::robot:
      hand[0] = {hx + robotValue(w, 0, g), sy - 0.255f + robotValue(w, 1, g)};
      hand[1] = {hx + robotValue(w, 2, g), sy - 0.255f + robotValue(w, 3, g)};
      break;
    case ShoetapMove::charleston: {
      const float y = pose_.hip.y - 0.86f * p.thigh;
      hand[0] = {hx + 0.16f * h * drive, y};
      hand[1] = {hx - 0.16f * h * drive, y};
      break;
    }
    case ShoetapMove::twist:
      hand[0] = {hx - 0.05f - 0.2f * h * drive, hy + 0.05f};
      hand[1] = {hx + 0.05f + 0.2f * h * drive, hy + 0.05f};
      break;
    case ShoetapMove::egyptian: {
      const float s = w.egyptianSide;
      const float a = p.upperArm;
      // The side that is dropping lowers its upper arm by 0.35 of its length and the other by 0.2.
      // The reach √(a² − d²) keeps that length, and the added 1e-6 keeps the root above 0.
      const float d = (s > 0 ? 0.35f : 0.2f) * a;
      const float d2 = (s < 0 ? 0.35f : 0.2f) * a;
      hand[0] = {hx - p.shoulderHalfWidth - std::sqrt(std::max(a * a - d * d, 0.0f) + 1e-6f), sy - d + s * p.forearm};
      hand[1] = {hx + p.shoulderHalfWidth + std::sqrt(std::max(a * a - d2 * d2, 0.0f) + 1e-6f),
                 sy - d2 - s * p.forearm};
      break;
    }
    case ShoetapMove::irish:
      hand[0] = {hx - 1.25f * p.hipHalfWidth, pose_.hip.y - 0.16f};
      hand[1] = {hx + 1.25f * p.hipHalfWidth, pose_.hip.y - 0.16f};
      break;
    case ShoetapMove::jumparound: {
      const float y = sy + 1.02f * (p.upperArm + p.forearm) + 0.06f * smoother(tent(ph)) * drive;
      hand[0] = {hx - p.shoulderHalfWidth, y};
      hand[1] = {hx + p.shoulderHalfWidth, y};
      break;
    }
    case ShoetapMove::griddy:
      // In griddy phase 3 the hands come together near the head; otherwise they swing opposite
      // each other.
      if (w.griddyPhase == 3) {
        const float y = sy + 0.78f * (p.headHeight - p.shoulderHeight);
        hand[0] = {hx - 0.075f, y};
        hand[1] = {hx + 0.075f, y};
      } else {
        hand[0] = {hx + 0.22f * h * drive, hy};
        hand[1] = {hx - 0.22f * h * drive, hy};
      }
      break;
    case ShoetapMove::sturdy:
      hand[0] = {hx - 0.14f - 0.1f * h * drive, hy + 0.03f};
      hand[1] = {hx + 0.14f - 0.1f * h * drive, hy + 0.03f};
      break;
    case ShoetapMove::woah:
      hand[0] = {hx + 0.085f * w.woahSide, hy + 0.115f};
      hand[1] = {hx + 0.215f * w.woahSide, hy + 0.055f};
      break;
    case ShoetapMove::jugg: {
      const float q = (2 * smoother(tent(fraction(2 * ph))) - 1) * 0.15f;
      hand[0] = {hx + q * drive, hy + 0.105f};
      hand[1] = {hx - q * drive, hy + 0.105f};
      break;
    }
    default: {
      const float sway = w.swayStart + (w.swayEnd - w.swayStart) * g;
      hand[0] = {hx - p.shoulderHalfWidth + sway, hy};
      hand[1] = {hx + p.shoulderHalfWidth - sway, hy};
      break;
    }
  }
}

void ShoetapDancer::placeBody(float g, float h, float energy, float jump) {
  const ShoetapWalk& w = walk_;
  // Irish and robot stand upright; other moves lean up to 0.3 either way.
  const bool upright = w.move == ShoetapMove::irish || w.move == ShoetapMove::robot;
  const float lean = w.tiltStart + (w.tiltEnd - w.tiltStart) * g +
                     personality_.swing * (0.6f + 0.4f * energy) * 0.1f * w.facing;
  pose_.lean = upright ? 0.0f : std::clamp(lean, -0.3f, 0.3f);
  pose_.turn = w.turnStart + (w.turnEnd - w.turnStart) * g;
  pose_.neckTilt = w.move == ShoetapMove::robot ? robotValue(w, 4, g) : -0.06f * personality_.swing * jump;
  const bool egyptian = w.move == ShoetapMove::egyptian;
  pose_.headSlide = egyptian ? h * 0.62f * proportions_.shoulderHalfWidth * w.egyptianSide : 0.0f;
  const float ks = w.kneeSwivel;
  // `kneeSwivel` blends from both knees bent toward the facing (0) to knees bent opposite each
  // other with the swing (1).
  pose_.kneeBend[0] = w.facing * (1 - ks) - h * ks;
  pose_.kneeBend[1] = w.facing * (1 - ks) + h * ks;
  // Elbows bend against the facing, except in egyptian, where they follow its side.
  const float elbow = egyptian ? w.egyptianSide : -w.facing;
  pose_.elbowBend[0] = pose_.elbowBend[1] = elbow;
  pose_.mittenFlat[0] = pose_.mittenFlat[1] = egyptian ? 1.0f : 0.0f;
}

}  // namespace lum
