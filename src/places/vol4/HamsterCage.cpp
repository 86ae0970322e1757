/*
 * Steps the cage's state once a frame. step first bounds what was heard: dt to [0, 0.1], loudness
 * to [0, 1] and the rate to zero or above. It then runs listen, the pendulum, the motes, the
 * section glow, the wheel, the hop, the wanderer, the flashes and the litter, in that order.
 * listen runs first because the later steps read the section change time, the dash window and the
 * short-term loudness it sets this frame. The pendulum and wheel integrate in sub-steps of at most
 * 1/240 s so their stiff terms stay stable. chooseHamsterStart seeds the generators and the start
 * pose from the launch.
 */
#include "places/vol4/HamsterCage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/LaunchSeed.h"
#include "os/Random.h"

namespace lum {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kSubStep = 0.004166666666666667;  // 240 steps a second
constexpr float kLoudFloor = 0.06f;
constexpr double kWideAspect = 2.3333333;

// Advances the generator's state in place and maps the new value into [0, 1).
float draw(std::uint32_t& rng) { return float(unit24(xorshift32(rng))); }

// A rate-limited move: from 0 toward 2 with most 0.025, the value becomes 0.025.
float toward(float value, float target, float most) { return value + std::clamp(target - value, -most, most); }

// A 0.1 s frame gives 24 sub-steps, and a zero dt still gives one step of zero length.
int subSteps(double dt) { return std::max(1, int(std::ceil(dt / kSubStep))); }

// The cage reacts only with a tempo and a loudness of at least 0.06.
bool active(const HamsterHeard& heard) { return heard.rate > 0 && heard.loud >= kLoudFloor; }

// Smoothstep: 0, 0.5 and 1 map to themselves, with zero slope at both ends.
double smoothRise(double t) { return t * t * (3 - 2 * t); }

}  // namespace

double hamsterHash(double t) {
  const double x = std::sin(t) * 43758.5453;
  return x - std::floor(x);
}

// At the base scale of 0.62 a dash lasts 8 beats. An aspect of 3.5 gives a scale of about 0.93, so
// the dash lasts about 12 beats.
double HamsterCage::dashEnd() const { return dashStart + 8.0 * dashScale / 0.62; }

bool HamsterCage::inDash(double beats) const { return beats >= dashStart && beats < dashEnd(); }

float HamsterCage::dashProgress() const {
  const double p = (lastBeats - dashStart) / (dashEnd() - dashStart);
  return p >= 0 && p < 1 ? float(p) : 0.0f;
}

bool HamsterCage::away(double beats) const {
  const double since = beats - sectionChangeAt;
  return (since >= 0 && since < 4) || inDash(beats);
}

void HamsterCage::step(const HamsterHeard& given) {
  HamsterHeard heard = given;
  heard.dt = std::isfinite(heard.dt) ? std::clamp(heard.dt, 0.0, 0.1) : 0.0;
  heard.loud = std::isfinite(heard.loud) ? std::clamp(heard.loud, 0.0f, 1.0f) : 0.0f;
  if (!std::isfinite(heard.rate) || heard.rate < 0) heard.rate = 0;
  const float dt = float(heard.dt);
  listen(heard);
  swingPendulum(heard);
  moteLoud += (heard.loud - moteLoud) * std::min(1.0f, 2 * dt);
  motePhase += 1.6 * moteLoud * heard.dt;
  glow(heard);
  wheelStep(heard);
  hop(heard);
  wanderer.step(heard, away(heard.beats));
  const float e = std::exp(-7 * dt);
  hatFlash = heard.hat ? 1.0f : hatFlash * e;
  onsetFlash = heard.onset ? 1.0f : onsetFlash * e;
  throwLitter(heard);
}

void HamsterCage::listen(const HamsterHeard& heard) {
  // Linear easing toward the loudness, with the rate capped at 1 so a long dt cannot overshoot.
  loudShort += (heard.loud - loudShort) * std::min(1.0, heard.dt / 1.5);
  loudLong += (heard.loud - loudLong) * std::min(1.0, heard.dt / 8);
  // A section change heard while quiet still becomes lastSection below, so it never counts later.
  if (active(heard) && heard.section != lastSection) {
    sectionChangeAt = heard.beats;
    const int before = sectionCount++;
    bool candidate;
    // A nonzero dashRng marks a seeded schedule that counts 1 to 3 sections down to each dash.
    // Without one, every second change is a candidate.
    if (dashRng != 0) {
      candidate = sectionsToDash <= 1;
      // The count decrements on every change, so a candidate refused by the 32-beat gap stays a
      // candidate until a dash starts.
      --sectionsToDash;
    } else {
      candidate = before % 2 == 1;
    }
    if (candidate && heard.beats - dashStart >= 32) {
      dashStart = heard.beats;
      const bool wide = std::isfinite(heard.aspect) && heard.aspect > kWideAspect;
      // Wider screens stretch the dash in proportion to their aspect beyond 2.33.
      dashScale = wide ? float(0.62 * heard.aspect / kWideAspect) : 0.62f;
      if (dashRng != 0) {
        dashSide = draw(dashRng) < 0.5f;
        sectionsToDash = std::min(int(std::floor(3 * draw(dashRng))), 2) + 1;
      } else {
        dashSide = !dashSide;
      }
    }
  }
  lastSection = heard.section;
  lastBeats = heard.beats;
  const float dt = float(heard.dt);
  // Ramps in and out at 2 per second, so it takes 0.5 s to go fully in or out.
  dashAmount = inDash(heard.beats) ? std::min(dashAmount + 2 * dt, 1.0f) : std::max(dashAmount - 2 * dt, 0.0f);
}

void HamsterCage::swingPendulum(const HamsterHeard& heard) {
  // A snare pushes the pendulum by 2.5 in the direction it is swinging, or positively from rest.
  if (heard.snare) pendulumSpeed += pendulumSpeed < 0 ? -2.5 : 2.5;
  const int n = subSteps(heard.dt);
  const double h = heard.dt / n;
  for (int i = 0; i < n; ++i) {
    // The speed is updated before the angle (semi-implicit Euler), with a gravity-like term on the
    // sine of the angle and damping of 1.5.
    pendulumSpeed += h * (-112.7586239342458 * std::sin(pendulumAngle) - 1.5 * pendulumSpeed);
    pendulumAngle += h * pendulumSpeed;
  }
}

void HamsterCage::glow(const HamsterHeard& heard) {
  if (active(heard) && heard.section != glowSection) {
    glowAt = heard.beats;
    glowSection = heard.section;
  }
  const double a = heard.beats - glowAt;
  // The glow rises to 1 over 2 beats after a change, then falls back over 16 beats. At a = 10 it
  // is 0.5.
  if (a >= 0 && a < 2) {
    sectionGlow = std::max(sectionGlow, float(0.5 - 0.5 * std::cos(a * std::numbers::pi / 2)));
  } else if (a >= 2 && a < 18) {
    sectionGlow = float(0.5 + 0.5 * std::cos((a - 2) * std::numbers::pi / 16));
  } else {
    sectionGlow = 0;
  }
}

void HamsterCage::wheelStep(const HamsterHeard& heard) {
  const bool isAway = away(heard.beats);
  const float dt = float(heard.dt);
  float target = 0;
  // The gait targets 0 below the loudness floor, 1 below 0.3 and 2 above, and 0 while away or
  // without a tempo.
  if (!isAway && heard.rate > 0) target = heard.loud < kLoudFloor ? 0.0f : (heard.loud < 0.3f ? 1.0f : 2.0f);
  gait = toward(gait, target, (isAway ? 6.0f : 1.5f) * dt);
  stridePhase += gait * heard.rate * heard.dt;
  if (target > 0 && gait == target) {
    // Lock the strides to the beat: nudge the phase toward the nearest whole stride of the beat clock.
    const double d = target * heard.beats - stridePhase;
    // Corrects 15% of the fractional gap each frame. With target 2, beats 10.3 and phase 20.5, d
    // is 0.1 and the phase gains 0.015.
    stridePhase += 0.15 * (d - std::round(d));
  }
  // A loop over the top needs a kick well above the short-term loudness, a full run, a rising
  // trend, no loop already under way and 16 beats since the last one.
  if (heard.kick && heard.loud > 1.25 * loudShort && gait >= 1.9f && spinT < 0 && !isAway &&
      loudShort > 1.1 * loudLong && heard.beats - lastSpinAt >= 16) {
    lastSpinAt = heard.beats;
    spinFrom = climb;
    spinT = 0;
  }
  turnWheel(heard, isAway);
  // Off the wheel only in the middle of the time away, so that it is back before the wheel is needed.
  double since = heard.beats - sectionChangeAt;
  double left = sectionChangeAt + 4 - heard.beats;
  if (inDash(heard.beats)) {
    since = heard.beats - dashStart;
    left = std::max(left, dashEnd() - heard.beats);
  }
  // The runner steps off only between half a beat into the time away and half a beat before its
  // end.
  const float offTarget = isAway && since >= 0.5 && left > 0.5 ? 1.0f : 0.0f;
  offWheel = toward(offWheel, offTarget, 3 * std::max(1.5f, float(heard.rate)) * dt);
}

void HamsterCage::turnWheel(const HamsterHeard& heard, bool isAway) {
  const double damping = isAway ? 25 : 3.2;
  const int n = subSteps(heard.dt);
  const double h = heard.dt / n;
  if (spinT >= 0) {
    // At 1.5 beats a second or slower, a loop takes one second; faster tempos shorten it.
    spinT += float(heard.dt * std::max(1.5, heard.rate) / 1.5);
    if (spinT >= 1) {
      spinT = -1;
      climb = spinFrom;
    } else {
      // Climb goes once backward around the circle, then snaps to spinFrom at the end. While
      // looping, the wheel only coasts under damping.
      climb = float(spinFrom - kTwoPi * smoothRise(spinT));
    }
    for (int i = 0; i < n; ++i) {
      wheelSpeed += h * (-damping * wheelSpeed);
      wheelAngle += h * wheelSpeed;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    // While away, climb is pulled back toward 0 at 4 per second; otherwise the pull follows the
    // gait and tempo.
    const double run = isAway ? -4.0 * climb : 0.9 * gait * heard.rate;
    wheelSpeed += h * (-39.24 * std::sin(climb) - damping * wheelSpeed);
    wheelAngle += h * wheelSpeed;
    // Climb stays within ±1.1 rad of the bottom.
    climb = float(std::clamp(climb + h * (run + wheelSpeed), -1.1, 1.1));
  }
}

void HamsterCage::hop(const HamsterHeard& heard) {
  const double since = heard.beats - sectionChangeAt;
  // No hop within four beats of a section change or during a dash. Hops also need 2 beats between
  // them.
  const bool trigger = heard.kick && active(heard) && heard.loud > 1.35 * loudShort && !(since >= 0 && since < 4) &&
                       !inDash(heard.beats);
  if (hopT >= 0) {
    hopT += float(heard.dt);
    if (hopT > kHopSeconds) hopT = -1;
  } else if (trigger && heard.beats - lastHopAt >= 2) {
    hopT = 0;
    lastHopAt = heard.beats;
    // The hash of the beat clock picks the side, so the same beat always gives the same side.
    hopSide = hamsterHash(12.9898 * heard.beats + 547.631) < 0.5 ? -1.0f : 1.0f;
  }
}

void HamsterCage::throwLitter(const HamsterHeard& heard) {
  if (heard.kick && gait >= 0.5f && heard.rate > 0) {
    const float c = climb;
    const float s = std::sin(c), k = std::cos(c);
    // The running feet on the wheel of radius 0.096 round (-0.12, 0.158).
    const float footX = -0.12f + 0.096f * s - 0.02f * k - 0.004f * s;
    const float footY = 0.158f - 0.096f * k - 0.02f * s + 0.004f * k;
    int thrown = 0;
    // Each kick fills at most three free slots of the eight.
    for (std::size_t slot = 0; slot < litter.size() && thrown < 3; ++slot) {
      HamsterLitter& bit = litter[slot];
      if (bit.live) continue;
      ++thrown;
      const double key = 12.9898 * heard.beats;
      // Slot offsets of 0, 11 and 23 give each bit its own three draws.
      const float r1 = float(hamsterHash(key + 78.233 * double(slot)));
      const float r2 = float(hamsterHash(key + 78.233 * double(slot + 11)));
      const float r3 = float(hamsterHash(key + 78.233 * double(slot + 23)));
      const float back = 0.3f + 0.25f * r2;
      const float up = 0.4f + 0.3f * r3;
      bit = {};
      bit.x = footX;
      bit.y = footY;
      bit.z = 0.03f + 0.03f * (r1 - 0.5f);
      // The launch velocity, back and up, is rotated by the runner's climb on the wheel.
      bit.vx = -back * k - up * s;
      bit.vy = -back * s + up * k;
      bit.vz = -(0.35f + 0.2f * r1);
      bit.spinRate = 40 * (r2 - 0.5f);
      bit.wobble = 1.2f * r3;
      bit.size = 0.01f + 0.006f * r1;
      bit.live = true;
    }
  }
  const float dt = float(heard.dt);
  for (HamsterLitter& bit : litter) {
    if (!bit.live) continue;
    if (bit.landedAt >= 0) {
      // A landed bit fades over two beats; one beat after landing its alpha is 0.5. A fully faded
      // bit frees its slot.
      bit.alpha = float(1 - 0.5 * (heard.beats - bit.landedAt));
      if (bit.alpha <= 0) bit = {};
      continue;
    }
    bit.vy -= 9.81f * dt;
    bit.x += bit.vx * dt;
    bit.y += bit.vy * dt;
    bit.z += bit.vz * dt;
    bit.spin += bit.spinRate * dt;
    // Bounces off the back at z = -0.144, keeping 30% of its speed.
    if (bit.z < -0.144f && bit.vz < 0) bit.vz = -0.3f * bit.vz;
    if (bit.y <= 0.04f && bit.vy < 0) {
      bit.y = 0.04f;
      bit.wobble = 0.15f;
      bit.landedAt = heard.beats;
    }
  }
}

void chooseHamsterStart(HamsterCage& cage, std::uint32_t launch, bool fixed) {
  if (fixed) return;
  std::uint32_t x = seedFor(launch, 0x48414D53);  // "HAMS"
  // The three variants pick spots 0, 1 and 3; the third also faces heading 0.
  const int variant = std::min(int(std::floor(3 * draw(x))), 2);
  const int spot = variant == 0 ? 0 : (variant == 1 ? 1 : 3);
  cage.wanderer.targetSpot = spot;
  cage.wanderer.pathPos = spotPosition(spot);
  cage.wanderer.heading = variant == 2 ? 0.0f : -std::numbers::pi_v<float> / 2;
  cage.wheelAngle = kTwoPi * draw(x);
  cage.stridePhase = draw(x);
  cage.dashSide = draw(x) < 0.5f;
  // The | 1 keeps the seed nonzero. A nonzero dashRng is what selects the counted schedule in
  // listen.
  std::uint32_t dash = seedFor(launch, 0x48414D54) | 1u;  // "HAMT"
  cage.dashRng = xorshift32(dash);
  cage.sectionsToDash = std::min(int(std::floor(3 * unit24(cage.dashRng))), 2) + 1;
  cage.wanderer.rng = seedFor(launch, 0x48414D55) | 1u;  // "HAMU"
}

}  // namespace lum
