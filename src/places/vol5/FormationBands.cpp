/*
 * Steps the eight jets' band-driven levels, glows and heights, and the formation's approach, each
 * once a frame. Both steps ignore a zero, negative or non-finite dt and cap the step at 0.1 s.
 * Their springs are integrated in substeps of at most 1/120 s. FormationApproach::step takes the
 * music flag from FormationBands::music, so the caller steps the bands first.
 */
#include "places/vol5/FormationBands.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kQuietest = 0.02;
constexpr double kRise = 30;

// The step of a frame: a finite time step above 0, at most 0.1 seconds; 0 when the frame does not move.
double frameStep(double dt) { return std::isfinite(dt) && dt > 0 ? std::min(dt, 0.1) : 0.0; }

}  // namespace

FormationSubsteps formationSubsteps(double step) {
  // A 0.02 s step gives ceil(2.4) = 3 substeps of about 0.0067 s. A zero step gives one substep of
  // 0 s.
  const int count = std::max(1, int(std::ceil(step * 120)));
  return {count, step / count};
}

double FormationBands::groupMean(std::span<const float> bands, int j) {
  const std::size_t n = bands.size();
  if (n == 0) return 0;
  // Groups split the bands the same way as the flight deck meters, each at least one band wide.
  // With no bands the mean is 0.
  const std::size_t first = std::size_t(j) * n / kJets;
  const std::size_t end = std::min(n, std::max(first + 1, std::size_t(j + 1) * n / kJets));
  double sum = 0;
  for (std::size_t i = first; i < end; ++i) {
    if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
  }
  return sum / double(end - first);
}

void FormationBands::step(std::span<const float> bands, double dt) {
  const double step = frameStep(dt);
  if (step == 0) return;
  const FormationSubsteps substeps = formationSubsteps(step);
  for (int j = 0; j < kJets; ++j) {
    const double mean = groupMean(bands, j);
    double against = 0;
    if (mean > kQuietest) {
      peak[j] = std::max(peak[j] * std::exp(-step / 6), mean);
      against = std::clamp(mean / std::max(peak[j], kQuietest), 0.0, 1.0);
    }
    // The level rises at most 20 a second and falls at most 1.2 a second.
    level[j] = float(std::clamp(std::max(level[j] - 1.2 * step, std::min(level[j] + step / 0.05, against)), 0.0, 1.0));
    // The glow follows a rising level with a 0.09 s time constant and a falling one with 0.6 s.
    const double tau = level[j] > glow[j] ? 0.09 : 0.6;
    glow[j] += float((1 - std::exp(-step / tau)) * (level[j] - glow[j]));
    for (int k = 0; k < substeps.count; ++k) {
      // A damped spring toward kRise·level, so a full level aims the jet at 30 metres.
      heightSpeed[j] += substeps.each * (9 * (kRise * level[j] - height[j]) - 2.52 * heightSpeed[j]);
      height[j] += heightSpeed[j] * substeps.each;
    }
  }
}

bool FormationBands::music() const {
  return std::any_of(level.begin(), level.end(), [](float value) { return value > 0; });
}

void FormationApproach::step(bool music, double dt) {
  const double step = frameStep(dt);
  if (step == 0) return;
  bool holding = true;
  if (music) {
    quiet = 0;
    // Music starts a fresh approach from kBehind only when the formation is not flying or has
    // gone. A formation still flying off turns back to its station instead.
    if (!flying || position >= kGone) {
      speed = 0;
      flying = true;
      position = kBehind;
    }
  } else {
    // Quiet counts up to 3 s, and the formation holds until it reaches 3.
    quiet = std::min(3.0, quiet + step);
    holding = quiet < 3;
  }
  const FormationSubsteps substeps = formationSubsteps(step);
  for (int k = 0; k < substeps.count; ++k) {
    const double h = substeps.each;
    if (flying && holding) {
      // It settles on its station, 0.
      const double accel = std::clamp(-2 * speed - position, -90.0, 90.0);
      speed = std::clamp(speed + h * accel, -260.0, 260.0);
    } else if (flying) {
      // Three seconds of silence: it flies off ahead.
      speed += 22 * h;
    }
    position += speed * h;
  }
  // Past kGone it stops and is no longer flying, so the next music brings it in from behind.
  if (flying && position >= kGone) {
    position = kGone;
    speed = 0;
    flying = false;
  }
  const bool near = holding && flying && std::abs(position) < 30;
  // Presence fades in over 1.2 s while holding within 30 m of the station, and out over 0.8 s
  // otherwise.
  presence = float(std::clamp(double(presence) + (near ? step / 1.2 : -step / 0.8), 0.0, 1.0));
}

}  // namespace lum
