#include "places/vol5/FormationJets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationFlight.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGravity = 9.8;
constexpr double kOutAbove = 70, kOutAhead = 240, kHighEnough = 55;
constexpr double kLengths[FormationJets::kManoeuvres] = {8.0, 1.9, 4.0, 3.6, 9.0, 3.4, 2.4, 4.0, 8.5, 10.0, 2.2};

// A bump of area 1 over 0 to 1.
double bump(double u) { return u > 0 && u < 1 ? 6 * u * (1 - u) : 0.0; }

// A bump spread over `width` starting at `start`, turning by its factor over that stretch.
double bumpOver(double x, double start, double width) { return bump((x - start) / width) / width; }

double ease(double v) { return formationEase(v); }

}  // namespace

ManoeuvrePose formationManoeuvre(int type, double x) {
  ManoeuvrePose pose;
  switch (type) {
    case 0:  // a loop
      pose.pitchRate = 2 * kPi * bump(x);
      pose.thrust = 8;
      break;
    case 1:  // three rolls
      pose.roll = 6 * kPi * ease(x);
      break;
    case 2: {  // the nose raised to 1.9 radians, braking
      const double a = 1.9 * ease(x / 0.2) * (1 - ease((x - 0.4) / 0.35));
      pose.extraPitch = a;
      pose.thrust = -80 * a / 1.9;
      break;
    }
    case 3:  // a barrel roll of radius 26
      pose.roll = 2 * kPi * ease(x);
      pose.sideOffset = 26 * std::sin(pose.roll);
      pose.upOffset = 26 * (1 - std::cos(pose.roll));
      break;
    case 4:  // up to the vertical, two rolls going up, over the top, down and level
      pose.pitchRate =
          kPi / 2 * bumpOver(x, 0, 0.13) + kPi * bumpOver(x, 0.42, 0.16) + kPi / 2 * bumpOver(x, 0.82, 0.18);
      pose.roll = 4 * kPi * ease((x - 0.12) / 0.28);
      pose.thrust = x < 0.42 ? 38 : (x > 0.58 && x < 0.82 ? 22 : 0);
      break;
    case 5:  // a tight loop
      pose.pitchRate = 2 * kPi * bump(x);
      pose.thrust = x < 0.5 ? -45 : 10;
      break;
    case 6: {  // a four-point roll
      const double w = std::floor(std::min(3.999, 4 * x));
      pose.roll = (w + ease((4 * x - w) / 0.55)) * kPi / 2;
      break;
    }
    case 7:  // knife edge one way, then the other, then upright
      pose.roll = (ease(x / 0.08) + 2 * ease((x - 0.46) / 0.08) + ease((x - 0.92) / 0.08)) * kPi / 2;
      break;
    case 8:  // a half roll onto the back, four quarter turns, a half roll upright
      pose.pitchRate = -kPi / 2 *
                       (bumpOver(x, 0.06, 0.14) + bumpOver(x, 0.31, 0.14) + bumpOver(x, 0.45, 0.14) +
                        bumpOver(x, 0.7, 0.16));
      pose.roll = kPi * (ease(x / 0.06) + ease((x - 0.86) / 0.08));
      break;
    case 9:  // a stall turn
      pose.pitchRate =
          kPi / 2 * bumpOver(x, 0, 0.15) + kPi * bumpOver(x, 0.45, 0.15) + kPi / 2 * bumpOver(x, 0.82, 0.18);
      pose.roll = (ease((x - 0.4) / 0.06) - ease((x - 0.6) / 0.06)) * kPi / 2;
      pose.thrust = x > 0.15 && x < 0.45 ? -60 : (x > 0.6 && x < 0.82 ? 22 : 0);
      pose.minSpeed = 15;
      break;
    case 10: {  // a very tight loop
      const double g = ease(x / 0.12) * ease((1 - x) / 0.12);
      pose.pitchRate = x > 0 && x < 1 ? 2 * kPi * g / 0.88 : 0.0;
      pose.extraPitch = 0.35 * g;
      pose.thrust = 8;
      break;
    }
    default:
      break;
  }
  return pose;
}

double FormationJets::manoeuvreLength(int type) { return kLengths[std::clamp(type, 0, kManoeuvres - 1)]; }

bool FormationJets::inTransit(int j) const {
  if (out[j]) return outBlend[j] < 1;
  return outBlend[j] > 0 || ahead[j] >= 12 || above[j] > 6;
}

bool FormationJets::inTransitBesides(int jet) const {
  for (int k = 0; k < kJets; ++k) {
    if (k != jet && inTransit(k)) return true;
  }
  return false;
}

bool FormationJets::allSteady() const {
  for (int j = 0; j < kJets; ++j) {
    if (out[j] || outBlend[j] > 0 || ahead[j] >= 12 || above[j] > 6) return false;
  }
  return true;
}

void FormationJets::step(std::span<const float, kJets> levels, bool gate, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const double step = std::min(dt, 0.1);
  int outCount = int(std::count(out.begin(), out.end(), true));
  for (int j = kJets - 1; j >= 0; --j) {
    if (!gate) {
      quietClock[j] = 0;
      loudClock[j] = 1;
    } else if (levels[j] < 0.12f) {
      quietClock[j] += step;
      loudClock[j] = 0;
    } else if (levels[j] > 0.35f) {
      loudClock[j] += step;
      quietClock[j] = 0;
    }
    bool cameBack = false;
    if (out[j] && loudClock[j] >= 1 && !inTransitBesides(j)) {
      out[j] = false;
      --outCount;
      cameBack = true;
    }
    if (!out[j] && !cameBack && quietClock[j] >= 7 && outCount <= 1 && !inTransitBesides(j)) {
      // A jet still on its way back goes out again on its side; otherwise opposite a jet already on the right.
      if (outBlend[j] <= 0 || side[j] == 0) {
        bool rightTaken = false;
        for (int k = 0; k < kJets; ++k) {
          rightTaken = rightTaken || (k != j && side[k] >= 1 && (out[k] || outBlend[k] > 0));
        }
        side[j] = rightTaken ? -1 : 1;
      }
      out[j] = true;
      ++outCount;
    }
    double targetAhead = 0, targetAbove = 0;
    if (out[j]) {
      targetAbove = kOutAbove;
      targetAhead = above[j] >= kHighEnough ? kOutAhead : 0.0;
      if (above[j] >= kHighEnough) outBlend[j] += step / 5;
    } else {
      // Jets come back over their station before sinking into it.
      targetAbove = outBlend[j] > 0 || ahead[j] >= 12 ? kOutAbove : 0.0;
      if (std::abs(ahead[j]) <= 40 && above[j] >= kHighEnough) outBlend[j] -= step / 5;
    }
    outBlend[j] = std::clamp(outBlend[j], 0.0, 1.0);
    const FormationSubsteps substeps = formationSubsteps(step);
    for (int k = 0; k < substeps.count; ++k) fly(j, targetAhead, targetAbove, substeps.each);
  }
}

void FormationJets::fly(int j, double targetAhead, double targetAbove, double h) {
  double thrust, least;
  if (manoeuvreClock[j] < 0) {
    // The autopilot: toward the target at a speed and a climb in proportion to the distance.
    const double wantedSpeed = std::clamp(0.35 * (targetAhead - ahead[j]), -70.0, 145.0);
    const double acceleration = std::clamp((wantedSpeed - speedOffset[j]) / h, -60.0, 42.0);
    const double wantedPitch = std::clamp((targetAbove - above[j]) / 200, -0.45, 0.45);
    pitch[j] += std::clamp(wantedPitch - pitch[j], -0.6 * h, 0.6 * h);
    thrust = acceleration + kGravity * std::sin(pitch[j]);
    least = 95;
    const bool settled = std::abs(targetAhead - ahead[j]) < 12 && std::abs(targetAbove - above[j]) < 6 &&
                         std::abs(speedOffset[j]) < 6 && std::abs(pitch[j]) < 0.03;
    settleClock[j] = settled ? std::min(0.7, settleClock[j] + h) : 0.0;
    bool otherStarting = false;
    for (int k = 0; k < kJets; ++k) {
      otherStarting = otherStarting || (k != j && manoeuvreClock[k] >= 0 && manoeuvreClock[k] < 1.6);
    }
    if (settled && out[j] && outBlend[j] >= 1 && settleClock[j] >= 0.7 && !otherStarting) manoeuvreClock[j] = 0;
  } else {
    const int type = (3 * j + manoeuvreCount[j]) % kManoeuvres;
    const double length = kLengths[type];
    const ManoeuvrePose pose = formationManoeuvre(type, std::min(1.0, manoeuvreClock[j] / length));
    pitch[j] += h * pose.pitchRate / length;
    thrust = pose.thrust;
    least = pose.minSpeed;
    manoeuvreClock[j] += h;
    if (manoeuvreClock[j] >= length) {
      manoeuvreClock[j] = -1;
      settleClock[j] = 0;
      ++manoeuvreCount[j];
      pitch[j] -= 2 * kPi * std::round(pitch[j] / (2 * kPi));
    }
  }
  const double s = speedOffset[j] + h * (thrust - kGravity * std::sin(pitch[j]));
  // The jet may not slow below its least speed unless it already flies slower.
  speedOffset[j] = s > 145 ? 145 : std::max(std::min(speedOffset[j], least - kCruise), s);
  ahead[j] += h * ((speedOffset[j] + kCruise) * std::cos(pitch[j]) - kCruise);
  above[j] += h * (speedOffset[j] + kCruise) * std::sin(pitch[j]);
  // The smoke fades out in half a second when the jet climbs or dives steeply or flies slowly.
  const bool smokes = std::cos(pitch[j]) > 0.75 && speedOffset[j] > -60;
  smokeOff[j] = std::clamp(smokeOff[j] + 2 * (smokes ? h : -h), -1.0, 0.0);
}

}  // namespace lum
