/*
 * Turns one frame's band levels into the marble wall's hearing. listen sums the bands for a
 * playing gate, eases their mean against its own decaying peak into a loudness, splits the bands
 * into three groups by fractional edges and hands each group's mean to hearGroup, then updates the
 * play timers, the section hold and flash, and the wish to switch the trap. hearGroup keeps a
 * group's fast-attack level, decaying peak and slow floor, and from them its normalised value,
 * rise and envelope. kicked and fresh are cleared at the start of every call, so each holds only
 * for the frame that set it.
 */
#include "places/vol7/MarbleWallEar.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Edges as fractions of the band count; bands above 0.88 belong to no group. For 32 bands the
// groups are 0..3, 4..15 and 16..27, and bands 28..31 are ignored.
constexpr double kGroupEdges[4] = {0, 0.15, 0.5, 0.88};

// NaN, infinite and negative levels count as silence.
double heard(float v) { return std::isfinite(v) && v > 0 ? double(v) : 0.0; }

// Eases `value` toward `target` over a time constant `tau`.
void easeTo(double& value, double target, double h, double tau) { value += (target - value) * (1 - std::exp(-h / tau)); }

}  // namespace

void MarbleWallEar::listen(const float* bands, std::size_t count, bool onset, bool kick, std::int32_t section,
                           double dt) {
  kicked = fresh = false;
  // A bad or zero dt leaves everything but the cleared flags unchanged.
  if (!std::isfinite(dt) || dt <= 0) return;
  // Capping the step at 0.1 s keeps a stalled frame from jumping every eased value at once.
  const double h = std::min(dt, 0.1);
  const std::size_t n = bands ? count : 0;
  double sum = 0, loudest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += heard(bands[i]);
    loudest = std::max(loudest, heard(bands[i]));
  }
  playing = n > 0 && loudest > double(0.01f);
  kicked = kick && playing;
  // Read before silence is reset, so the first playing frame after at least a second of quiet is
  // fresh; silence starts at 1, so the very first playing frame is too.
  fresh = playing && (onset || silence >= 1);
  silence = playing ? 0.0 : silence + h;
  const double mean = n > 0 ? sum / double(n) : 0.0;
  easeTo(meanLevel, mean, h, meanLevel < mean ? 0.05 : 0.35);
  meanPeak = std::max(meanPeak * std::exp(-h / 6), meanLevel);
  // The mean as a share of its recent peak, held at 0 when nothing plays.
  const double t = playing && meanPeak > 1e-9 ? std::clamp(meanLevel / meanPeak, 0.0, 1.0) : 0.0;
  easeTo(loudness, t, h, loudness < t ? 0.6 : 2.5);
  for (int g = 0; g < 3; ++g) {
    const std::size_t a = std::size_t(kGroupEdges[g] * double(n));
    const std::size_t first = std::min(n, a);
    // Each group gets at least one band when its start lies inside the bands; a group starting at
    // or past the end gets mean 0.
    const std::size_t end = std::min(n, std::max(std::size_t(kGroupEdges[g + 1] * double(n)), first + 1));
    double group = 0;
    for (std::size_t i = first; i < end; ++i) group += heard(bands[i]);
    hearGroup(g, end > a ? group / double(end - first) : 0.0, h);
  }
  easeTo(playLevel, playing ? 1.0 : 0.0, h, playing ? 0.35 : 1.6);
  if (playing) {
    playTime += h;
    sinceRelease += h;
    if (section == 1 || section == 3) {
      sectionHeld = true;
      sectionFlash = 0;
    }
  }
  if (section == 2) {
    sectionFlash = 1;
    sectionHeld = false;
  }
  // Only ever sets the wish: after 6 s of play on sections 1, 3 or 4, or after 8 s on a kick while
  // the low group reads at least half way up its range.
  if (playing && playTime >= 6 &&
      (section == 1 || section == 3 || section == 4 || (playTime >= 8 && kicked && norm[0] >= 0.5))) {
    switchWanted = true;
  }
  sectionFlash *= std::exp(-h / 3);
}

void MarbleWallEar::hearGroup(int g, double mean, double h) {
  easeTo(level[g], mean, h, level[g] < mean ? 0.05 : 0.35);
  peak[g] = std::max(peak[g] * std::exp(-h / 6), level[g]);
  // The floor follows a drop at once but climbs back only slowly, with a 5 s constant.
  if (floor[g] > level[g]) {
    floor[g] = level[g];
  } else {
    easeTo(floor[g], level[g], h, 5);
  }
  // The range is at least 15% of the peak, so a nearly flat group is not blown up to full scale;
  // with peak 0.4 and floor 0.38 the range is 0.06, and a level of 0.4 reads 0.33.
  const double range = std::max(0.15 * peak[g] + 1e-9, peak[g] - floor[g]);
  norm[g] = playing ? std::clamp((level[g] - floor[g]) / range, 0.0, 1.0) : 0.0;
  const double raw = playing ? std::clamp((mean - floor[g]) / range, 0.0, 1.0) : 0.0;
  // Taken from the frame's raw mean against the eased value before it is updated, so a sudden jump
  // shows as a positive rise for a few frames.
  rise[g] = raw - normEased[g];
  easeTo(normEased[g], norm[g], h, 0.3);
  const double target = playing ? norm[g] : 0.0;
  easeTo(envelope[g], target, h, envelope[g] < target ? 0.08 : 0.8);
}

}  // namespace lum
