// The fire engines' rig step: the band groups' levels, the melody that raises the ladder, the ladder's springs
// kept clear of the pumper's parts, the press on the beat, the board changes with the music's sections, the
// bobbing toys, the acts, the beat wave, where the operator looks, the water and the puffs.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol7/FireEnginesRig.h"

namespace lum {
namespace {

// Non-finite or non-positive band values count as silence.
double heardBand(float v) { return std::isfinite(v) && v > 0 ? double(v) : 0.0; }

double groupMean(const FireEnginesInput& in, std::size_t a, std::size_t b) {
  if (b <= a) return 0;
  double sum = 0;
  for (std::size_t i = a; i < b; ++i) sum += heardBand(in.bands[i]);
  return sum / double(b - a);
}

// The group's level relative to its running peak.
double relativeLevel(FirePeak& peak, double value, double d) {
  // The peak decays with time constant decay, never below floor, and jumps to any higher value;
  // the ratio to it maps 0.12..1 onto 0..1, so a value at 56% of the peak gives 0.5.
  peak.peak = std::max({peak.floor, peak.peak * std::exp(-d / peak.decay), value});
  return std::clamp((value / peak.peak - 0.12) / 0.88, 0.0, 1.0);
}

}  // namespace

// Paused input, or a zero, negative or NaN dt, changes nothing; dt is capped at 0.1 s. Order
// matters: levels feed the melody, the melody the ladder's targets, and the press overrides squash
// and kicks swing before the clearance fix and the water read the final pose.
void FireEnginesRig::step(const FireEnginesInput& in) {
  if (in.paused) return;
  const double d = std::min(in.dt, 0.1);
  if (!(d > 0)) return;
  const double b = std::isfinite(in.beats) ? in.beats : clock;
  // A non-finite beat clock keeps the last one; a backward or large jump is clamped to 0..1 beats.
  const double beatDelta = std::clamp(b - clock, 0.0, 1.0);
  clock = b;
  hearLevels(in, d);
  followMelody(in, d);
  moveLadder(d);
  pressOnTheBeat(in, b, d);
  swing.value = std::clamp(swing.value, -0.75, 0.75);
  keepLadderClear();
  changeBoard(in, b);
  for (int k = 0; k < 3; ++k) {
    // toys = 2 sends toys 0 and 1 toward 1 and toy 2 toward 0.
    fireSpringStep(toyAmount[k], toys >= k + 1 ? 1.0 : 0.0, 9, 3.3, d);
    toyAmount[k].value = std::clamp(toyAmount[k].value, 0.0, 1.15);
  }
  actStep(in, beatDelta, d);
  for (int k = 0; k < 8; ++k) {
    // Eight springs chase one sine, each 0.9 rad behind the one before, with height 0.019·level,
    // level capped at 1.
    fireSpringStep(beatWave[k], 0.019 * std::min(level, 1.0) * std::sin(std::numbers::pi * b - 0.9 * k), 64, 16, d);
  }
  look(b, d);
  waterStep(d);
  puffStep(in, d);
  // The toys settle back to rest; only landing drops knock them.
  fireSpringStep(toyBob, 0, 47.76889, 3.041062, d);
  toyBob.value = std::clamp(toyBob.value, -0.03, 0.03);
  fireSpringStep(toyRock, 0, 31.97752, 2.488141, d);
  toyRock.value = std::clamp(toyRock.value, -0.35, 0.35);
}

void FireEnginesRig::hearLevels(const FireEnginesInput& in, double d) {
  const std::size_t n = in.bands ? in.bandCount : 0;
  const auto span = [&](double lo, double hi) {
    const std::size_t a = std::min(n - (n > 0 ? 1 : 0), std::size_t(lo * double(n)));
    return groupMean(in, a, std::min(n, std::max(std::size_t(hi * double(n)), a + 1)));
  };
  const double low = groupMean(in, 0, std::min(n, std::max<std::size_t>(1, std::size_t(0.26 * double(n)))));
  const double high = n > 0 ? span(0.45, 0.70) : 0.0;
  const double mid = n > 0 ? span(0.37, 0.62) : 0.0;
  const double all = groupMean(in, 0, n);
  sprayLevel = fireFollow(sprayLevel, relativeLevel(lowPeak, low, d), 0.05, 0.4, d);
  highLevel = fireFollow(highLevel, relativeLevel(highPeak, high, d), 0.06, 0.6, d);
  const double allLevel = relativeLevel(allPeak, all, d);
  level = fireFollow(level, allLevel, 0.3, 1.5, d);
  quickLevel = fireFollow(quickLevel, allLevel, 0.05, 0.6, d);
  const double midLevel = relativeLevel(midPeak, mid, d);
  // Squaring lets only strong middles pulse: 0.5 becomes 0.25.
  midPulse = fireFollow(midPulse, midLevel * midLevel, 0.035, 0.12, d);
  quiet = fireFollow(quiet, level < 0.04 ? 1.0 : 0.0, 3, 0.6, d);
}

void FireEnginesRig::followMelody(const FireEnginesInput& in, double d) {
  if (!in.melodyRunning) {
    // Without a melody the ladder's height follows loudness alone.
    melodyHeight = 1;
    melodyPresence = level;
    return;
  }
  double goal = 0;
  if (in.melodyVoiced && std::isfinite(in.melodyNote)) {
    // Notes 48 to 79 map to heights 0.15 to 1 (63.5 gives 0.575); an unvoiced frame keeps the last
    // height while presence fades to 0.
    melodyHeight = 0.15 + 0.85 * std::clamp((double(in.melodyNote) - 48) / 31, 0.0, 1.0);
    goal = 1;
  }
  melodyPresence = fireFollow(melodyPresence, goal, 0.15, 1.6, d);
}

void FireEnginesRig::moveLadder(double d) {
  const double e = 0.06 + 0.99 * melodyPresence * melodyHeight;
  // Springs get stiffness rate² and damping 2·rate, rising faster (4) than falling (1.6).
  elevationRate = elevation.value < e ? 4.0 : 1.6;
  elevationTarget = e;
  fireSpringStep(elevation, e, elevationRate * elevationRate, 2 * elevationRate, d);
  double reach = std::min(maxClearLength(e), 0.92 + 0.46 * highLevel);
  // In act 4 the nozzle, length + 0.076 from the pivot at x = -0.873, is held at x ≤ 0.2: length
  // 1.073/cos e − 0.076 puts it exactly there, about 1.147 at e = 0.5, never under 0.92.
  if (act == 4) reach = std::min(reach, std::max(0.92, 1.073 / std::max(0.05, std::cos(e)) - 0.076));
  lengthRate = length.value < reach ? 5.0 : 1.8;
  lengthTarget = reach;
  fireSpringStep(length, reach, lengthRate * lengthRate, 2 * lengthRate, d);
  fireSpringStep(squash, 0, 227.3957, 9.650973, d);
  fireSpringStep(swing, 0, 66.71853, 1.633628, d);
}

void FireEnginesRig::pressOnTheBeat(const FireEnginesInput& in, double b, double d) {
  BeatInput input;
  input.beats = b;  // a beat clock that is not finite keeps the last one
  input.rate = in.rate;
  input.trackerBeats = in.trackerBeats;
  input.trackerLocked = in.trackerLocked;
  input.strength = (in.onset ? level + 0.5 : 0.0) + (in.kick ? 1.0 : 0.0);
  input.fallbackEvent = in.kick;
  input.dt = d;
  // A fired beat starts a 0.066 s press from the current squash, easing along 3u² − 2u³ to
  // -0.034·pressStrength with the spring's speed zeroed; at its end swing is pushed in its present
  // direction. Level 0.5 without kick strength gives 0.7 and squash -0.0238.
  const bool fired = beat.step(input, 0.066);
  if (fired) {
    pressTime = 0;
    pressFrom = squash.value;
    pressStrength = in.kick && in.kickStrength > 0 ? std::clamp(double(in.kickStrength), 0.3, 1.0)
                                                    : std::clamp(0.4 + 0.6 * level, 0.3, 1.0);
  }
  // Once a press is over, frames without a beat leave squash to its spring.
  if (!fired && pressTime >= 0.066) return;
  pressTime = std::min(0.066, pressTime + d);
  const double u = pressTime / 0.066;
  squash.value = pressFrom + (-0.034 * pressStrength - pressFrom) * u * u * (3 - 2 * u);
  squash.speed = 0;
  if (pressTime >= 0.066) swing.speed += (swing.speed >= 0 ? 1.0 : -1.0) * (2.2 + 3 * pressStrength);
}

void FireEnginesRig::changeBoard(const FireEnginesInput& in, double b) {
  // Only sections 1 to 4 count, 40 or more beats apart; section 3 adds a toy up to 3, section 4
  // cycles 1, 2, 3, 1.
  if (in.section < 1 || in.section > 4 || b - sectionClock < 40) return;
  if (in.section == 3) toys = std::min(toys, 2) + 1;
  if (in.section == 4) toys = toys % 3 + 1;
  requestedClass = in.section;
  sectionClock = b;
  ++boardChanges;
}

void FireEnginesRig::look(double b, double d) {
  // The gaze defaults to (0, -0.1). When not quiet it points at the board for 16 beats after a
  // change, else from (-1.103, -0.142) at the nozzle while spraying, scaled to unit length; a
  // target shorter than 0.15, the default included, falls back to (0, -0.1).
  double gx = 0, gy = -0.1;
  if (quiet < 0.5) {
    if (boardChanges > 0 && b - sectionClock < 16) {
      gx = 0.153;
      gy = 0.692;
    } else if (sprayLevel > 0.25) {
      const double s = length.value + 0.076;
      gx = s * std::cos(elevation.value) - 0.873 + 1.103;
      gy = s * std::sin(elevation.value) + squash.value - 0.257 + 0.142;
    }
    const double l = std::hypot(gx, gy);
    if (l > 0.15) {
      gx /= l;
      gy /= l;
    } else {
      gx = 0;
      gy = -0.1;
    }
  }
  fireSpringStep(lookX, gx, 49, 14, d);
  fireSpringStep(lookY, gy, 49, 14, d);
}

double FireEnginesRig::maxClearLength(double e) const {
  // Longest clear length in [0.5, 1.38] at elevation e, or 0.5 if none; 14 halvings leave under
  // 0.88/16384 ≈ 5.4e-5, and lo always stays a clear length.
  if (ladderPoseIsClear(e, 1.38)) return 1.38;
  if (!ladderPoseIsClear(e, 0.5)) return 0.5;
  double lo = 0.5, hi = 1.38;
  for (int i = 0; i < 14; ++i) {
    const double m = (lo + hi) / 2;
    (ladderPoseIsClear(e, m) ? lo : hi) = m;
  }
  return lo;
}

void FireEnginesRig::keepLadderClear() {
  // Moves a colliding ladder the smaller way: shorten to the clear reach, or raise to the lowest
  // clear elevation below 1.5, tried only if 1.5 itself is clear. Length 1.2 needing 0.2 less but
  // 0.1 rad of raise moves the tip 0.12, so it is raised; the spring loses any speed pushing back.
  if (ladderPoseIsClear(elevation.value, length.value)) return;
  const double reach = maxClearLength(elevation.value);
  double raised = -1;
  if (ladderPoseIsClear(1.5, length.value)) {
    double lo = elevation.value, hi = 1.5;
    for (int i = 0; i < 14; ++i) {
      const double m = (lo + hi) / 2;
      (ladderPoseIsClear(m, length.value) ? hi : lo) = m;
    }
    raised = hi;
  }
  if (raised < 0 || length.value * (raised - elevation.value) >= length.value - reach) {
    length.value = reach;
    length.speed = std::min(length.speed, 0.0);
  } else {
    elevation.value = raised;
    elevation.speed = std::max(elevation.speed, 0.0);
  }
}

}  // namespace lum
