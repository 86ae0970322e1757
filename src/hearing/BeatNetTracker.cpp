/*
 * Turns a stream of samples into beat reports, one frame at a time: resampled samples collect in a
 * buffer, and each frame they complete is transformed, reduced to log-band features and their
 * rises, run through the network, and handed to the particle filter. load sizes every scratch
 * buffer from the shared model, so it must succeed before feed does anything. Between frames the
 * tracker keeps the sample buffer and its absolute start, the frame count, the ring of past log
 * bands and both LSTM layers' states; reset clears all of them together with the filter.
 */
#include "hearing/BeatNetTracker.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "hearing/VectorMath.h"

namespace lum {
namespace {

float sigmoid(float y) { return 1.0f / (1.0f + std::exp(-y)); }

constexpr std::size_t dftBlock = BeatNetModel::dftBlock;

// The folded pairs of a frame of n samples, n/2 of them, padded with zeros to whole blocks.
std::size_t foldedLength(int frameSize) { return (std::size_t(frameSize) / 2 + dftBlock - 1) / dftBlock * dftBlock; }

}  // namespace

bool BeatNetTracker::load(const std::string& path) {
  // Cleared first so that a refused file leaves the tracker unloaded, as loaded() then reports.
  model_.reset();
  std::shared_ptr<const BeatNetModel> model = loadBeatNetModel(path);
  if (!model) return false;
  const BeatNetWeights& w = model->weights;
  frame_.assign(std::size_t(w.frameSize), 0.0f);
  real_.assign(std::size_t(model->paddedBins), 0.0f);
  imag_.assign(std::size_t(model->paddedBins), 0.0f);
  // Sums then differences, each padded to whole blocks; transform never writes the padding, so it
  // stays zero from here and adds nothing to the block sums.
  folded_.assign(2 * foldedLength(w.frameSize), 0.0f);
  magnitude_.assign(std::size_t(w.bins), 0.0f);
  bandValues_.assign(std::size_t(w.bands), 0.0f);
  features_.assign(2 * std::size_t(w.bands), 0.0f);
  logHistory_.assign(std::size_t(w.diffLag) * std::size_t(w.bands), 0.0f);
  pooled_.assign(2 * std::size_t(w.pooled), 0.0f);
  dense_.assign(beatNetUnits, 0.0f);
  gates_.assign(beatNetGates, 0.0f);
  model_ = std::move(model);
  // Runs after model_ is set so that the filter is reset against the new model.
  reset();
  return true;
}

void BeatNetTracker::reset() {
  // -1 makes the next feed set the resampler up again.
  streamKey_ = -1;
  buffer_.clear();
  bufferStart_ = 0;
  frames_ = 0;
  historyFrames_ = 0;
  historyNext_ = 0;
  for (LayerState& layer : layers_) layer = LayerState{};
  if (model_) filter_.reset(*model_);
}

double BeatNetTracker::secondsTakenIn() const {
  return double(bufferStart_ + std::int64_t(buffer_.size())) / beatNetSampleRate;
}

void BeatNetTracker::feed(std::span<const float> samples, double sampleRate, std::uint64_t key) {
  if (!model_ || !(sampleRate > 0) || samples.empty()) return;
  // A changed key or rate drops every frame in progress, because the buffer's sample positions
  // count from the stream's start at one rate.
  if (std::int64_t(key) != streamKey_ || sampleRate != resampler_.inRate()) {
    reset();
    resampler_.setUp(sampleRate, beatNetSampleRate);
    streamKey_ = std::int64_t(key);
  }
  resampler_.process(samples, buffer_);
  analyseFrames();
}

void BeatNetTracker::analyseFrames() {
  const std::int64_t size = model_->weights.frameSize;
  const std::int64_t hop = model_->weights.hop;
  // Frames are centred on multiples of the hop: with N = 8 and H = 4, frame 0 covers samples −4…3
  // and frame 1 covers 0…7.
  const auto frameStart = [&](std::int64_t frame) { return frame * hop - size / 2; };
  while (bufferStart_ + std::int64_t(buffer_.size()) >= frameStart(frames_) + size) {
    const std::int64_t start = frameStart(frames_);
    for (std::int64_t i = 0; i < size; ++i) {
      const std::int64_t at = start + i - bufferStart_;
      // Positions before the stream's start read as silence.
      frame_[std::size_t(i)] = at < 0 ? 0.0f : buffer_[std::size_t(at)];
    }
    const Probabilities p = network(features(frame_));
    step(p.beat, p.downbeat);
    ++frames_;
  }
  // Keeps only the samples from the next frame's start on. That start is negative for early
  // frames, hence the clamp at 0; bufferStart_ stays the absolute index of buffer_[0].
  const std::int64_t drop = std::clamp<std::int64_t>(frameStart(frames_) - bufferStart_, 0, std::int64_t(buffer_.size()));
  buffer_.erase(buffer_.begin(), buffer_.begin() + drop);
  bufferStart_ += drop;
}

// The frame's windowed transform, re[k] = Σ w[n]·x[n]·cos(2πkn/N) and im[k] = Σ w[n]·x[n]·sin(2πkn/N), into
// `real_` and `imag_`. With y = w·x folded into s[n] = y[n] + y[N−n] and d[n] = y[n] − y[N−n] for n = 1 … N/2
// (an even N's middle sample stands alone in s), re[k] = y[0] + Σ cos(2πkn/N)·s[n] and im[k] = Σ sin(2πkn/N)·d[n].
// Those sums run a block of n at a time: with n = n0 + j, the block sums Σ cos(2πkj/N)·s and the like (four of
// them, eight bins at once) are turned by the block start's angle 2πk·n0/N.
void BeatNetTracker::transform(std::span<const float> frame) {
  const BeatNetModel& m = *model_;
  const std::size_t n = frame.size();
  const std::size_t bins = std::size_t(m.paddedBins);
  const std::size_t length = foldedLength(int(n));
  float* sums = folded_.data();
  float* differences = folded_.data() + length;
  const float* window = m.weights.window.data();
  // Pair i is stored at index i − 1, so the start tables use n0 = 32·block + 1. The loop runs i =
  // 1 … ⌊N/2⌋; for an even N the middle sample pairs with itself, which is why it goes into the
  // sum alone and leaves a difference of 0.
  for (std::size_t i = 1; 2 * i <= n; ++i) {
    const float a = window[i] * frame[i], b = window[n - i] * frame[n - i];
    sums[i - 1] = 2 * i == n ? a : a + b;
    differences[i - 1] = 2 * i == n ? 0.0f : a - b;
  }
  // Sample 0 has no partner and its angle is 0, so it adds y[0] to every real part and nothing to
  // the imaginary parts.
  std::fill(real_.begin(), real_.end(), window[0] * frame[0]);
  std::fill(imag_.begin(), imag_.end(), 0.0f);
  std::size_t k = 0;
  // paddedBins is a multiple of 8, so once the runs of 16 are done at most one run of 8 is left.
  for (; k + 16 <= bins; k += 16) addBins<2>(sums, differences, length, k);
  if (k < bins) addBins<1>(sums, differences, length, k);
}

// Adds every block's terms to the eight bins of each of `Chunks` runs from bin k: each block's four sums over its
// offsets, turned by its start's angle. Two runs at once read whole cache lines of the block tables.
template <std::size_t Chunks>
void BeatNetTracker::addBins(const float* sums, const float* differences, std::size_t length, std::size_t k) {
  const BeatNetModel& m = *model_;
  const std::size_t bins = std::size_t(m.paddedBins);
  const float* cosines = m.blockCosines.data() + k;
  const float* sines = m.blockSines.data() + k;
  // The bins' totals stay in registers across all the blocks and are stored only once, at the end.
  __m256 re[Chunks], im[Chunks];
#pragma GCC unroll 2
  for (std::size_t r = 0; r < Chunks; ++r) {
    re[r] = _mm256_loadu_ps(real_.data() + k + 8 * r);
    im[r] = _mm256_loadu_ps(imag_.data() + k + 8 * r);
  }
  for (std::size_t start = 0, block = 0; start < length; start += dftBlock, ++block) {
    __m256 sumCos[Chunks], sumSin[Chunks], differenceCos[Chunks], differenceSin[Chunks];
#pragma GCC unroll 2
    for (std::size_t r = 0; r < Chunks; ++r) {
      sumCos[r] = sumSin[r] = differenceCos[r] = differenceSin[r] = _mm256_setzero_ps();
    }
#pragma GCC unroll 8
    for (std::size_t j = 0; j < dftBlock; ++j) {
      const __m256 s = _mm256_broadcast_ss(sums + start + j), d = _mm256_broadcast_ss(differences + start + j);
#pragma GCC unroll 2
      for (std::size_t r = 0; r < Chunks; ++r) {
        const __m256 c = _mm256_loadu_ps(cosines + j * bins + 8 * r), e = _mm256_loadu_ps(sines + j * bins + 8 * r);
        sumCos[r] = _mm256_fmadd_ps(c, s, sumCos[r]);
        sumSin[r] = _mm256_fmadd_ps(e, s, sumSin[r]);
        differenceCos[r] = _mm256_fmadd_ps(c, d, differenceCos[r]);
        differenceSin[r] = _mm256_fmadd_ps(e, d, differenceSin[r]);
      }
    }
#pragma GCC unroll 2
    for (std::size_t r = 0; r < Chunks; ++r) {
      const __m256 c = _mm256_loadu_ps(m.startCosines.data() + block * bins + k + 8 * r);
      const __m256 e = _mm256_loadu_ps(m.startSines.data() + block * bins + k + 8 * r);
      // Angle addition: cos(a+b) = cos a·cos b − sin a·sin b gives the real part, and sin(a+b) =
      // sin a·cos b + cos a·sin b gives the imaginary part, with a the block start's angle and b
      // the angle of the offset.
      re[r] = _mm256_fnmadd_ps(e, sumSin[r], _mm256_fmadd_ps(c, sumCos[r], re[r]));
      im[r] = _mm256_fmadd_ps(c, differenceSin[r], _mm256_fmadd_ps(e, differenceCos[r], im[r]));
    }
  }
#pragma GCC unroll 2
  for (std::size_t r = 0; r < Chunks; ++r) {
    _mm256_storeu_ps(real_.data() + k + 8 * r, re[r]);
    _mm256_storeu_ps(imag_.data() + k + 8 * r, im[r]);
  }
}

std::span<const float> BeatNetTracker::features(std::span<const float> frame) {
  const BeatNetWeights& w = model_->weights;
  const std::size_t bands = std::size_t(w.bands);
  transform(frame);
  // Only the K real bins are used; the padding bins are computed but never read.
  for (std::size_t k = 0; k < std::size_t(w.bins); ++k) magnitude_[k] = std::sqrt(real_[k] * real_[k] + imag_[k] * imag_[k]);
  std::fill(bandValues_.begin(), bandValues_.end(), 0.0f);
  for (std::size_t k = 0; k < std::size_t(w.bins); ++k) {
    const std::size_t first = std::size_t(model_->binBands[2 * k]), end = std::size_t(model_->binBands[2 * k + 1]);
    // Each bin adds only to its filterbank row's span of bands that are not zero; a bin in no band
    // has an empty span.
    addScaled(bandValues_.data() + first, magnitude_[k], w.filterbank.data() + k * bands + first, end - first);
  }

  float* logBands = features_.data();
  float* rises = features_.data() + bands;
  // log10(1 + x) maps an empty band to 0.
  for (std::size_t b = 0; b < bands; ++b) logBands[b] = std::log10(1.0f + bandValues_[b]);
  const std::size_t lag = std::size_t(w.diffLag);
  float* slot = logHistory_.data() + historyNext_ * bands;
  // Once the ring is full, the slot about to be overwritten holds the bands from exactly diffLag
  // frames ago. For example, with L = 2, frames 0 and 1 get rises of 0, and frame 2 compares
  // against frame 0's bands.
  if (historyFrames_ == lag) {
    for (std::size_t b = 0; b < bands; ++b) rises[b] = std::max(0.0f, logBands[b] - slot[b]);
  } else {
    std::fill(rises, rises + bands, 0.0f);
    ++historyFrames_;
  }
  std::copy(logBands, logBands + bands, slot);
  historyNext_ = (historyNext_ + 1) % lag;
  // The span views features_, which the next call overwrites.
  return features_;
}

void BeatNetTracker::runLstm(const BeatNetLstmLayer& layer, const float* input, LayerState& state) {
  // Every gate is computed from the old output before any unit changes it. The rows come in four
  // blocks of 150: input, forget, candidate, output.
  for (std::size_t g = 0; g < beatNetGates; ++g) {
    gates_[g] = layer.inputBias[g] + layer.hiddenBias[g] +
                dotProduct(layer.inputWeights.data() + g * beatNetUnits, input, beatNetUnits) +
                dotProduct(layer.hiddenWeights.data() + g * beatNetUnits, state.output.data(), beatNetUnits);
  }
  for (std::size_t u = 0; u < beatNetUnits; ++u) {
    const float in = sigmoid(gates_[u]);
    const float forget = sigmoid(gates_[beatNetUnits + u]);
    const float candidate = std::tanh(gates_[2 * beatNetUnits + u]);
    const float out = sigmoid(gates_[3 * beatNetUnits + u]);
    state.cell[u] = forget * state.cell[u] + in * candidate;
    state.output[u] = out * std::tanh(state.cell[u]);
  }
}

BeatNetTracker::Probabilities BeatNetTracker::network(std::span<const float> f) {
  const BeatNetWeights& w = model_->weights;
  const std::size_t pooled = std::size_t(w.pooled);
  for (std::size_t ch = 0; ch < beatNetChannels; ++ch) {
    const float* taps = w.convWeights.data() + ch * beatNetTaps;
    const auto rectified = [&](std::size_t q) {
      return std::max(0.0f, w.convBias[ch] + dotProduct(taps, f.data() + q, beatNetTaps));
    };
    // Convolution at stride 1, then a max over positions 2i and 2i + 1. With B = 20, P = 15, and
    // the last window starts at 29 and reads feature 38, inside the 40 features.
    for (std::size_t i = 0; i < pooled; ++i) pooled_[ch * pooled + i] = std::max(rectified(2 * i), rectified(2 * i + 1));
  }
  for (std::size_t u = 0; u < beatNetUnits; ++u)
    dense_[u] = w.denseBias[u] + dotProduct(w.denseWeights.data() + u * 2 * pooled, pooled_.data(), 2 * pooled);
  runLstm(w.layers[0], dense_.data(), layers_[0]);
  runLstm(w.layers[1], layers_[0].output.data(), layers_[1]);

  float z[beatNetClasses];
  for (std::size_t m = 0; m < beatNetClasses; ++m)
    z[m] = w.outBias[m] + dotProduct(w.outWeights.data() + m * beatNetUnits, layers_[1].output.data(), beatNetUnits);
  // Subtracting the largest value keeps exp from overflowing. The third class only adds to the
  // total; beat and downbeat are the first two.
  const float largest = std::max({z[0], z[1], z[2]});
  float e[beatNetClasses], total = 0;
  for (std::size_t m = 0; m < beatNetClasses; ++m) total += e[m] = std::exp(z[m] - largest);
  return {e[0] / total, e[1] / total};
}

void BeatNetTracker::step(float beat, float downbeat) {
  if (model_) filter_.step(*model_, beat, downbeat);
}

}  // namespace lum
