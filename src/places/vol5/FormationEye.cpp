/*
 * Moves the eye beside the trail in legs. Each leg eases from where the eye is to a target chosen
 * from the leg index, and the bank follows the leg's sideways motion. step begins the next leg
 * once the current one has run its length.
 */
#include "places/vol5/FormationEye.h"

#include <algorithm>
#include <cmath>

#include "places/common/JourneyHash.h"
#include "places/vol5/FormationFlight.h"

namespace lum {

void FormationEye::step(double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const double step = std::min(dt, 0.1);
  if (legClock >= legLength) beginLeg();
  legClock = std::min(legLength, legClock + step);
  const double s = legClock / legLength;
  const double g = formationEase(s);
  offsetX = fromX + (toX - fromX) * g;
  offsetY = fromY + (toY - fromY) * g;
  const double sway = s > 0 && s < 1 ? 6 * s * (1 - s) : 0.0;
  // The sway peaks at 1.5 mid-leg and is 0 at both ends, so the bank is level at each turn.
  bank = std::clamp((toX - fromX) * sway / legLength * 0.006, -0.24, 0.24);
}

void FormationEye::beginLeg() {
  ++legIndex;
  const std::uint32_t k = std::uint32_t(legIndex);
  fromX = offsetX;
  fromY = offsetY;
  const double u1 = journeyUnit(3 * k + 1), u2 = journeyUnit(3 * k + 2), u3 = journeyUnit(3 * k + 3);
  toX = (2 * u2 - 1) * 55;
  // Six legs in ten go 60 to 105 metres above the rest height, the others 115 to 150 metres below it.
  toY = u3 < 0.6 ? 60 + 45 * u3 / 0.6 : -150 + 35 * (u3 - 0.6) / 0.4;
  // A leg lasts 4 to 11 s, or longer when moving 26 metres a second needs it. A 130 m climb takes
  // at least 5 s.
  legLength = std::max(std::abs(toY - fromY) / 26, 4 + 7 * u1);
  legClock = 0;
}

}  // namespace lum
