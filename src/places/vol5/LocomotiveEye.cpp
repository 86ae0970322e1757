/*
 * Moves the eye that watches the train. update runs once a frame: it takes cuts from the section
 * and the 32-beat slot, follows the chosen place with springs while music is heard, and otherwise
 * leaves the train behind. cut and leavePlace choose the next place, coach, side or over from bits
 * of a hashed value. comeBack restarts the eye ahead of the train and moves the train back by the
 * same amount. frame turns the eye's state into a view.
 */
#include "places/vol5/LocomotiveEye.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// A critically damped spring of 0.6875 radians a second for the lead, the view, the lens, the side and the over;
// one of 1.375 for the swing.
constexpr double kFollowStiffness = 0.47265623591374645, kFollowDamping = 1.3749999795109038;
constexpr double kSwingStiffness = 1.8906249436549858, kSwingDamping = 2.7499999590218076;
constexpr std::uint32_t kGolden = 0x9E3779B1u;
constexpr double kBehind = -340;

// The speed is updated first, and the value then moves with the new speed.
void spring(double& value, double& speed, double aim, double t, double stiffness, double damping) {
  speed += t * (stiffness * (aim - value) - damping * speed);
  value += t * speed;
}

void track(double& value, double& speed, double aim, double t) {
  spring(value, speed, aim, t, kFollowStiffness, kFollowDamping);
}

double relax(double value, double aim, double t, double seconds) {
  return value + (aim - value) * (1 - std::exp(-t / seconds));
}

std::array<float, 3> unit(std::array<float, 3> v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length <= 0) return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

}  // namespace

LocomotivePlace LocomotiveEye::aims(std::uint32_t place, std::int32_t coach) {
  switch (place) {
    case 1: return {8.775, {-0.075, 15, 0, 1.5}, 0.3};
    case 2: return {31.5, {0.07, 14.5, -15, 2.5}, 0.3};
    case 3: return {-48.6, {0.42, 38, 46, 3.0}, 0.33};
    default: return {-27 - 26.4 * coach, {0.0611, 32, 0, 2.6}, 0.3};
  }
}

void LocomotiveEye::update(double& metresGone, double heardLevel, double dt, std::int32_t section, double beats) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const double t = std::min(dt, 0.1);
  // Slots are 32 beats long. Without a finite beat the last slot is kept, so the slot alone
  // triggers no cut.
  const double slot = std::isfinite(beats) ? std::floor(beats / 32) : lastSlot;
  const double aimLead = aims(place, coach).lead;
  const bool settled = std::abs(sideAim - side) < 0.03 && std::abs(sideSpeed) < 0.05 &&
                       std::abs(overAim - over) < 0.03 && std::abs(overSpeed) < 0.05;
  const bool still = std::abs(aimLead - lead) < 1.5 && std::abs(leadSpeed) < 0.5 && settled;
  const bool ready = swing > 0.9 && music;
  const std::uint32_t s = std::uint32_t(std::int64_t(std::fmod(slot, 65536.0)));
  const std::uint32_t sectionPart = std::uint32_t(section) * 7919u;
  if (ready && (place == 1 || place == 2) && settled && std::abs(aimLead - lead) < 6) {
    ++cuts;
    // Places 1 and 2 cut as soon as the eye has settled near its lead, with the cut count mixed in
    // so repeated cuts differ. Other places cut only on a new section or slot, and only when fully
    // still.
    cut((std::uint32_t(cuts % 1024) * 104729u + sectionPart + s) * kGolden);
  } else if (hasRun && ready && still && (section != lastSection || slot != lastSlot)) {
    ++cuts;
    cut((sectionPart + s) * kGolden);
  }
  lastSection = section;
  lastSlot = slot;
  hasRun = true;

  const bool heard = std::isfinite(heardLevel) && heardLevel > 0.06;
  // Presence rises in 0.35 s (0.9 s before music starts) and falls over 6.5 s. music switches on
  // above 0.6 and off below 0.2, so it does not flicker near one threshold.
  presence = relax(presence, heard ? 1.0 : 0.0, t, heard ? (music ? 0.35 : 0.9) : 6.5);
  if (presence > 0.6) music = true;
  if (presence < 0.2) music = false;

  double swingAim = 0;
  if (music) {
    fresh = false;
    follow(t);
    // The swing down is asked for only once the lead has dropped below 24 m.
    swingAim = passed ? 1 : 0;
  } else if (!fresh) {
    leaveBehind(metresGone, t);
  }
  spring(swing, swingSpeed, swingAim, t, kSwingStiffness, kSwingDamping);
  // An overshoot past 0 or 1 is clamped, and its speed is dropped.
  if (swing < 0 || swing > 1) {
    swing = std::clamp(swing, 0.0, 1.0);
    swingSpeed = 0;
  }
}

void LocomotiveEye::follow(double t) {
  const LocomotivePlace target = aims(place, coach);
  track(lead, leadSpeed, target.lead, t);
  for (std::size_t i = 0; i < view.size(); ++i) track(view[i], viewSpeeds[i], target.view[i], t);
  track(lens, lensSpeed, target.lens, t);
  passed = passed || lead < 24;
  track(side, sideSpeed, sideAim, t);
  track(over, overSpeed, overAim, t);
}

void LocomotiveEye::leaveBehind(double& metresGone, double t) {
  track(side, sideSpeed, sideAim, t);
  track(over, overSpeed, overAim, t);
  // Mid-flip the eye keeps up with the train; otherwise the train draws away at up to 18 metres a second.
  leadSpeed = std::abs(side) < 0.8 ? relax(leadSpeed, 0, t, 0.3) : relax(leadSpeed, -18, t, 2);
  lead += t * leadSpeed;
  if (lead < kBehind) comeBack(metresGone);
}

void LocomotiveEye::comeBack(double& metresGone) {
  // The train moves back as far as the eye jumps ahead, so the eye keeps its place in the landscape and the
  // train comes up to it again from behind.
  metresGone = std::fmod(metresGone - (kStartLead - lead) + 14400, 7200);
  lead = kStartLead;
  leadSpeed = 0;
  fresh = true;
  coach = 0;
  place = 0;
  side = sideAim;
  over = overAim;
  sideSpeed = overSpeed = 0;
  sideFlipped = false;
  passed = false;
  view = kStartView;
  lens = 0.3;
  viewSpeeds = {};
  lensSpeed = 0;
}

void LocomotiveEye::cut(std::uint32_t g) {
  if (place == 2) {
    // At place 2, a cut first flips the side when this bit is clear. The next cut leaves the
    // place.
    if ((g & 0x40000u) == 0 && !sideFlipped) {
      sideAim = -sideAim;
      sideFlipped = true;
      return;
    }
    sideFlipped = false;
    leavePlace(g);
    return;
  }
  if (place == 1) {
    sideFlipped = false;
    leavePlace(g);
    return;
  }
  // Elsewhere, a cut flips over the top when (g >> 18) % 3 is 0, but never twice in a row.
  if (!overFlipped && (g >> 18) % 3 == 0) {
    overAim = -overAim;
    overFlipped = true;
    return;
  }
  overFlipped = false;
  // When bit 12 or 13 is set, the place moves on by 1 to 3, wrapping at kPlaces. Landing on place
  // 0 picks a coach.
  if ((g & 0x3000u) != 0) {
    place = (place + (g >> 14) % 3 + 1) % kPlaces;
    if (place == 0) coach = std::int32_t((g >> 16) % kCoaches);
    return;
  }
  if (place != 0 || (g >> 16) % 3 == 0) return;
  // The eye steps along the train and turns back at its ends.
  coach += ((g / 196608u) & 1u) != 0 ? -1 : 1;
  if (coach == -1) coach = 1;
  if (coach == kCoaches) coach = kCoaches - 2;
}

void LocomotiveEye::leavePlace(std::uint32_t g) {
  if ((g >> 14) % 3 == 0) {
    place = 3;
    return;
  }
  place = 0;
  coach = std::int32_t((g >> 16) % kCoaches);
}

LocomotiveView LocomotiveEye::frame(std::optional<std::uint32_t> fixedView) const {
  if (fixedView) {
    static constexpr LocomotiveView kFixed[4] = {{{29, 1.9f, 9.5f}, {6.5f, 2.7f, 0}, {0, 1, 0}, 0.3f},
                                                 {{8.4f, 2.6f, 21}, {8.4f, 2.5f, 0}, {0, 1, 0}, 0.3f},
                                                 {{-6, 40, 9}, {-2, 0, 0}, {0, 1, 0}, 0.36f},
                                                 {{-27, 2.6f, 21}, {-27, 2.6f, 0}, {0, 1, 0}, 0.3f}};
    return kFixed[std::min(*fixedView, 3u)];
  }
  const float m = std::clamp(float(swing), 0.0f, 1.0f);
  // This is a smoothstep of the swing. For example, a swing of 0.25 gives 0.156.
  const float b = m * m * (3 - 2 * m);
  const float r = std::clamp(float(side), -1.0f, 1.0f);
  const float a = std::clamp(float(over), -1.0f, 1.0f);
  const float l = float(lead);
  const float f = float(view[2]);
  // With b at 0 the angle and distance are fixed; with b at 1 they come from view[0] and view[1].
  const float c = 1.5359f + b * (float(view[0]) - 1.5359f);
  const float i = 37.42278f + b * (float(view[1]) - 37.42278f);
  // Over the top (a = -1) mirrors the angle to pi - c, carrying the eye over the train.
  const float d = c + (1 - a) * (std::numbers::pi_v<float> / 2 - c);
  // j moves the aim only while over is strictly between -1 and 1, and only for a view[2] below 30.
  const float j = (1 - a * a) * (f < 30 ? 30 - f : 0);
  LocomotiveView seen;
  // z scales with side once swung down, so side -1 mirrors the eye to the train's other side. The
  // 7·b lift of x acts only mid-flip.
  seen.position = {l + 7 * b * (1 - r * r), 2.6f + i * std::sin(d), (1 + b * (r - 1)) * i * std::cos(d)};
  seen.aim = {l + 4 * (1 - b) + b * (j + f), b * float(view[3]), 0};
  // Up leans from +x before the swing to +y after it.
  seen.up = unit({1 - b, b, 0});
  seen.lens = 0.36f + b * (float(lens) - 0.36f);
  return seen;
}

}  // namespace lum
