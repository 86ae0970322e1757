/*
 * Steps three music models once a frame from the band levels and turns their state into numbers
 * the frost effect reads. The growth model compares the mean band level with a slowly fading peak
 * and eases a drive toward the result. Kicks and that drive add credit, which takeSteps pays out
 * as whole grow steps and adds to a capped grown count. A kick can seed a crystal once 16 or more
 * beats have passed since the last one. The glow and lights models compare band means with peaks
 * that fade by a factor of three in six seconds, then scale the results by the drive.
 * frostGroupShares weighs the lights near the car with a Gaussian.
 */
#include "places/vol4/FrostModels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"

namespace lum {
namespace {

// The growth model never integrates more than 0.1 s at once, so a 0.5 s stall decays and eases as
// if 0.1 s had passed. The glow's phase uses the same cap.
constexpr double kMostStep = 0.1;
constexpr double kCrystalBeats = 16;

// Returns 0 when the peak is near zero, so a silent start divides by nothing. For example, a value
// of 0.3 against a peak of 0.6 gives 0.5.
double ratio(double value, double peak) { return peak > 1e-6 ? std::clamp(value / peak, 0.0, 1.0) : 0.0; }

// value moves toward `target` with the rising time constant while below it, the falling one otherwise.
void ease(double& value, double target, double rising, double falling, double dt) {
  const double tau = value < target ? rising : falling;
  // A frame-rate-independent exponential approach: with dt equal to tau, the value covers 1 -
  // e^-1, about 63%, of the gap.
  value += (target - value) * (1 - std::exp(-dt / tau));
}

bool usableStep(double dt) { return dt > 0 && std::isfinite(dt); }

// Gives a result in [0, divisor) for negative values too: -1 mod 3 is 2, so floorDiv(-1, 3) is (-1
// - 2) / 3 = -1.
std::int64_t floorMod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  return (value - floorMod(value, divisor)) / divisor;
}

}  // namespace

double FrostBands::at(std::size_t index) const {
  // There is no null or range check here; mean guards null levels, and callers keep index below
  // count.
  const double level = levels[index];
  return std::isfinite(level) ? std::max(0.0, level) : 0.0;
}

double FrostBands::mean(std::size_t first, std::size_t end) const {
  if (!levels || end <= first) return 0;
  double sum = 0;
  for (std::size_t index = first; index < end; ++index) sum += at(index);
  return sum / double(end - first);
}

double frostUnit(std::uint64_t seed) { return Random(seed).unit(); }

void FrostGrowth::step(const FrostBands& bands, bool kick, bool onset, double beat, double dt) {
  if (!usableStep(dt)) return;
  const double step = std::min(dt, kMostStep);
  // Null levels count as no bands, which makes the step silent below.
  const std::size_t count = bands.levels ? bands.count : 0;
  const double mean = bands.mean(0, count);
  double largest = 0;
  for (std::size_t index = 0; index < count; ++index) largest = std::max(largest, bands.at(index));
  const bool silent = count == 0 || largest <= 0.01;
  // The peak fades with a 6 s time constant but never drops below the current mean.
  peak = std::max(peak * std::exp(-step / 6), mean);
  // A mean of 0.2 against a peak of 0.4 gives 0.3 + 0.7 × 0.5 = 0.65. The 0.005 floor bounds the
  // ratio when the peak is tiny.
  const double target = silent ? 0.0 : 0.3 + 0.7 * std::clamp(mean / std::max(0.005, peak), 0.0, 1.0);
  ease(drive, target, 0.15, 0.6, step);
  if (silent && drive < 0.02) drive = 0;
  onsetFlash = onset && !silent ? 1.0 : onsetFlash * std::exp(-step / 0.4);
  // A kick owes five extra grow steps, which takeSteps pays out.
  if (kick && !silent) credit += 5;
  double beats = std::isfinite(beat) ? beat - lastBeat : 0;
  // If the beat clock is missing, stands still, goes back or jumps 4 or more beats (a seek), the
  // step assumes 2 beats a second.
  if (!(beats > 0 && beats < 4)) beats = 2 * step;
  if (std::isfinite(beat)) lastBeat = beat;
  // The 1e6 cap keeps the count finite through long runs without a kick.
  sinceCrystal = std::min(1e6, sinceCrystal + beats);
  if (kick && !silent && sinceCrystal >= kCrystalBeats) seedCrystal();
}

int FrostGrowth::takeSteps(double step) {
  // A drive of 1 earns 60 steps a second. With drive 0.5 at 1/60 s, 0.5 is added; credit 5.5 then
  // pays 5 and keeps 0.5.
  credit += drive * 60 * step;
  const double taken = std::min(8.0, std::floor(credit));
  // Credit of 15 pays only 8 and keeps 6, not 7, so a burst cannot queue without limit.
  credit = std::min(6.0, credit - taken);
  grown = std::min(kFrostGrownCap, grown + taken);
  return int(taken);
}

bool frostWipeDue(double grown, int section, bool kick) {
  return (section != 0 && grown >= 700) || (grown >= 1900 && kick);
}

// A new crystal somewhere on the glass, whose spread across narrows towards its top edge as the windshield
// does; drawn from the crystal's number so that a launch's crystals repeat.
void FrostGrowth::seedCrystal() {
  // The number is read before the increment, so the first crystal draws with 0. Across and down
  // take indexes 2n + 2 and 2n + 3, so neighbouring crystals never share a draw.
  const std::uint64_t number = std::uint64_t(crystalCount);
  crystalCount += 1;
  const std::uint64_t base = seed * 0xA0761D6478BD642Full;
  const float across = float(0.1 + 0.68 * frostUnit(base + 2 * number + 2));
  const float down = float(0.04 + 0.74 * frostUnit(base + 2 * number + 3));
  // The spread scales up linearly with down. For example, across 0.78 at down 0.04 gives x ≈ 0.5 +
  // 0.28 × 0.448 ≈ 0.625.
  const float x = 0.5f + (across - 0.5f) * (0.4245356619358063f + 0.5754643678665161f * down);
  crystalPoint = {kFrostCellsWide * x, kFrostCellsHigh * down};
  // The angle lies in [0, π/3) and the size runs from 60 to 260 cells.
  crystalAngle = float(frostUnit(base + number + 3001) * std::numbers::pi / 3);
  crystalSize = float(60 + 200 * frostUnit(base + number + 5001));
  crystalPending = true;
  sinceCrystal = 0;
}

void FrostGlow::step(const FrostBands& bands, bool kick, double drive, double dt) {
  if (!std::isfinite(drive) || !usableStep(dt)) return;
  const double loud = std::clamp(drive, 0.0, 1.0);
  const double fall = std::pow(3.0, -dt / 6);
  const std::size_t count = bands.levels ? bands.count : 0;
  // The lowest quarter of bands, or band 0 alone when there are fewer than four.
  const double lowMean = bands.mean(0, std::max<std::size_t>(1, count / 4));
  const double upperMean = bands.mean(count / 2, count);
  const double allMean = bands.mean(0, count);
  peakLow = std::max(peakLow * fall, lowMean);
  peakAll = std::max(peakAll * fall, allMean);
  kickPulse = kick && loud > 0 ? 1.0 : kickPulse * std::exp(-dt / 0.45);
  // The glow rests at 0.1. At full loudness, with the lows at their peak and a fresh kick, it
  // reaches 0.1 + 0.2 + 0.55 = 0.85; it is capped at 0.95.
  ease(glow, std::min(0.95, 0.1 + loud * (0.2 * ratio(lowMean, peakLow) + 0.55 * kickPulse)), 0.05, 0.45, dt);
  ease(level, loud * ratio(allMean, peakAll), 0.04, 0.3, dt);
  ease(high, loud * ratio(2 * upperMean, peakAll), 0.04, 0.3, dt);
  // The phase moves only while the upper bands are lit and wraps at 4096 to keep float precision.
  phase = std::fmod(phase + 0.25 * std::min(dt, kMostStep) * high, 4096.0);
}

void FrostLights::step(const FrostBands& bands, bool kicked, double drive, double dt) {
  if (!std::isfinite(drive) || !usableStep(dt)) return;
  const double loud = std::clamp(drive, 0.0, 1.0);
  const double fall = std::pow(3.0, -dt / 6);
  const std::size_t count = bands.levels ? bands.count : 0;
  const std::size_t quarter = count / 4;
  const std::size_t threeQuarters = 3 * count / 4;
  const double midMean = bands.mean(quarter, threeQuarters);
  // This is measured against the previous slow average, before this frame's update. The average
  // follows the mids with a 0.25 s time constant.
  const double riseNow = std::max(0.0, midMean - slowMid);
  slowMid += (midMean - slowMid) * (1 - std::exp(-4 * std::min(dt, kMostStep)));
  const double lowMean = bands.mean(0, std::max<std::size_t>(1, quarter));
  const double highMean = bands.mean(threeQuarters, count);
  peakLow = std::max(peakLow * fall, lowMean);
  peakRise = std::max(peakRise * fall, riseNow);
  peakHigh = std::max(peakHigh * fall, highMean);
  kickPulse = kicked && loud > 0 ? 1.0 : kickPulse * std::exp(-dt / 0.4);
  // At zero loudness every group rests at 0.8. At full loudness, a share of 0 gives 0.15 and a
  // share of 1 gives 1.5.
  const auto lit = [&](double share) { return 0.8 + loud * (0.15 + 1.35 * share - 0.8); };
  ease(low, lit(ratio(lowMean, peakLow)), 0.05, 0.4, dt);
  ease(rise, lit(ratio(riseNow, peakRise)), 0.05, 0.4, dt);
  ease(high, lit(ratio(highMean, peakHigh)), 0.05, 0.4, dt);
  ease(kick, lit(kickPulse), 0.05, 0.4, dt);
}

std::array<float, 4> frostGroupShares(double tunnel) {
  std::array<double, 4> weights{};
  double total = 0;
  if (std::isfinite(tunnel) && std::fabs(tunnel) < 1e12) {
    // The weighting is centred 1.5 units ahead of the car and covers lights within 8 units either
    // way.
    const double ahead = tunnel + 1.5;
    const auto first = std::int64_t(std::floor((ahead - 8) / 0.75));
    const auto last = std::int64_t(std::ceil((ahead + 8) / 0.75));
    for (std::int64_t light = first; light <= last; ++light) {
      const double u = (0.75 * double(light) - ahead) / 2;
      // A Gaussian of width 2 units around that point.
      const double weight = std::exp(-u * u / 2);
      // floorDiv by 3 puts three lights in a row in one group, and floorMod 4 cycles the groups,
      // also for negative light numbers.
      weights[std::size_t(floorMod(floorDiv(light + 4092, 3), 4))] += weight;
      total += weight;
    }
  }
  // An even split when no light was weighed, for example when the position is not finite or too
  // far out.
  if (!(total > 0)) return {0.25f, 0.25f, 0.25f, 0.25f};
  return {float(weights[0] / total), float(weights[1] / total), float(weights[2] / total),
          float(weights[3] / total)};
}

}  // namespace lum
