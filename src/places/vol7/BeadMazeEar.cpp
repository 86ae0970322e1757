/*
 * Turns each frame's band levels into per-wire level, contrast, glow, strikes and drive for five
 * wires, plus one lead wire, two moods and a slow yaw sway. BeadMazeEar::step runs its stages in a
 * fixed order: the whole-spectrum mean and presence, then hearSlice for every wire, then
 * setDrives, the lead, the glows and the moods. Every smoother goes through follow, so its speed
 * depends on elapsed time rather than frame count, and dt is capped at 0.1 s. BeadMazeSway reads
 * the ear's mean, presence and glows.
 */
#include "places/vol7/BeadMazeEar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/common/BusyBoxFrame.h"

namespace lum {
namespace {

// Fractions of the band count where each wire's slice starts; wire i takes [edge i, edge i+1), so
// bands above 0.9 of the range feed no wire.
constexpr std::array<double, 6> kSliceEdges = {0, 0.16, 0.34, 0.52, 0.7, 0.9};
// Share of the loudest wire peak a wire's level must reach to count as active, far lower for the
// later wires.
constexpr std::array<double, 5> kActiveShare = {0.06, 0.06, 0.03, 0.005, 0.001};
constexpr double kLeadSeconds = 20;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// Closes 1 - exp(-dtc/tau) of the gap and never overshoots; with dtc 0.1 and tau 0.05 that is
// about 86% of the gap.
void follow(double& x, double target, double tau, double dtc) { x += (target - x) * (1 - std::exp(-dtc / tau)); }

void followRiseFall(double& x, double target, double rise, double fall, double dtc) {
  follow(x, target, target > x ? rise : fall, dtc);
}

double counted(float level) { return std::isfinite(level) ? std::max(double(level), 0.0) : 0.0; }

// The mean of the counted levels of wire i's slice; 0 when the slice is empty.
double sliceMean(std::span<const float> bands, std::uint32_t i) {
  const std::size_t n = bands.size();
  // With 32 bands, wire 0 averages bands 0-4 and wire 4 bands 22-27; the upper edge is at least
  // one past the lower, so a tiny band count still gives each wire one band.
  const std::size_t low = static_cast<std::size_t>(kSliceEdges[i] * double(n));
  const std::size_t a = std::min(n, low);
  const std::size_t b = std::min(n, std::max(a + 1, static_cast<std::size_t>(kSliceEdges[i + 1] * double(n))));
  if (b <= low) return 0;
  double sum = 0;
  for (std::size_t k = a; k < b; ++k) sum += counted(bands[k]);
  return sum / double(b - a);
}

}  // namespace

void BeadMazeEar::reset(std::uint32_t seed) {
  // Bits 7-11 of the hash pick the reversed wires and the bits from 20 up pick the first lead; the
  // weights start settled on that lead.
  const std::uint32_t h = murmurFinal(seed ^ 0x9E3779B9u);
  for (std::uint32_t i = 0; i < 4; ++i) reversed[i] = ((h >> (7 + i)) & 1u) != 0;
  reversed[4] = ((h >> 11) & 1u) != 0;
  lead = (h >> 20) % 5;
  for (std::uint32_t k = 0; k < 5; ++k) weight[k] = k == lead ? 1 : 0;
}

void BeadMazeEar::step(std::span<const float> bands, bool kick, std::int32_t event, double dt) {
  kickHeard = false;
  section = 0;
  leadChanged = false;
  struck.fill(false);
  if (!std::isfinite(dt) || dt <= 0) return;
  // A long stall counts as one 0.1 s step, so no smoother moves further than a tenth of a second
  // would take it.
  const double dtc = std::min(dt, 0.1);

  double loudest = 0;
  double sum = 0;
  for (const float band : bands) {
    loudest = std::max(loudest, counted(band));
    sum += counted(band);
  }
  present = loudest > 0.01;
  kickHeard = kick && present;
  followRiseFall(mean, bands.empty() ? 0.0 : sum / double(bands.size()), 0.05, 0.35, dtc);
  // Decays with a 6 s time constant but never drops below the smoothed mean, so relative stays in
  // [0, 1] and sits near 1 while the music is steady.
  overallPeak = std::max(overallPeak * std::exp(-dtc / 6), mean);
  const double relative = present && overallPeak > 1e-9 ? clamp01(mean / overallPeak) : 0.0;
  followRiseFall(hearingLevel, relative, 0.6, 2.5, dtc);

  // Every slice must be heard first, because setDrives compares each level with the loudest of all
  // five peaks.
  for (std::uint32_t i = 0; i < 5; ++i) hearSlice(i, sliceMean(bands, i), dtc);
  setDrives(dtc);
  section = present ? event : 0;
  followLead(event, dtc);
  follow(hearingGlow, present ? 1.0 : 0.0, present ? 0.35 : 1.6, dtc);
  // Reads glow of the lead as followLead just left it, so a lead change fades leadGlow towards the
  // new wire's glow.
  followRiseFall(leadGlow, present ? clamp01((glow[lead] - 0.12) / 0.88) : 0.0, 0.05, 0.22, dtc);
  setMoods(event, dtc);
}

void BeadMazeEar::hearSlice(std::uint32_t i, double m, double dtc) {
  followRiseFall(level[i], m, 0.05, 0.35, dtc);
  peak[i] = std::max(peak[i] * std::exp(-dtc / 6), level[i]);
  if (floor[i] > level[i]) {
    floor[i] = level[i];
  } else {
    follow(floor[i], level[i], 5, dtc);
  }
  // Contrast is where the level sits between floor and peak, with the divisor held at 15% of the
  // peak or more: peak 1, floor 0.95, level 1 gives 0.05 / 0.15 ≈ 0.33, not 1.
  const double c =
      present ? clamp01((level[i] - floor[i]) / std::max(0.15 * peak[i] + 1e-9, peak[i] - floor[i])) : 0.0;
  const double target = present && level[i] > 1e-6 ? 0.12 + 0.88 * c : 0.0;
  followRiseFall(glow[i], target, 0.07, 0.7, dtc);
  // A wire strikes once when contrast reaches 0.7 and cannot strike again until it falls to 0.4 or
  // below; silence re-arms it, since contrast is 0 then.
  if (present && armed[i] && c >= 0.7) {
    struck[i] = true;
    armed[i] = false;
    strikes[i] += 1;
  } else if (c <= 0.4) {
    armed[i] = true;
  }
  strikes[i] *= std::exp(-dtc * 0.5);
}

void BeadMazeEar::setDrives(double dtc) {
  const double loudestPeak = std::max(0.0, *std::max_element(peak.begin(), peak.end()));
  for (std::uint32_t i = 0; i < 5; ++i) {
    active[i] = loudestPeak > 1e-9 && present && level[i] >= loudestPeak * kActiveShare[i];
    const double share = loudestPeak > 1e-9 ? clamp01(level[i] / loudestPeak) : 0.0;
    follow(drive[i], present ? 0.5 * share + 0.5 * clamp01((glow[i] - 0.12) / 0.88) : 0.0, 1.2, dtc);
  }
}

// The section code lasts one frame: the lead moves on at the frame of a change to section 3 or 4 once it has
// led for twenty heard seconds, and otherwise waits for the next such change.
void BeadMazeEar::followLead(std::int32_t event, double dtc) {
  if (present) {
    leadTime += dtc;
    if ((event == 3 || event == 4) && leadTime >= kLeadSeconds) {
      lead = (lead + 1) % 5;
      leadTime = 0;
      leadChanged = true;
    }
  }
  for (std::uint32_t k = 0; k < 5; ++k) follow(weight[k], k == lead ? 1.0 : 0.0, 1.5, dtc);
}

// A section change sets a mood at its frame, which then fades: lively after louder music or music coming back,
// at least half lively after a long stretch, calm after quieter music.
void BeadMazeEar::setMoods(std::int32_t event, double dtc) {
  if (present && (event == 1 || event == 3)) {
    lively = 1;
    calm = 0;
  } else if (present && event == 4) {
    lively = std::max(0.5, lively);
  } else if (event == 2) {
    lively = 0;
    calm = 1;
  }
  lively *= std::exp(-dtc / 2.5);
  calm *= std::exp(-dtc * 0.5);
}

void BeadMazeSway::step(const BeadMazeEar& ear, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  const double dtc = std::min(dt, 0.1);
  const double m = std::isfinite(ear.mean) ? std::max(ear.mean, 0.0) : 0.0;
  follow(mean, m, 1.5, dtc);
  peak = std::max(peak * std::exp(-dtc / 40), mean);
  double target = 0;
  if (ear.present && peak > 1e-9) {
    double g = 0;
    for (const double glow : ear.glow) g += clamp01((glow - 0.12) / 0.88) / 5;
    const double x = clamp01(mean / peak) * (0.4 + 0.6 * g);
    // Squares relative loudness times 0.4 + 0.6 of the mean glow: mean/peak 0.5 with mean glow 0.5
    // gives 0.35, squared about 0.12.
    target = std::isnan(x) ? 0.0 : clamp01(x) * clamp01(x);
  }
  follow(bustle, target, 2, dtc);
  follow(bustleSlow, bustle, 3, dtc);
  if (!std::isfinite(bustle) || !std::isfinite(bustleSlow) || !std::isfinite(phase) || !std::isfinite(peak)) {
    mean = peak = bustle = bustleSlow = 0;
    if (!std::isfinite(phase)) phase = 0;
  }
  // Turns at up to 0.05 rad/s as bustleSlow allows, so in silence it slows to a stop and holds its
  // angle.
  phase = std::fmod(phase + dtc * 0.05 * clamp01(bustleSlow), 2 * std::numbers::pi);
  yaw = 0.62 * std::sin(phase);
}

}  // namespace lum
