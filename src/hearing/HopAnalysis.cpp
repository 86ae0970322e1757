/*
 * Turns each delivery into hop analyses and each frame into a snapshot. advance finds the hop
 * boundaries the fresh samples cross, and analyseHop steps the onset analyzer on the window ending
 * at each one. merge folds the results into summary_, which takeSnapshot hands out before starting
 * the next merge; without hops, only the tempo is carried from lastSummary_.
 */
#include "hearing/HopAnalysis.h"

#include <algorithm>
#include <cmath>

namespace lum {

uint64_t hopSamples(double sampleRate) {
  // 48,000 Hz gives 800 and 44,100 gives 735; a rate under 30 rounds to 0, hence the floor of 1.
  return std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(sampleRate / 60.0)));
}

HopAnalysis::HopAnalysis()
    : frameAnalyzer_(SpectrumAnalyzer::create()),
      hopAnalyzer_(SpectrumAnalyzer::create()),
      leftAnalyzer_(SpectrumAnalyzer::create()),
      rightAnalyzer_(SpectrumAnalyzer::create()) {}

void HopAnalysis::advance(std::span<const float> samples, uint64_t fresh, double sampleRate, double time) {
  // Counts every fresh sample, including those in hops dropped past the limit of 15.
  position_ += fresh;
  const uint64_t hop = hopSamples(sampleRate);
  bool analysed = false;
  if (!started_) {
    started_ = true;
    carry_ = 0;
    // The first delivery analyses one hop ending at its newest sample, whatever its fresh count.
    analyseHop(samples, 0, sampleRate, time);
    analysed = true;
  } else {
    const uint64_t all = carry_ + fresh;
    const uint64_t count = all / hop;
    // Hop 800, carry 300 and 1,000 fresh give 1,300: one hop and a new carry of 500.
    carry_ = all % hop;
    // Counting j down runs the oldest hop first. carry_ + j × hop is how many samples before the
    // newest that hop ends: carry 500 and two hops give 1,300, then 500. Only the newest 15 hops
    // are analysed.
    for (uint64_t j = std::min(count, mostHopsAtOnce); j-- > 0;) {
      analyseHop(samples, carry_ + j * hop, sampleRate, time);
      analysed = true;
    }
  }
  if (analysed) lastSummary_ = summary_;
}

void HopAnalysis::analyseHop(std::span<const float> samples, uint64_t offset, double sampleRate, double time) {
  const std::size_t window = std::min<std::size_t>(samples.size(), SpectrumAnalyzer::frameSize);
  // The clamp keeps the window inside `samples`; a buffer too short for the offset slides the
  // window to its start, and the hop's time uses the clamped offset.
  const uint64_t v = std::min<uint64_t>(offset, samples.size() - window);
  const auto hopSpan = samples.subspan(samples.size() - window - v, window);
  // 800 samples back at 48,000 Hz puts the hop 1/60 s before `time`.
  const double hopTime = time - static_cast<double>(v) / sampleRate;
  const HopSummary hop = onsets_.step(hopAnalyzer_->analyse(hopSpan), sampleRate * 0.5, hopTime);
  merge(hop);
  lastHopTime_ = hopTime;
  sinceOnsetAtLastHop_ = hop.sinceOnset;
  if (hop.onset) onsetSeen_ = true;
}

void HopAnalysis::merge(const HopSummary& hop) {
  if (hopsSinceSnapshot_ == 0) {
    summary_ = hop;
  } else {
    summary_.onsetStrength = std::max(summary_.onsetStrength, hop.onsetStrength);
    summary_.kickStrength = std::max(summary_.kickStrength, hop.kickStrength);
    summary_.hatStrength = std::max(summary_.hatStrength, hop.hatStrength);
    summary_.midStrength = std::max(summary_.midStrength, hop.midStrength);
    summary_.lowMidStrength = std::max(summary_.lowMidStrength, hop.lowMidStrength);
    summary_.onset = summary_.onset || hop.onset;
    summary_.kick = summary_.kick || hop.kick;
    summary_.hat = summary_.hat || hop.hat;
    summary_.mid = summary_.mid || hop.mid;
    summary_.sinceOnset = hop.sinceOnset;
    summary_.tempoGuess = hop.tempoGuess;
    summary_.tempoConfidence = hop.tempoConfidence;
    if (hop.onset) summary_.lastInterval = hop.lastInterval;
  }
  ++hopsSinceSnapshot_;
}

uint64_t HopAnalysis::takeSnapshot(Heard& heard, std::span<const float> frameSamples, double sampleRate,
                                   double time) {
  heard.samples = frameSamples;
  heard.windowSeconds = static_cast<double>(frameSamples.size()) / sampleRate;
  heard.nyquist = sampleRate * 0.5;
  heard.windowStart = time - heard.windowSeconds;
  heard.spectrum = frameAnalyzer_->analyse(frameSamples);
  heard.position = position_;

  HopSummary merged;
  if (hopsSinceSnapshot_ > 0) {
    merged = summary_;
  } else {
    merged.tempoGuess = lastSummary_.tempoGuess;
    merged.tempoConfidence = lastSummary_.tempoConfidence;
  }
  heard.onsetStrength = merged.onsetStrength;
  heard.kickStrength = merged.kickStrength;
  heard.onset = merged.onset;
  heard.kick = merged.kick;
  heard.hatStrength = merged.hatStrength;
  heard.hat = merged.hat;
  heard.midStrength = merged.midStrength;
  heard.lowMidStrength = merged.lowMidStrength;
  heard.mid = merged.mid;
  heard.lastInterval = merged.lastInterval;
  heard.tempoGuess = merged.tempoGuess;
  heard.tempoConfidence = merged.tempoConfidence;
  // Extrapolated from the last hop: a hop at 10.00 with 0.25 since its onset and a snapshot at
  // 10.02 give 0.27; 0 until any onset.
  heard.sinceOnset = onsetSeen_ ? static_cast<float>((time - lastHopTime_) + sinceOnsetAtLastHop_) : 0.0f;

  summary_ = HopSummary{};
  const uint64_t hops = hopsSinceSnapshot_;
  hopsSinceSnapshot_ = 0;
  return hops;
}

void HopAnalysis::takeSideSpectra(Heard& heard, std::span<const float> left, std::span<const float> right) {
  if (left.empty() || right.empty()) {
    heard.leftSpectrum = {};
    heard.rightSpectrum = {};
    return;
  }
  heard.leftSpectrum = leftAnalyzer_->analyse(left);
  heard.rightSpectrum = rightAnalyzer_->analyse(right);
}

}  // namespace lum
