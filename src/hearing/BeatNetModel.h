#pragma once
// The beat tracker's weights file ("beatnet_ballroom.bin") and the read-only tables derived from it.
//
// The file is little-endian with no gaps: "BNT1", seven int32 sizes after the sample rate (frame size N, hop H,
// bins K, bands B, difference lag L, states S, tempo cycles T), then the analysis window, the filterbank, the
// network's weights and the particle filter's tempo model. The network's own sizes (two convolution channels
// of ten taps, 150 dense units, two LSTM layers of 150 cells, three classes) are fixed here, not read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lum {

inline constexpr int beatNetSampleRate = 22050;
inline constexpr int beatNetUnits = 150;
inline constexpr int beatNetGates = 4 * beatNetUnits;
inline constexpr int beatNetClasses = 3;
inline constexpr int beatNetTaps = 10;
inline constexpr int beatNetChannels = 2;

struct BeatNetLstmLayer {
  std::vector<float> inputWeights;   // 600 × 150, gate row g at g × 150
  std::vector<float> hiddenWeights;  // 600 × 150
  std::vector<float> inputBias;      // 600
  std::vector<float> hiddenBias;     // 600
  bool operator==(const BeatNetLstmLayer&) const = default;
};

// Everything the file holds, as read.
struct BeatNetWeights {
  int frameSize = 0;  // N
  int hop = 0;        // H
  int bins = 0;       // K
  int bands = 0;      // B
  int diffLag = 0;    // L
  int states = 0;     // S
  int tempi = 0;      // T
  int pooled = 0;     // P = (2B − 9) / 2, pooled values per convolution channel
  std::vector<float> window;        // N
  std::vector<float> filterbank;    // K × B, bin k in band b at k × B + b
  std::vector<float> convWeights;   // 2 × 10
  std::vector<float> convBias;      // 2
  std::vector<float> denseWeights;  // 150 × 2P
  std::vector<float> denseBias;     // 150
  BeatNetLstmLayer layers[2];
  std::vector<float> outWeights;    // 3 × 150
  std::vector<float> outBias;       // 3
  std::vector<std::int32_t> periods;  // T, frames of each tempo cycle
  std::vector<float> transitions;     // T × T, tempo i to j at i × T + j
  bool operator==(const BeatNetWeights&) const = default;
};

// The weights with the tables derived at load; never changed after it, so trackers that load the same file
// share one model.
struct BeatNetModel {
  BeatNetWeights weights;
  std::vector<std::int32_t> firstState;  // T: the beat state of each tempo cycle
  std::vector<std::int32_t> stateTempo;  // S: the tempo cycle of each state
  std::vector<float> cumulated;          // T × T: each transition row replaced by its running sums
  // The frame's transform folds sample n with sample N − n and sums the N/2 pairs in blocks of `dftBlock`: an
  // angle 2π·k·(n0 + j)/N splits into the block's start n0, read from the start tables, and the offset j within
  // the block, read from the block tables. The transform runs eight bins at a time through every block, so the
  // block tables' columns of those bins stay in the nearest cache.
  static constexpr int dftBlock = 32;
  int paddedBins = 0;                // K rounded up to a multiple of 8, the bins the transform works on
  std::vector<float> cosines;        // N: cos(2π·j / N)
  std::vector<float> sines;          // N: sin(2π·j / N)
  std::vector<float> blockCosines;   // dftBlock × paddedBins: cos(2π·((k·j) mod N) / N) at j × paddedBins + k
  std::vector<float> blockSines;     // the same with sin
  // blocks × paddedBins, the blocks covering the N/2 folded pairs: `cosines` at (k·n0) mod N for the block
  // starting at pair n0 (n0 = 32·block + 1), at block × paddedBins + k
  std::vector<float> startCosines;
  std::vector<float> startSines;     // the same from `sines`
  // K × 2: the bands of bin k's filterbank row from its first weight other than 0 to its last, as the first band
  // and one past the last (equal for a bin in no band), at 2k and 2k + 1. Only they are added: a weight of 0
  // adds nothing to a band.
  std::vector<std::int32_t> binBands;

  // Seconds between frame starts: the hop at the weights' sample rate.
  double frameSeconds() const { return double(weights.hop) / beatNetSampleRate; }
};

// The file's size in bytes as its header's sizes require (P = (2B − 9) / 2), in 64-bit arithmetic; 0 when it
// does not fit in 63 bits.
std::uint64_t beatNetFileBytes(std::int64_t frameSize, std::int64_t bins, std::int64_t bands, std::int64_t tempi);

// Reads and checks the file and derives its tables. A file whose contents equal those of a model still in use
// answers that model. Refusals write one line to standard error and answer nothing.
std::shared_ptr<const BeatNetModel> loadBeatNetModel(const std::string& path);

}  // namespace lum
