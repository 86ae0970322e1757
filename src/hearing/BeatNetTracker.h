#pragma once
// The neural beat tracker: mono samples at any rate in, beat reports out. The samples are resampled to 22,050 a
// second and cut into frames; each frame's log-band spectrum and its rise feed a small network (convolution,
// dense layer, two LSTM layers, softmax) whose beat and downbeat probabilities drive the particle filter.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hearing/BeatNetModel.h"
#include "hearing/BeatTracking.h"
#include "hearing/ParticleFilter.h"
#include "hearing/Resampler.h"

namespace lum {

class BeatNetTracker : public BeatTracking {
 public:
  struct Probabilities {
    float beat = 0;
    float downbeat = 0;
  };

  // Reads the weights file; false (with one line on standard error) when it is refused, leaving the tracker
  // unloaded. Trackers that load the same file share its read-only tables.
  bool load(const std::string& path) override;
  bool loaded() const override { return model_ != nullptr; }

  // Runs every frame the samples complete; a new key or a new sample rate starts the stream over.
  void feed(std::span<const float> samples, double sampleRate, std::uint64_t key) override;

  // The whole reset: front end, network state and particle filter (the resampler is set up by feed).
  void reset();

  // The per-frame stages: features of one frame of N samples (2B values, also kept in the tracker), and the
  // network's probabilities for them.
  std::span<const float> features(std::span<const float> frame);
  Probabilities network(std::span<const float> features);

  // One frame of the particle filter.
  void step(float beat, float downbeat);

  // True when beats were found since the last call, which then counts them as reported.
  bool newBeats() override { return filter_.newBeats(); }
  // Times of the stream's beats, seconds from its first frame.
  const std::vector<double>& beats() const { return filter_.beats(); }
  std::uint64_t beatCount() const override { return beats().size(); }
  // The time of the last beat, 0 without beats.
  double lastBeatSeconds() const override { return beats().empty() ? 0.0 : beats().back(); }
  // Seconds of sound taken in at 22,050 samples a second.
  double secondsTakenIn() const override;
  std::int64_t frames() const { return frames_; }
  const StreamResampler& resampler() const { return resampler_; }
  const BeatNetModel* model() const { return model_.get(); }

 private:
  struct LayerState {
    std::array<float, beatNetUnits> output{};
    std::array<float, beatNetUnits> cell{};
  };
  void transform(std::span<const float> frame);
  template <std::size_t Chunks>
  void addBins(const float* sums, const float* differences, std::size_t length, std::size_t k);
  void runLstm(const BeatNetLstmLayer& layer, const float* input, LayerState& state);
  void analyseFrames();

  std::shared_ptr<const BeatNetModel> model_;
  std::int64_t streamKey_ = -1;
  StreamResampler resampler_;
  std::vector<float> buffer_;
  std::int64_t bufferStart_ = 0;
  std::int64_t frames_ = 0;
  // The last `diffLag` frames' log bands, a ring: `historyNext_` is the slot written next, the oldest once full.
  std::vector<float> logHistory_;
  std::size_t historyFrames_ = 0;
  std::size_t historyNext_ = 0;
  LayerState layers_[2];
  BeatParticleFilter filter_;

  // One frame's scratch, sized at load.
  std::vector<float> frame_, real_, imag_, magnitude_, bandValues_, features_, pooled_, dense_, gates_;
  std::vector<float> folded_;
};

}  // namespace lum
