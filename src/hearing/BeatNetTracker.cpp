#include "hearing/BeatNetTracker.h"

#include <algorithm>
#include <cmath>

#include "hearing/VectorMath.h"

namespace lum {
namespace {

float sigmoid(float y) { return 1.0f / (1.0f + std::exp(-y)); }

}  // namespace

bool BeatNetTracker::load(const std::string& path) {
  model_.reset();
  std::shared_ptr<const BeatNetModel> model = loadBeatNetModel(path);
  if (!model) return false;
  const BeatNetWeights& w = model->weights;
  frame_.assign(std::size_t(w.frameSize), 0.0f);
  real_.assign(std::size_t(w.bins), 0.0f);
  imag_.assign(std::size_t(w.bins), 0.0f);
  magnitude_.assign(std::size_t(w.bins), 0.0f);
  bandValues_.assign(std::size_t(w.bands), 0.0f);
  features_.assign(2 * std::size_t(w.bands), 0.0f);
  pooled_.assign(2 * std::size_t(w.pooled), 0.0f);
  dense_.assign(beatNetUnits, 0.0f);
  gates_.assign(beatNetGates, 0.0f);
  model_ = std::move(model);
  reset();
  return true;
}

void BeatNetTracker::reset() {
  streamKey_ = -1;
  buffer_.clear();
  bufferStart_ = 0;
  frames_ = 0;
  logHistory_.clear();
  for (LayerState& layer : layers_) layer = LayerState{};
  if (model_) filter_.reset(*model_);
}

double BeatNetTracker::secondsTakenIn() const {
  return double(bufferStart_ + std::int64_t(buffer_.size())) / beatNetSampleRate;
}

void BeatNetTracker::feed(std::span<const float> samples, double sampleRate, std::uint64_t key) {
  if (!model_ || !(sampleRate > 0) || samples.empty()) return;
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
  const auto frameStart = [&](std::int64_t frame) { return frame * hop - size / 2; };
  while (bufferStart_ + std::int64_t(buffer_.size()) >= frameStart(frames_) + size) {
    const std::int64_t start = frameStart(frames_);
    for (std::int64_t i = 0; i < size; ++i) {
      const std::int64_t at = start + i - bufferStart_;
      frame_[std::size_t(i)] = at < 0 ? 0.0f : buffer_[std::size_t(at)];
    }
    const Probabilities p = network(features(frame_));
    step(p.beat, p.downbeat);
    ++frames_;
  }
  const std::int64_t drop = std::clamp<std::int64_t>(frameStart(frames_) - bufferStart_, 0, std::int64_t(buffer_.size()));
  buffer_.erase(buffer_.begin(), buffer_.begin() + drop);
  bufferStart_ += drop;
}

std::span<const float> BeatNetTracker::features(std::span<const float> frame) {
  const BeatNetWeights& w = model_->weights;
  const std::size_t size = std::size_t(w.frameSize);
  const std::size_t bands = std::size_t(w.bands);
  for (std::size_t k = 0; k < std::size_t(w.bins); ++k) {
    real_[k] = dotProduct(model_->cosTable.data() + k * size, frame.data(), size);
    imag_[k] = dotProduct(model_->sinTable.data() + k * size, frame.data(), size);
    magnitude_[k] = std::sqrt(real_[k] * real_[k] + imag_[k] * imag_[k]);
  }
  std::fill(bandValues_.begin(), bandValues_.end(), 0.0f);
  for (std::size_t k = 0; k < std::size_t(w.bins); ++k)
    addScaled(bandValues_.data(), magnitude_[k], w.filterbank.data() + k * bands, bands);

  float* logBands = features_.data();
  float* rises = features_.data() + bands;
  for (std::size_t b = 0; b < bands; ++b) logBands[b] = std::log10(1.0f + bandValues_[b]);
  std::vector<float> newest;
  if (logHistory_.size() == std::size_t(w.diffLag)) {
    const std::vector<float>& oldest = logHistory_.front();
    for (std::size_t b = 0; b < bands; ++b) rises[b] = std::max(0.0f, logBands[b] - oldest[b]);
    newest = std::move(logHistory_.front());  // its storage is reused for the new vector
    logHistory_.pop_front();
  } else {
    std::fill(rises, rises + bands, 0.0f);
  }
  newest.assign(logBands, logBands + bands);
  logHistory_.push_back(std::move(newest));
  return features_;
}

void BeatNetTracker::runLstm(const BeatNetLstmLayer& layer, const float* input, LayerState& state) {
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
    for (std::size_t i = 0; i < pooled; ++i) pooled_[ch * pooled + i] = std::max(rectified(2 * i), rectified(2 * i + 1));
  }
  for (std::size_t u = 0; u < beatNetUnits; ++u)
    dense_[u] = w.denseBias[u] + dotProduct(w.denseWeights.data() + u * 2 * pooled, pooled_.data(), 2 * pooled);
  runLstm(w.layers[0], dense_.data(), layers_[0]);
  runLstm(w.layers[1], layers_[0].output.data(), layers_[1]);

  float z[beatNetClasses];
  for (std::size_t m = 0; m < beatNetClasses; ++m)
    z[m] = w.outBias[m] + dotProduct(w.outWeights.data() + m * beatNetUnits, layers_[1].output.data(), beatNetUnits);
  const float largest = std::max({z[0], z[1], z[2]});
  float e[beatNetClasses], total = 0;
  for (std::size_t m = 0; m < beatNetClasses; ++m) total += e[m] = std::exp(z[m] - largest);
  return {e[0] / total, e[1] / total};
}

void BeatNetTracker::step(float beat, float downbeat) {
  if (model_) filter_.step(*model_, beat, downbeat);
}

}  // namespace lum
