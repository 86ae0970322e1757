#pragma once
// Onsets, kicks, hats and mid-band hits from the spectra of the analysis hops: a slow floor under every bin, the
// positive change above it in five bands, each change compared with the band's adaptive threshold (mean plus
// 1.5 standard deviations of its last 64 changes), and the onsets' spacing as a tempo guess.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace lum {

// What one hop found, and the merge of the hops since the last snapshot.
struct HopSummary {
  float onsetStrength = 0;   // broadband, 0 when below threshold
  float kickStrength = 0;    // 40 to 110 Hz
  bool onset = false;
  bool kick = false;
  float hatStrength = 0;     // 6 to 16 kHz
  bool hat = false;
  float midStrength = 0;     // 1.5 to 6 kHz
  float lowMidStrength = 0;  // 110 to 350 Hz, no event of its own
  bool mid = false;
  float sinceOnset = 0;      // seconds from the last onset to this hop; 0 before the first
  float lastInterval = 0;    // seconds between the last two onsets, on a hop whose onset had an earlier one
  float tempoGuess = 0;      // beats a minute; 0 until three intervals are known
  float tempoConfidence = 0; // 0 to 1
};

// One band's change detector.
class BandOnsetDetector {
 public:
  static constexpr std::size_t historySize = 64;

  // The band's strength for the residual spectrum `s` over the bins [firstBin, endBin): how far its change rose
  // above the threshold, in thresholds; 0 on the first call and whenever the change stays under it.
  float step(std::span<const float> s, std::size_t firstBin, std::size_t endBin);

 private:
  float threshold() const;

  std::vector<float> previous_;
  std::array<float, historySize> history_{};
  std::size_t next_ = 0;
  bool full_ = false;
};

class OnsetAnalyzer {
 public:
  static constexpr std::size_t intervalCount = 8;

  // One hop: `spectrum` is the hop's magnitudes, `nyquist` half the sample rate, `hopTime` the hop's time.
  HopSummary step(std::span<const float> spectrum, double nyquist, double hopTime);

 private:
  void followFloor(std::span<const float> spectrum);
  void noteOnset(HopSummary& result, double t);
  void guessTempo(HopSummary& result) const;

  std::vector<float> floor_;
  std::vector<float> residual_;
  BandOnsetDetector broadband_, kickBand_, hatBand_, midBand_, lowMidBand_;
  double lastOnset_ = -1, lastKick_ = -1, lastHat_ = -1, lastMid_ = -1;
  std::array<double, intervalCount> intervals_{};
  std::size_t intervalsKept_ = 0;
  double previousOnset_ = -1;
};

}  // namespace lum
