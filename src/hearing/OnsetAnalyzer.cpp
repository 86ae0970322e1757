/*
 * Finds onsets, drum-like hits and a tempo guess from successive hop spectra. Each spectrum first
 * updates a per-bin floor, and the residual above that floor goes to five band detectors: a
 * broadband one and four bands. Each detector compares its summed rise with a threshold taken from
 * its own last 64 rises. A positive strength outside the event's refractory time sets the onset,
 * kick, hat or mid flag; the low-mid band reports only a strength. Onset spacings within 60 to 200
 * beats a minute are kept, up to eight, and their median gives the tempo guess.
 */
#include "hearing/OnsetAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace lum {

namespace {

constexpr float riseRate = 0.04f;  // the floor rises slowly under louder bins
constexpr float fallRate = 0.35f;  // and falls fast under quieter ones
// Besides flooring the threshold, this keeps the division in BandOnsetDetector::step away from
// zero.
constexpr float lowestThreshold = 0.0001f;
constexpr float deviations = 1.5f;
constexpr double onsetRefractory = 0.12;
constexpr double kickRefractory = 0.12;
constexpr double hatRefractory = 0.06;
constexpr double midRefractory = 0.12;
constexpr double slowestTempo = 60;
constexpr double fastestTempo = 200;
constexpr std::size_t intervalsForTempo = 3;

struct BinRange {
  std::size_t first, end;
};

// The bins from `lowHz` to `highHz` inclusive, cut to the bin count.
BinRange bandBins(double lowHz, double highHz, double binHz, std::size_t bins) {
  // For example, with a 24 kHz nyquist over 1,024 bins each bin is 23.4375 Hz, so the kick band is
  // bins 1 to 4. A band above the nyquist, such as the hat band at a low rate, is cut to the bin
  // count and may be empty.
  const auto first = static_cast<std::size_t>(lowHz / binHz);
  const auto end = static_cast<std::size_t>(highHz / binHz) + 1;
  return {std::min(first, bins), std::min(end, bins)};
}

// A negative last time means the event has never fired, so the first one always passes.
bool pastRefractory(double last, double t, double refractory) { return last < 0 || t - last >= refractory; }

}  // namespace

float BandOnsetDetector::step(std::span<const float> s, std::size_t firstBin, std::size_t endBin) {
  // An empty or out-of-range band gives strength 0 and leaves the state untouched.
  if (firstBin >= endBin || endBin > s.size()) return 0;
  // The first spectrum, or one of a new size, only becomes the reference and restarts the history.
  if (previous_.size() != s.size()) {
    previous_.assign(s.begin(), s.end());
    history_.fill(0);
    next_ = 0;
    full_ = false;
    return 0;
  }
  float change = 0;
  // Only rises count, so a fading band adds nothing.
  for (std::size_t i = firstBin; i < endBin; ++i) change += std::max(0.0f, s[i] - previous_[i]);
  std::copy(s.begin(), s.end(), previous_.begin());

  // The threshold is taken before the current change enters the history, so a hit is measured
  // against the hops before it.
  const float limit = threshold();
  history_[next_] = change;
  next_ = (next_ + 1) % historySize;
  if (next_ == 0) full_ = true;
  // For example, a change of 0.03 over a limit of 0.01 gives strength 2.
  return change > limit ? (change - limit) / limit : 0.0f;
}

float BandOnsetDetector::threshold() const {
  const std::size_t n = full_ ? historySize : next_;
  // With fewer than two changes there is no spread, so the floor value serves.
  if (n < 2) return lowestThreshold;
  float sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += history_[i];
  const float mean = sum / static_cast<float>(n);
  float squares = 0;
  for (std::size_t i = 0; i < n; ++i) squares += (history_[i] - mean) * (history_[i] - mean);
  const float deviation = std::sqrt(squares / static_cast<float>(n));
  // This uses the population deviation, dividing by n.
  return std::max(mean + deviations * deviation, lowestThreshold);
}

HopSummary OnsetAnalyzer::step(std::span<const float> spectrum, double nyquist, double hopTime) {
  HopSummary result;
  if (nyquist <= 0 || spectrum.empty()) return result;
  followFloor(spectrum);

  const std::size_t bins = spectrum.size();
  const double binHz = nyquist / static_cast<double>(bins);
  const BinRange kick = bandBins(40, 110, binHz, bins);
  const BinRange hat = bandBins(6000, 16000, binHz, bins);
  const BinRange mid = bandBins(1500, 6000, binHz, bins);
  const BinRange lowMid = bandBins(110, 350, binHz, bins);
  // The detectors see the residual above the floor, not the raw spectrum.
  result.onsetStrength = broadband_.step(residual_, 0, bins);
  result.kickStrength = kickBand_.step(residual_, kick.first, kick.end);
  result.hatStrength = hatBand_.step(residual_, hat.first, hat.end);
  result.midStrength = midBand_.step(residual_, mid.first, mid.end);
  result.lowMidStrength = lowMidBand_.step(residual_, lowMid.first, lowMid.end);

  const double t = hopTime;
  if (result.onsetStrength > 0 && pastRefractory(lastOnset_, t, onsetRefractory)) noteOnset(result, t);
  if (result.kickStrength > 0 && pastRefractory(lastKick_, t, kickRefractory)) {
    result.kick = true;
    lastKick_ = t;
  }
  if (result.hatStrength > 0 && pastRefractory(lastHat_, t, hatRefractory)) {
    result.hat = true;
    lastHat_ = t;
  }
  if (result.midStrength > 0 && pastRefractory(lastMid_, t, midRefractory)) {
    result.mid = true;
    lastMid_ = t;
  }
  // This is 0 on the onset hop itself, because noteOnset has just set lastOnset_ to t.
  result.sinceOnset = lastOnset_ > 0 ? static_cast<float>(t - lastOnset_) : 0.0f;
  guessTempo(result);
  return result;
}

void OnsetAnalyzer::followFloor(std::span<const float> spectrum) {
  if (floor_.size() != spectrum.size()) {
    floor_.resize(spectrum.size(), 0.0f);
    residual_.resize(spectrum.size(), 0.0f);
  }
  for (std::size_t i = 0; i < spectrum.size(); ++i) {
    const float value = spectrum[i];
    const float rate = value > floor_[i] ? riseRate : fallRate;
    floor_[i] += rate * (value - floor_[i]);
    residual_[i] = std::max(0.0f, value - floor_[i]);
  }
}

void OnsetAnalyzer::noteOnset(HopSummary& result, double t) {
  result.onset = true;
  if (previousOnset_ > 0) {
    const double interval = t - previousOnset_;
    result.lastInterval = static_cast<float>(interval);
    const double tempo = 60.0 / interval;
    // For example, a 0.5 s gap is 120 beats a minute and is kept, while a 0.2 s gap is 300 and is
    // dropped. previousOnset_ still moves on.
    if (tempo >= slowestTempo && tempo <= fastestTempo) {
      if (intervalsKept_ == intervalCount) {
        // When the buffer is full, the oldest interval is rotated out and the new one takes the
        // last slot.
        std::rotate(intervals_.begin(), intervals_.begin() + 1, intervals_.end());
        intervals_[intervalCount - 1] = interval;
      } else {
        intervals_[intervalsKept_++] = interval;
      }
    }
  }
  previousOnset_ = t;
  lastOnset_ = t;
}

void OnsetAnalyzer::guessTempo(HopSummary& result) const {
  if (intervalsKept_ < intervalsForTempo) return;
  // At most eight values: an insertion sort of a copy.
  std::array<double, intervalCount> sorted = intervals_;
  for (std::size_t i = 1; i < intervalsKept_; ++i) {
    for (std::size_t j = i; j > 0 && sorted[j - 1] > sorted[j]; --j) std::swap(sorted[j - 1], sorted[j]);
  }
  // With an even count this takes the upper middle: of four intervals, the third smallest.
  const double median = sorted[intervalsKept_ / 2];
  if (median <= 0) return;
  double spread = 0;
  // The spread is the mean absolute deviation from the median; the unsorted copy holds the same
  // values.
  for (std::size_t i = 0; i < intervalsKept_; ++i) spread += std::fabs(intervals_[i] - median);
  spread /= static_cast<double>(intervalsKept_);
  result.tempoGuess = static_cast<float>(60.0 / median);
  // For example, a median of 0.5 s with a spread of 0.05 s gives 120 beats a minute with
  // confidence 0.9.
  result.tempoConfidence = static_cast<float>(std::clamp(1.0 - spread / median, 0.0, 1.0));
}

}  // namespace lum
