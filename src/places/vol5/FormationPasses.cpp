/*
 * Advances the formation's departures and the jets that pass it, one moving frame at a time, and
 * places a running pass's jets for the frame record. Both steps bound the frame time with
 * frameStep. The pass counts moves until one starts it, runs for length() seconds, and sight
 * derives every jet position from the pass clock.
 */
#include "places/vol5/FormationPasses.h"

#include <algorithm>
#include <cmath>

#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationFlight.h"

namespace lum {
namespace {

constexpr double kPassSpeed = 150;

// A non-finite or non-positive frame time gives 0, which makes both steps return at once. Longer
// frames are capped at 0.1 s.
double frameStep(double dt) { return std::isfinite(dt) && dt > 0 ? std::min(dt, 0.1) : 0.0; }

}  // namespace

void FormationDeparture::step(bool flying, double quiet, double dt) {
  const double step = frameStep(dt);
  if (step == 0) return;
  // Leaving needs flying and at least three seconds of quiet. departures counts only its rising
  // edge, and departureClock runs from 0 to just past 4 s and then rests at -1.
  const bool now = flying && quiet >= 3;
  if (now && !leaving) {
    ++departures;
    departureClock = 0;
  } else if (departureClock >= 0) {
    departureClock += step;
    if (departureClock > 4) departureClock = -1;
  }
  leaving = now;
  if (!flying) {
    burstOffset = burstSpeed = 0;
    return;
  }
  const FormationSubsteps substeps = formationSubsteps(step);
  // departures is counted before this test, so the burst comes on the second, fourth and later
  // even departures for as long as leaving lasts.
  const bool bursting = leaving && departures > 0 && departures % 2 == 0;
  for (int k = 0; k < substeps.count; ++k) {
    const double h = substeps.each;
    // Every second departure bursts apart; otherwise the burst springs back to nothing.
    burstSpeed += bursting ? 60 * h : h * (-2 * burstSpeed - burstOffset);
    burstOffset += burstSpeed * h;
  }
}

void FormationPass::step(bool moveHeard, double quiet, double dt) {
  const double step = frameStep(dt);
  if (step == 0) return;
  if (passKind != 0) {
    passClock += step;
    if (passClock >= length()) passKind = 0;
    return;
  }
  if (moveHeard) ++movesSincePass;
  // Moves are counted only between passes. A pass also needs no quiet, so for example the fifth
  // move heard with sound since the last pass starts one.
  if (moveHeard && quiet <= 0 && movesSincePass >= 5) {
    ++passCount;
    passKind = passCount % 2 == 1 ? kHigh : kLow;
    passClock = 0;
    movesSincePass = 0;
  }
}

PassSight FormationPass::sight() const {
  PassSight seen;
  if (passKind == 0) return seen;
  double dx, dz, px, pz;
  if (passKind == kHigh) {
    dx = seen.directionX;
    dz = seen.directionZ;
    px = -260 + kPassSpeed * passClock * dx;
    pz = 700 + kPassSpeed * passClock * dz;
  } else {
    // Low passes alternate sides, crossing 1000 metres ahead 13 seconds into the pass.
    const double side = (passCount / 2) % 2 == 1 ? 1 : -1;
    const double length = std::sqrt(150.0 * 150 + 30 * 30);
    dx = 150 * side / length;
    dz = 30 / length;
    px = kPassSpeed * (passClock - 13) * dx;
    pz = 1000 + kPassSpeed * (passClock - 13) * dz;
  }
  // The direction turned to the right.
  const double rx = dz, rz = -dx;
  const auto at = [&](double back, double right, double height, float kind) {
    return PassingJet{px - back * dx + right * rx, pz - back * dz + right * rz, height, kind};
  };
  seen.directionX = dx;
  seen.directionZ = dz;
  if (passKind == kHigh) {
    seen.reach = 1400;
    seen.jets = {at(0, 0, 270, 1), at(85, 95, 270, 2), at(85, -95, 270, 2), PassingJet{}};
  } else {
    seen.jets = {at(0, 0, -260, 2), at(55, -45, -260, 2), at(110, 45, -260, 2), at(165, 90, -260, 2)};
  }
  seen.fade = formationEase(passClock / 2.5) * formationEase((length() - passClock) / 2.5);
  return seen;
}

}  // namespace lum
