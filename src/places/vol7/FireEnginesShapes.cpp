// The fire engines' solid parts as rounded boxes: the two trucks' frames (each squashes, the pumper also turns
// and moves), the figures, the drivers, the pumper's ladder, the bobbing toys, the ladder and the ladder
// engine's body, and the test that keeps a ladder pose clear of the pumper's parts.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol7/FireEnginesRig.h"
#include "places/vol7/FirePartFrame.h"

namespace lum {
namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Cubic ease 3c² − 2c³ of the clamped input, flat at both ends: 0.25 gives 0.15625 and 0.5 gives
// 0.5.
double smooth3(double v) {
  const double c = clamp01(v);
  return c * c * (3 - 2 * c);
}

// A figure's posture in its part's local frame: where it stands, where its two hands are, and how
// far the left (lift1) and right (lift2) foot is raised.
struct FigurePose {
  FirePoint base;
  FirePoint handA;
  FirePoint handC;
  double lift1 = 0;
  double lift2 = 0;
};

// Adds feet, arms with hand discs, body, head, hat and brim as rounded boxes in frame f; each
// radius has the frame's stroke added, so every figure's outline width scales with its frame.
void addFigure(RoundedBoxSet& set, const FirePartFrame& f, const FigurePose& pose) {
  const double w = f.stroke;
  const FirePoint b = pose.base;
  f.segment(set, b + FirePoint{-0.039, pose.lift1}, b + FirePoint{-0.021, pose.lift1}, 0.8 * w + 0.02);
  f.segment(set, b + FirePoint{0.021, pose.lift2}, b + FirePoint{0.039, pose.lift2}, 0.8 * w + 0.02);
  f.segment(set, b + FirePoint{-0.05, 0.115}, pose.handA, 0.8 * w + 0.017);
  f.disc(set, pose.handA, 0.6 * w + 0.017);
  f.segment(set, b + FirePoint{0, 0.054}, b + FirePoint{0, 0.09}, w + 0.058);
  f.segment(set, b + FirePoint{0.05, 0.115}, pose.handC, 0.8 * w + 0.017);
  f.disc(set, pose.handC, 0.6 * w + 0.018);
  f.disc(set, b + FirePoint{0, 0.2}, w + 0.085);
  // The half length 0.02·(1 + w/0.07) equals 0.02·(0.07 + w)/0.07, so it scales by the same factor
  // as the radius 0.07 + w and the hat keeps its proportions.
  f.box(set, b + FirePoint{0, 0.24}, {1, 0}, 0.02 * (1 + w / 0.07), 0, 0.07 + w);
  f.segment(set, b + FirePoint{-0.1, 0.24}, b + FirePoint{0.1, 0.24}, w + 0.012);
}

// Head and cap are always added, the arm only when lean is positive. Its thickness fades in as g
// over lean 0 to 0.35 (0.175 gives g = 0.5), and the hand sits 0.105·lean from the shoulder at
// angle wave + 1.25, so the arm lengthens as the driver leans.
void addDriver(RoundedBoxSet& set, const FirePartFrame& f, FirePoint at, double lean, double wave) {
  const double w = f.stroke;
  f.disc(set, at, 0.5 * w + 0.036);
  f.box(set, at + FirePoint{0, 0.02}, {1, 0}, 0.014 * (1 + 0.5 * w / 0.032), 0, 0.032 + 0.5 * w);
  if (lean <= 0) return;
  const double g = smooth3(std::min(1.0, lean / 0.35));
  const FirePoint shoulder = at + FirePoint{0.03, -0.025};
  const FirePoint hand = shoulder + 0.105 * lean * FirePoint{std::cos(wave + 1.25), std::sin(wave + 1.25)};
  f.segment(set, shoulder, hand, g * (0.6 * w + 0.013));
  f.disc(set, hand, g * (0.5 * w + 0.016));
}

void addBobbingToy(RoundedBoxSet& set, const FireEnginesRig& rig, int toy) {
  constexpr double kWeight[3] = {1.0, 0.72, 0.66};
  constexpr FirePoint kOffset[3] = {{0.1, -0.005}, {-0.17, 0.01}, {0.27, -0.022}};
  // Size is the toy's amount times its weight: toy 2 at amount 0.06 gives 0.0396, under 0.04, so
  // nothing is added and the set stays empty.
  const double a = std::clamp(rig.toyAmount[toy].value, 0.0, 1.15) * kWeight[toy];
  if (a < 0.04) return;
  // Toy 0 bobs by the full toyBob and the others by 0.7 of it; below, toy 1 rocks against the
  // other two.
  const FirePoint origin{0.62 + kOffset[toy].x, -0.79 + kOffset[toy].y + rig.toyBob.value * (toy == 0 ? 1.0 : 0.7)};
  const FirePartFrame f = FirePartFrame::toy(origin, a, toy == 1 ? -rig.toyRock.value : rig.toyRock.value);
  const double u = f.stroke;
  f.box(set, {0, 0.034}, {1, 0}, 0.038 * (1 + 0.8 * u / 0.044), 0, 0.044 + 0.8 * u);
  const FirePoint tail{0.041, 0.06};
  f.box(set, {0.0825, 0.057}, tail, std::hypot(tail.x, tail.y) / 2, 0, 0.8 * u + 0.024);
  f.disc(set, {-0.05, 0.098}, 0.8 * u + 0.04);
  f.box(set, {-0.098, 0.088}, {1, 0}, 0.016 * (1 + 0.6 * u / 0.012), 0, 0.012 + 0.6 * u);
}

}  // namespace

// Quintic ease 6c⁵ − 15c⁴ + 10c³ of the clamped input, flat in slope and curvature at 0 and 1:
// 0.25 gives about 0.1035, 0.5 gives 0.5.
double fireSmoother(double v) {
  const double c = clamp01(v);
  return c * c * c * (10 - 15 * c + 6 * c * c);
}

// Builds one part in picture coordinates through the ladder engine's or the pumper's frame. A part
// not shown (firefighter not out, pumper ladder under 0.12 rad, faded toy) or an unknown id gives
// an empty set, which ladderPoseIsClear skips.
RoundedBoxSet FireEnginesRig::partShapes(std::uint8_t part) const {
  RoundedBoxSet set;
  const FirePartFrame engine = FirePartFrame::ladderEngine(squash.value);
  const FirePartFrame pumper = FirePartFrame::pumper(pumperSquash.value, pumperTilt.value, pumperX);
  switch (part) {
    case kLadderOperator: {
      // Swing clamped to ±0.75 keeps the hand angle in 0.6125 to 1.2875 rad on a circle of radius
      // 0.072.
      const double a = 0.95 + 0.45 * std::clamp(swing.value, -0.75, 0.75);
      addFigure(set, engine, {{-0.42, 0.32}, {-0.498, 0.365}, {-0.37 + 0.072 * std::cos(a), 0.435 + 0.072 * std::sin(a)}});
      break;
    }
    case kLadderDriver: addDriver(set, engine, {0.31, 0.272}, 0, 0); break;
    case kPumperDriver: {
      const double e = fireSmoother(driverLean);
      addDriver(set, pumper, {0.31 + 0.04 * e, 0.272 + 0.04 * e}, e, waveAngle.value);
      break;
    }
    case kFirefighter: {
      const double out = fireSmoother(firefighterOut);
      if (out <= 0) break;
      // The whole part of climb counts rungs and the fraction is the step within one; side flips
      // each rung and lift = sin(π·f) peaks mid-step. Climb 2.5 gives side +1 and lift 1, so the
      // right foot (lift2) rises 0.022.
      const double c = std::max(0.0, climb.value);
      const double n = std::floor(c);
      const double f = c - n;
      const double side = std::fmod(n, 2.0) < 0.5 ? 1.0 : -1.0;
      const double lift = std::sin(std::numbers::pi * f);
      const double phi = 1.22 * fireSmoother(pumperLadderRaise);
      // along is the distance up the ladder from its foot (0.11, 0.352), 0.09 per rung starting
      // 0.025 below it; while out is under 1 the figure is lowered by up to 0.36.
      const double along = 0.09 * c - 0.025;
      const FirePoint b{0.11 - along * std::cos(phi) + side * 0.01 * lift,
                    0.352 + along * std::sin(phi) - 0.017 - 0.36 * (1 - out)};
      const FirePoint rest = b + FirePoint{0.058, 0.185 + side * (f - 0.5) * 0.02};
      const FirePoint reach = b + FirePoint{0.05 + 0.085 * std::cos(armAngle.value + 0.7), 0.115 + 0.085 * std::sin(armAngle.value + 0.7)};
      FigurePose pose{b, b + FirePoint{-0.058, 0.185 - side * (f - 0.5) * 0.02},
                      rest + clamp01(armRaise.value) * (reach - rest), side < 0 ? 0.022 * lift : 0.0,
                      side > 0 ? 0.022 * lift : 0.0};
      addFigure(set, pumper, pose);
      break;
    }
    case kPumperLadder: {
      const double phi = 1.22 * fireSmoother(pumperLadderRaise);
      if (phi < 0.12) break;
      const FirePoint u{-std::cos(phi), std::sin(phi)};
      const double t = 0.033 + 0.0325 * fireSmoother(pumperLadderRaise);
      // t runs 0.033 to 0.0655, so rho is always 0.03; the half extents are cut by 0.7071·rho as
      // in trimmedBox.
      const double rho = std::min({0.03, t, 0.267});
      pumper.box(set, FirePoint{0.11, 0.352} + 0.26 * u, u, 0.267 - 0.7071 * rho, t - 0.7071 * rho, rho);
      break;
    }
    case kToyMiddle: addBobbingToy(set, *this, 1); break;
    case kToyLarge: addBobbingToy(set, *this, 0); break;
    case kToySmall: addBobbingToy(set, *this, 2); break;
    default: break;
  }
  return set;
}

// Builds the hose ladder for a given elevation, length and squash, reading no rig state; a toy
// frame at the origin with size 1 and no turn maps points unchanged.
RoundedBoxSet FireEnginesRig::ladderShapes(double elevation, double length, double squash) {
  RoundedBoxSet set;
  const FirePartFrame picture = FirePartFrame::toy({0, 0}, 1, 0);
  const FirePoint pivot{-0.873, squash - 0.257};
  const FirePoint d{std::cos(elevation), std::sin(elevation)};
  const double reach = length + 0.0084;
  // The base section spans -0.0105 to 0.6775 along d; the fly section covers exactly 0.4585 to
  // reach and exists only when length exceeds 0.4501.
  picture.trimmedBox(set, pivot + 0.3335 * d, d, 0.344, 0.068, 0.03);
  if (reach > 0.4585) {
    picture.trimmedBox(set, pivot + ((reach + 0.4585) / 2) * d, d, std::max(0.0, (reach - 0.4585) / 2), 0.053825, 0.03);
  }
  picture.disc(set, pivot, 0.03725);
  picture.box(set, pivot + (length + 0.028) * d, d, 0.026, 0.005, 0.02135);
  picture.box(set, pivot + (length + 0.094) * d, d, 0.003, 0.017, 0.01225);
  return set;
}

RoundedBoxSet FireEnginesRig::ladderEngineShapes() const {
  RoundedBoxSet set;
  const FirePartFrame f = FirePartFrame::ladderEngine(squash.value);
  const double s = swing.value;
  // Radii are divided by 1.15 because the frame's size is 1.15 at zero squash: 0.068/1.15 comes
  // out as 0.068 in the picture.
  f.box(set, {-0.12, 0.205}, {1, 0}, 0.27, 0.05, 0.068 / 1.15);
  f.box(set, {0.3, 0.245}, {1, 0}, 0.07, 0.06, 0.1025 / 1.15);
  f.box(set, {0.455, 0.115}, {1, 0}, 0.014, 0.014, 0.0266 / 1.15);
  f.box(set, {0, 0.085}, {1, 0}, 0.424, 0.008, 0.0289 / 1.15);
  f.disc(set, {0.428, 0.2}, 0.0316 / 1.15);
  f.disc(set, {0.19, 0.4}, 0.06);
  const FirePoint rail{0.13, 0.06};
  f.box(set, {0.465, 0.415}, rail, std::hypot(rail.x, rail.y) / 2, 0, 0.02 / 1.15);
  f.box(set, {0.33, 0.4075}, {0, 1}, 0.0225, 0, 0.02 / 1.15);
  f.box(set, {-0.22, 0.36}, {1, 0}, 0.045, 0.03, 0.045 / 1.15);
  // A piece hung 0.0655 below (0.53, 0.445) that swings about it; at swing 0 its centre is (0.53,
  // 0.3795).
  f.trimmedBox(set, {0.53 + 0.0655 * std::sin(s), 0.445 - 0.0655 * std::cos(s)}, {std::cos(s), std::sin(s)},
               0.0682 / 1.15, 0.0745 / 1.15, 0.03);
  f.disc(set, {-0.27, 0.09}, 0.114 / 1.15);
  f.disc(set, {0.25, 0.09}, 0.114 / 1.15);
  return set;
}

bool FireEnginesRig::ladderPoseIsClear(double elevation, double length) const {
  const RoundedBoxSet parts[3] = {partShapes(kPumperDriver), partShapes(kPumperLadder), partShapes(kFirefighter)};
  // The pose must clear at the current squash, at -0.034 (the deepest press pressOnTheBeat makes)
  // and at 0.0136; any gap under 0.02 to the driver, pumper ladder or firefighter fails.
  for (const double q : {squash.value, -0.034, 0.0136}) {
    const RoundedBoxSet ladder = ladderShapes(elevation, length, q);
    if (ladder.empty()) continue;
    for (const RoundedBoxSet& part : parts) {
      if (!part.empty() && roundedSetGap(ladder, part) < 0.02) return false;
    }
  }
  return true;
}

}  // namespace lum
