#pragma once
// The analysis part of a listener: it cuts the delivered sound into hops of 1/60 s, takes the spectrum of the
// 2,048 samples ending at each hop, runs the onset analysis on it, and merges the hops' results until the next
// frame's snapshot, so that no event between two frames is lost.
#include <cstdint>
#include <memory>
#include <span>

#include "hearing/Heard.h"
#include "hearing/OnsetAnalyzer.h"
#include "hearing/SpectrumAnalyzer.h"

namespace lum {

class HopAnalysis {
 public:
  static constexpr uint64_t mostHopsAtOnce = 15;

  HopAnalysis();

  // Analyses the hops the `fresh` newest of `samples` complete (at most the newest 15, oldest first); `time` is
  // the time of the newest sample.
  void advance(std::span<const float> samples, uint64_t fresh, double sampleRate, double time);

  // Fills the snapshot fields of `heard` from `frameSamples` and the hops merged since the last snapshot, then
  // starts a new merge; answers how many hops were merged.
  uint64_t takeSnapshot(Heard& heard, std::span<const float> frameSamples, double sampleRate, double time);
  // Fills the snapshot's left and right spectra from the frame's two channels, or empties both when either
  // channel is missing (a one-channel stream).
  void takeSideSpectra(Heard& heard, std::span<const float> left, std::span<const float> right);

  uint64_t position() const { return position_; }
  const HopSummary& pending() const { return summary_; }

 private:
  void analyseHop(std::span<const float> samples, uint64_t offset, double sampleRate, double time);
  void merge(const HopSummary& hop);

  std::unique_ptr<SpectrumAnalyzer> frameAnalyzer_;
  std::unique_ptr<SpectrumAnalyzer> hopAnalyzer_;
  std::unique_ptr<SpectrumAnalyzer> leftAnalyzer_;
  std::unique_ptr<SpectrumAnalyzer> rightAnalyzer_;
  OnsetAnalyzer onsets_;
  uint64_t carry_ = 0;
  bool started_ = false;
  HopSummary lastSummary_;
  HopSummary summary_;
  uint64_t hopsSinceSnapshot_ = 0;
  double lastHopTime_ = 0;
  uint64_t position_ = 0;
  float sinceOnsetAtLastHop_ = 0;
  bool onsetSeen_ = false;
};

// Samples a hop of 1/60 s: the rate ÷ 60 rounded to the nearest whole number, at least 1.
uint64_t hopSamples(double sampleRate);

}  // namespace lum
