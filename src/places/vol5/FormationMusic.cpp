/*
 * Turns the music into what the flight reads: a lean of the melody against its own recent mean,
 * moves from the section or from loudness swings, and a slow blend between six shapes. stepLean,
 * move and stepShape each keep their own state and run once a frame; shapeLead reads the blend.
 */
#include "places/vol5/FormationMusic.h"

#include <algorithm>
#include <cmath>

#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationFlight.h"

namespace lum {
namespace {

constexpr int kShapes = 6;

// Each stepper treats a 0 here as no frame.
double frameStep(double dt) { return std::isfinite(dt) && dt > 0 ? std::min(dt, 0.1) : 0.0; }

double loudnessOf(std::span<const float> wave) {
  if (wave.empty()) return 0;
  double sum = 0;
  for (float v : wave) {
    // Non-finite samples count as silence but still count toward the mean.
    if (std::isfinite(v)) sum += double(v) * v;
  }
  return std::sqrt(sum / double(wave.size()));
}

}  // namespace

void FormationMusic::stepLean(bool melodyFlag, float note, bool voiced, std::span<const float, 8> levels, bool flying,
                              double dt) {
  double m = note;
  if (!melodyFlag) {
    double weighted = 0, sum = 0;
    for (int j = 0; j < 8; ++j) {
      weighted += j * double(levels[std::size_t(j)]);
      sum += levels[std::size_t(j)];
    }
    // The level-weighted centre of the eight groups, times 4, runs from 0 to 28; all level in
    // group 7 gives 28.
    m = sum > 0 ? 4 * weighted / sum : 0;
    voiced = sum >= 0.25;
  }
  if (melodyFlag == melodyWasOff) {
    // The flag turned on or off: the mean starts again from the next voiced value.
    melodyPrimed = false;
    melodyWasOff = !melodyFlag;
  }
  const double step = frameStep(dt);
  if (step == 0) return;
  double target = 0;
  if (std::isfinite(m) && voiced && flying) {
    // Mean and variance follow with a 20 s time constant; the target is the note's distance from
    // the mean in deviations of at least 1.5, held to ±1.
    const double alpha = 1 - std::exp(-step / 20);
    if (!melodyPrimed) {
      melodyMean = m;
      melodyVariance = 0;
    }
    const double d = m - melodyMean;
    melodyVariance += alpha * (d * d - melodyVariance);
    melodyMean += alpha * d;
    melodyPrimed = true;
    target = std::clamp((m - melodyMean) / std::max(1.5, std::sqrt(melodyVariance)), -1.0, 1.0);
  }
  const FormationSubsteps substeps = formationSubsteps(step);
  for (int k = 0; k < substeps.count; ++k) {
    // Stiffness 1.96 = 1.4² and damping 2.8 = 2 × 1.4 make this critically damped; with no voiced
    // note in flight the lean returns to 0.
    leanSpeed += substeps.each * (1.96 * (target - lean) - 2.8 * leanSpeed);
    lean += leanSpeed * substeps.each;
  }
}

std::int32_t FormationMusic::move(std::int32_t section, std::span<const float> wave, double beats, double dt) {
  if (section != 0) return section;
  const double step = frameStep(dt);
  if (step == 0 || !std::isfinite(beats)) return 0;
  return loudnessMove(wave, beats, step);
}

std::int32_t FormationMusic::loudnessMove(std::span<const float> wave, double beats, double step) {
  const double loudness = loudnessOf(wave);
  if (!std::isfinite(loudness)) return 0;
  // Averages over 0.35 s and 6 s; their ratio measures a swing.
  loudFast += (1 - std::exp(-step / 0.35)) * (std::max(0.0, loudness) - loudFast);
  loudSlow += (1 - std::exp(-step / 6)) * (std::max(0.0, loudness) - loudSlow);
  sinceLoudMove += step;
  if (loudSlow < 0.0001) return 0;
  const double r = loudFast / loudSlow;
  // Once back within 6% of the slow average, a move the same way may be reported again.
  if (r > 0.94 && r < 1.06) loudState = 0;
  // Moves wait only while both fewer than 4 beats and under 2.5 s have passed since the last one.
  if (beats - loudMoveBeat < 4 && sinceLoudMove < 2.5) return 0;
  std::int32_t found = 0;
  if (r > 1.12 && loudState != 1) {
    found = 1;
  } else if (r < 0.88 && loudState != 2) {
    found = 2;
  }
  if (found != 0) {
    loudState = found;
    loudMoveBeat = beats;
    sinceLoudMove = 0;
  }
  return found;
}

void FormationMusic::stepShape(bool settled, bool wasLeaving, bool shapeCue, double dt) {
  const double step = frameStep(dt);
  if (step == 0) return;
  // A cue that comes before the previous 6 s blend has finished is dropped.
  if (settled && !wasLeaving && shapeCue && shapeFade >= 1) {
    shapeFrom = shapeTo;
    shapeTo = (shapeTo + 1) % kShapes;
    shapeFade = 0;
  }
  shapeFade = std::min(1.0, shapeFade + step / 6);
}

double FormationMusic::shapeLead(int jet) const {
  const double from = formationShapeLead(shapeFrom, jet);
  return from + (formationShapeLead(shapeTo, jet) - from) * formationEase(shapeFade);
}

}  // namespace lum
