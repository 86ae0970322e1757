/*
 * Steps the formation's flight once a frame from the music's cue: a flash that rises and decays,
 * rolls on their own clock, and figures (a climb, a dive with two half rolls, or a loop) that move
 * the formation's height, which the rest height then follows on a spring. step is the only entry
 * point. It first decides whether a figure begins or a roll or shape change is cued, then advances
 * the figure and the rest height, so the state beginFigure writes is what flyLoop and flyFigure
 * read. The eased curves give each figure and the loop their share made at a clock.
 */
#include "places/vol5/FormationFlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol5/FormationBands.h"

namespace lum {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kDiveLength = 39.0 / 17.0;
constexpr double kDiveDelay = 0.3;
constexpr double kHalfRoll = 0.45;
constexpr double kLoopSeconds = 3.9;

// The figures' height share: a straight climb between eased ends of 15% of the figure each.
double eased(double g) {
  // Each end piece reaches 3/34 at its inner edge, as the straight part does there, with slope
  // 20/17 on both sides, so curve and rate run on without a step; g = 0.5 gives 0.425 × 20/17 =
  // 0.5.
  const auto end = [](double u) { return (3.0 / 17.0) * (u * u * u - u * u * u * u / 2); };
  if (g < 0.15) return end(g / 0.15);
  if (g > 0.85) return 1 - end((1 - g) / 0.15);
  return (g - 0.075) * 20.0 / 17.0;
}

// The rate that goes with `eased`, a share a unit of f.
double rate(double f) {
  if (f <= 0 || f >= 1) return 0;
  // This is the exact derivative of eased: an end piece's slope is 20/17 times the smooth step of
  // its local share, and 1/0.85 = 20/17 is the straight part's rate; outside 0..1 the figure is
  // still.
  return formationEase(f / 0.15) * formationEase((1 - f) / 0.15) / 0.85;
}

// The loop's angle share: a steady turn between eased ends of 12% of the loop each.
double loopShare(double s) {
  const auto end = [](double u) { return (3.0 / 22.0) * (u * u * u - u * u * u * u / 2); };
  // Built like eased with 12% ends: each end reaches 3/44, matching the steady part (s − 0.06) ×
  // 25/22 at s = 0.12, and 25/22 = 1/0.88 is the steady rate.
  if (s < 0.12) return end(s / 0.12);
  if (s > 0.88) return 1 - end((1 - s) / 0.12);
  return (s - 0.06) * 25.0 / 22.0;
}

}  // namespace

double formationEase(double v) {
  const double w = std::clamp(v, 0.0, 1.0);
  return w * w * (3 - 2 * w);
}

FigurePoint figureProfile(std::int32_t figure, double clock, double size) {
  FigurePoint point;
  if (figure != kDive) {
    // A 70-metre climb takes the least, 3.2 s; the 600-metre owed climb takes 600/170 ≈ 3.53 s.
    const double d = std::max(std::max(1.0, size) / 170, 3.2);
    const double f = clock / d;
    point.x = eased(std::clamp(f, 0.0, 1.0));
    point.y = rate(f) / d;
    return point;
  }
  const double d = kDiveLength;
  // The descent waits 0.3 s, during which f is negative and both share and rate stay 0 while the
  // first half roll runs.
  const double f = (clock - kDiveDelay) / d;
  const double t = clock - kDiveDelay;
  const double half = d / 2;
  const double a = (20.0 / 17.0) / d;
  // The straight stretch adds 0.45 × a of share, so norm rescales the dive to end at 1: a = 20/39
  // ≈ 0.513 and norm = 48/39 ≈ 1.231.
  const double norm = 1 + kHalfRoll * a;
  if (t <= half) {
    point.x = eased(std::clamp(f, 0.0, 1.0));
    point.y = rate(f) / d;
  } else if (t <= half + kHalfRoll) {
    // A straight stretch in the middle of the descent, while the jets roll upright.
    point.x = 0.5 + a * (t - half);
    point.y = a;
  } else {
    // Moving the clock back by the stretch resumes the eased curve at share 0.5, where the stretch
    // began.
    const double later = (t - kHalfRoll) / d;
    point.x = kHalfRoll * a + eased(std::clamp(later, 0.0, 1.0));
    point.y = rate(later) / d;
  }
  point.x /= norm;
  point.y /= norm;
  // A half roll onto the back in the first 0.45 s, and a half roll upright in the straight stretch.
  point.z = std::numbers::pi * (formationEase(clock / kHalfRoll) + formationEase((t - half) / kHalfRoll));
  return point;
}

double FormationFlight::figureLength(std::int32_t kind, double size) {
  // The delay, the descent and the straight stretch of figureProfile's dive: about 3.04 s in all.
  if (kind == kDive) return kDiveLength + kDiveDelay + kHalfRoll;
  return std::max(std::max(1.0, size) / 170, 3.2);
}

void FormationFlight::step(const FlightCue& cue, double dt) {
  // Long frames count as at most 0.1 s.
  if (!std::isfinite(dt) || dt <= 0) return;
  const double step = std::min(dt, 0.1);
  const bool heard = cue.move != 0 && cue.settled;
  // The flash climbs to 1 in 0.15 s, then decays with a 1.3 s time constant.
  if (flashRising) {
    flash = std::min(1.0, flash + step / 0.15);
    flashRising = flash < 1;
  } else {
    flash *= std::exp(-step / 1.3);
  }
  // Set after the update, so a heard move starts the rise on the next frame.
  if (heard) flashRising = true;
  if (rollClock >= 0) {
    rollClock += step;
    const std::int32_t kind = rollCount % 6;
    // The rippling kinds 2 and 5 last 1.53 s: the 0.9 s roll plus the last jet's 7 × 0.09 s delay
    // in rollAngle.
    if (rollClock >= (kind == 2 || kind == 5 ? 1.53 : 0.9)) {
      rollClock = -1;
      ++rollCount;
    }
  }
  sinceFigure = std::min(2.5, sinceFigure + step);
  // A figure starts only on a heard move with none under way, at least 2.5 s after the last ended,
  // and not during a roll.
  const bool began = heard && figure == kNoFigure && sinceFigure >= 2.5 && rollClock < 0;
  if (began) beginFigure(cue);
  shapeCue = false;
  // A move that began a figure, or any move during a dive, cues neither roll nor shape; shapeCue
  // lasts only this frame.
  if (rollClock < 0 && heard && !began && figure != kDive) rollOrReshape();
  if (figure == kLoop) {
    flyLoop(step);
  } else if (figure != kNoFigure) {
    figureClock += step;
    flyFigure();
  }
  settleRest(step);
}

void FormationFlight::beginFigure(const FlightCue& cue) {
  std::int32_t kind;
  if (cue.move == 1) {
    kind = kClimb;
  } else if (cue.move == 2) {
    kind = kDive;
  } else if (cue.melodyPrimed) {
    kind = cue.leanUp ? kClimb : kDive;
  } else {
    kind = lastFigure == kDive ? kClimb : kDive;
  }
  double size = 70;
  if (owedClimb > 0) {
    kind = kClimb;
    size = owedClimb;
  }
  // Height limits win over the choice above: far below, a climb; a climb that would pass kCeiling,
  // a dive.
  if (figureHeight < -890) {
    kind = kClimb;
  } else if (size + figureHeight > kCeiling) {
    kind = kDive;
  }
  // Only neutral moves with nothing owed and room for a loop are counted; every third counted one
  // becomes a loop if every jet is steady, and the count advances either way.
  if (cue.move != 1 && cue.move != 2 && owedClimb <= 0 && figureHeight + kLoopHeight < kCeiling) {
    const std::int32_t before = loopCount++;
    if (before % 3 == 2 && cue.allSteady) kind = kLoop;
  }
  // A dive from 0 ends at −600, and the 600 owed makes the next figure a climb back to 0.
  if (kind == kDive) size = -kOwedAfterDive;
  loopAngle = loopBack = loopCatchUp = 0;
  figure = kind;
  figureSize = size;
  owedClimb = kind == kDive ? kOwedAfterDive : 0;
  figureClock = 0;
  figureStart = figureHeight;
}

void FormationFlight::rollOrReshape() {
  // From a count of 0 the cues give: roll, roll, shape, nothing, nothing, shape, nothing, nothing, shape, and again.
  const std::int32_t c = moveCount++;
  if (c % 3 == 2) {
    shapeCue = true;
  } else if ((c / 3) % 3 == 0) {
    rollClock = 0;
  }
}

void FormationFlight::flyLoop(double step) {
  figureClock += step;
  const FormationSubsteps substeps = formationSubsteps(step);
  const double h = substeps.each;
  for (int k = 1; k <= substeps.count; ++k) {
    if (loopAngle < kTurn) {
      // The angle is set from the clock at each substep's end, not accumulated.
      const double s = std::clamp(std::min(figureClock - step + k * h, kLoopSeconds) / kLoopSeconds, 0.0, 1.0);
      loopAngle = kTurn * loopShare(s);
      climbRate = kLoopSpeed * std::sin(loopAngle);
      figureHeight += h * kLoopSpeed * std::sin(loopAngle);
      // Forward speed is 220 cos(angle), so loopBack gathers ground lost against cruise and is
      // never positive.
      loopBack += h * kLoopSpeed * (std::cos(loopAngle) - 1);
    } else {
      // The loop has closed: the formation makes up the ground it lost.
      climbRate = 0;
      // The catch-up speed heads for 1.2 times the lost ground, at most 145, changing by at most
      // 60 h per substep; loopBack is never let above 0.
      loopCatchUp += std::clamp(std::clamp(-1.2 * loopBack, 0.0, 145.0) - loopCatchUp, -60 * h, 60 * h);
      loopBack = std::min(0.0, loopBack + loopCatchUp * h);
    }
  }
  // The jets' bands fade out over 0.4 s in a loop; settleRest restores them over 1.5 s after it.
  bandWeight = std::max(0.0, bandWeight - step / 0.4);
  if (loopAngle >= kTurn && loopBack > -0.5 && loopCatchUp < 2) {
    figure = kNoFigure;
    lastFigure = kLoop;
    sinceFigure = 0;
    loopAngle = loopBack = loopCatchUp = 0;
  }
}

void FormationFlight::flyFigure() {
  const FigurePoint point = figureProfile(figure, figureClock, figureSize);
  figureHeight = figureStart + figureSize * point.x;
  climbRate = figureSize * point.y;
  figureRoll = point.z;
  // Past its length the figure holds its final height, and sinceFigure restarts the 2.5 s wait.
  if (figureClock < figureLength(figure, figureSize)) return;
  lastFigure = figure;
  figure = kNoFigure;
  climbRate = figureRoll = sinceFigure = 0;
}

void FormationFlight::settleRest(double step) {
  // During a loop the rest height holds the loop's starting height.
  const double target = figure == kLoop ? figureStart : figureHeight;
  if (figure != kLoop) bandWeight = std::min(1.0, bandWeight + step / 1.5);
  const FormationSubsteps substeps = formationSubsteps(step);
  for (int k = 0; k < substeps.count; ++k) {
    // Stiffness 9 and damping 6 = 2 × 3 make this spring critically damped.
    restSpeed += substeps.each * (9 * (target - rest) - 6 * restSpeed);
    rest += restSpeed * substeps.each;
  }
}

double FormationFlight::rollAngle(int jet) const {
  if (rollClock < 0) return 0;
  const std::int32_t kind = rollCount % 6;
  // Kind 2 ripples from jet 0 in 0.09 s steps, kind 5 from jet 7; kinds 3 and 5 turn the other
  // way, as do jets 4 to 7 in kind 1 and odd jets in kind 4.
  double delay = 0;
  if (kind == 2) delay = 0.09 * jet;
  if (kind == 5) delay = 0.09 * (7 - jet);
  double way = 1;
  if (kind == 3 || kind == 5) way = -1;
  if (kind == 1 && jet >= 4) way = -1;
  if (kind == 4 && jet % 2 == 1) way = -1;
  return way * kTurn * formationEase((rollClock - delay) / 0.9);
}

double formationShapeLead(int shape, int jet) {
  // c runs from −3.5 to 3.5; in shape 1 jet 0 leads −57 m and jet 7 76 m, and shapes without a
  // case add nothing.
  const double c = jet - 3.5;
  const double a = std::abs(c);
  switch (shape) {
    case 1: return 19 * jet - 19 * (a - 0.5);
    case 2: return 19 * c;
    case 3: return 38 * c;
    case 4: return 19 * c + (jet % 2 == 0 ? 18 : -18);
    case 5: return 19 * jet - 19 * (3.5 - a);
    default: return 0;
  }
}

}  // namespace lum
