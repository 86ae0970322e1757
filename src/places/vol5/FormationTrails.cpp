/*
 * Works out where the echelon stands for an aspect and steps two per-jet records. The trails shift
 * fresh smoke heights into fixed-length arrays as distance grows. The turn lean eases each jet's
 * tilt toward its pitch rate. Each record has a primed flag, so its first call fills its state
 * instead of taking differences.
 */
#include "places/vol5/FormationTrails.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationJets.h"

namespace lum {
namespace {

// The echelon: 7 × 18 metres wide and 7 × 19 deep; 0.189 is the tangent of half the vertical view.
constexpr double kWidth = 126, kDepth = 133, kHalfView = 0.189;

}  // namespace

FormationFraming formationFraming(double aspect) {
  FormationFraming framing;
  framing.s = std::isfinite(aspect) ? std::clamp(aspect, 0.5, 4.0) * kHalfView : kHalfView;
  // This makes the width fill the view at the middle's distance, since 2·s·(h + D/2) = W. Wide
  // pictures would bring the echelon nearer than 130 m, so it stops there.
  framing.h = std::max((kWidth / framing.s - kDepth) / 2, 130.0);
  framing.d = framing.h + kDepth / 2;
  framing.x0 = -kWidth * (framing.h + kDepth) / (2 * framing.h + kDepth);
  framing.z0 = framing.h + kDepth;
  framing.x1 = framing.x0 + kWidth / 2;
  return framing;
}

void FormationTrails::step(const FormationBands& bands, double distance, double figureHeight,
                           const FormationJets& jets) {
  if (!std::isfinite(distance) || distance < 0) distance = 0;
  std::array<float, kJets> fresh;
  for (int j = 0; j < kJets; ++j) {
    // This is the station height only. A running manoeuvre adds its rise at the fraction of its
    // length done, held at 1 once the manoeuvre has run its length.
    double height = figureHeight - 34 + bands.height[std::size_t(j)] + jets.above[std::size_t(j)];
    if (jets.manoeuvreClock[std::size_t(j)] >= 0) {
      const int type = (3 * j + jets.manoeuvreCount[std::size_t(j)]) % FormationJets::kManoeuvres;
      const double length = FormationJets::manoeuvreLength(type);
      height += formationManoeuvre(type, std::min(1.0, jets.manoeuvreClock[std::size_t(j)] / length)).upOffset;
    }
    fresh[std::size_t(j)] = float(height);
  }
  if (!primed) {
    for (int j = 0; j < kJets; ++j) samples[std::size_t(j)].fill(fresh[std::size_t(j)]);
    primed = true;
    // The sampling distance is snapped to a multiple of 14 m, so later samples fall on the same
    // grid.
    lastSampleDistance = kSpacing * std::floor(distance / kSpacing);
    return;
  }
  // If the distance goes back, the trails stay as they are until it passes the last sample again.
  if (distance < lastSampleDistance) return;
  const double q = std::floor((distance - lastSampleDistance) / kSpacing);
  // However far the frame flew, the trails shift at most their whole length.
  const int shifts = int(std::min(double(kSamples), q));
  for (int n = 0; n < shifts; ++n) {
    for (int j = 0; j < kJets; ++j) {
      std::array<float, kSamples>& trail = samples[std::size_t(j)];
      std::copy_backward(trail.begin(), trail.end() - 1, trail.end());
      trail[0] = fresh[std::size_t(j)];
    }
  }
  // This advances by every whole spacing, not just the shifts done. For example, a 500 m jump
  // moves it 490 m (35 spacings) while only 24 samples shift.
  lastSampleDistance += kSpacing * q;
}

void FormationLean::step(const std::array<float, kJets>& pitch, const std::array<float, kJets>& roll, double dt) {
  for (int j = 0; j < kJets; ++j) {
    const std::size_t i = std::size_t(j);
    if (dt > 0) {
      if (primed && std::isfinite(pitch[i]) && std::isfinite(lastPitch[i])) {
        // The pitch change is wrapped into ±pi, so a wrap of the angle does not read as a huge
        // swing. The aim is capped at ±0.44 rad and approached with a 0.08 s time constant.
        const double swing = std::remainder(double(pitch[i]) - lastPitch[i], 2 * std::numbers::pi);
        const double aim = std::clamp(0.3 * swing * std::cos(roll[i]) / dt, -0.44, 0.44);
        leanAngle[i] += float((aim - leanAngle[i]) * (1 - std::exp(-dt / 0.08)));
      } else if (!primed) {
        leanAngle[i] = 0;
      }
      lastPitch[i] = pitch[i];
    } else if (!primed) {
      leanAngle[i] = 0;
      lastPitch[i] = pitch[i];
    }
  }
  primed = true;
}

}  // namespace lum
