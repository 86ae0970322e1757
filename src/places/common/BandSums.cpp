/*
 * Each frame copies four onset strengths from the snapshot, sums the spectrum over four fixed
 * bands and updates the top band's decaying peak and loud run. Then it weighs each band's sum by
 * its strength to name the band carrying the hit. The sums are zeroed first, so without a usable
 * spectrum the verdict is none.
 */
#include "places/common/BandSums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "hearing/Heard.h"

namespace lum {
namespace {

constexpr float kPeakSeconds = 1.5f;
constexpr float kHeldSeconds = 0.22f;
constexpr float kTopShare = 0.18f;
constexpr float kQuietTotal = 0.02f;

// Bins from the one holding `low` to the one holding `high`, bin 0 never; a bin on an edge counts in both bands.
float bandSum(std::span<const float> spectrum, double binHz, double low, double high) {
  // Edges round outward. With 10 Hz bins, 40–110 Hz sums bins 4 to 11. The end is clamped to the
  // last bin, and callers ensure there are at least two bins.
  const auto last = static_cast<std::size_t>(std::ceil(high / binHz));
  const std::size_t first = std::max<std::size_t>(static_cast<std::size_t>(std::floor(low / binHz)), 1);
  const std::size_t end = std::min(last, spectrum.size() - 1);
  float sum = 0;
  for (std::size_t bin = first; bin <= end; ++bin) sum += spectrum[bin];
  return sum;
}

void sumSpectrum(BandSums& sums, const Heard& heard, float dt) {
  // Bins are evenly spaced from 0 Hz at bin 0 to the Nyquist frequency at the last bin.
  const double binHz = heard.nyquist / double(heard.spectrum.size() - 1);
  sums.lowSum = bandSum(heard.spectrum, binHz, 40, 110);
  sums.lowMidSum = bandSum(heard.spectrum, binHz, 110, 350);
  sums.highMidSum = bandSum(heard.spectrum, binHz, 1500, 6000);
  sums.topSum = bandSum(heard.spectrum, binHz, 6000, 16000);
  // The peak shrinks by exp(−dt/1.5) each frame. With dt at 0, as while paused, it holds.
  const float decay = dt > 0 ? std::exp(dt / -kPeakSeconds) : 1.0f;
  sums.topPeak = std::max(sums.topPeak * decay, sums.topSum);
  // The run adds dt while the top sum is positive and at least half its peak. Otherwise it drops
  // to 0.
  sums.topRun = sums.topSum > 0 && sums.topSum >= 0.5f * sums.topPeak ? sums.topRun + dt : 0.0f;
  sums.topHeldSeconds = sums.topRun;
}

BandKind verdict(const BandSums& sums) {
  const float strongest =
      std::max({sums.kickStrength, sums.lowMidStrength, sums.highMidStrength, sums.hatStrength});
  // No positive onset strength means no hit.
  if (!(strongest > 0)) return BandKind::none;
  const float total = sums.lowSum + sums.lowMidSum + sums.highMidSum + sums.topSum;
  if (total < kQuietTotal) return BandKind::none;
  BandKind kind = BandKind::low;
  // Starts from the low band. A later band must weigh strictly more to take over, so ties stay
  // with the earlier band.
  float best = sums.lowSum * sums.kickStrength;
  const std::array<std::pair<float, BandKind>, 2> middle = {
      {{sums.lowMidSum * sums.lowMidStrength, BandKind::lowMid}, {sums.highMidSum * sums.highMidStrength, BandKind::highMid}}};
  for (const auto& [weight, band] : middle) {
    if (weight > best) kind = band, best = weight;
  }
  const float top = sums.topSum * sums.hatStrength;
  if (top > best) {
    best = top;
    // A top band that wins on weight but holds under 18% of the total sum is named highMid.
    // Otherwise it is topHeld once it has stayed loud 0.22 s.
    if (sums.topSum / total < kTopShare) {
      kind = BandKind::highMid;
    } else {
      kind = sums.topHeldSeconds >= kHeldSeconds ? BandKind::topHeld : BandKind::top;
    }
  }
  // The best weight can still be 0 when each band's sum or strength is 0.
  return best > 0 ? kind : BandKind::none;
}

}  // namespace

float spectrumBandSum(std::span<const float> spectrum, double nyquist, double lowHz, double highHz) {
  if (spectrum.size() < 2 || !(nyquist > 0)) return 0;
  return bandSum(spectrum, nyquist / double(spectrum.size() - 1), lowHz, highHz);
}

BandKind sumBands(BandSums& sums, const Heard& heard, float dt) {
  sums.kickStrength = heard.kickStrength;
  sums.lowMidStrength = heard.lowMidStrength;
  sums.highMidStrength = heard.midStrength;
  sums.hatStrength = heard.hatStrength;
  sums.lowSum = sums.lowMidSum = sums.highMidSum = sums.topSum = 0;
  sums.topHeldSeconds = 0;
  if (heard.spectrum.size() >= 2 && heard.nyquist > 0) sumSpectrum(sums, heard, dt);
  return verdict(sums);
}

}  // namespace lum
