#pragma once
// The beat tracker's particle filter over beat phase and tempo. Every particle sits at one state of one tempo
// cycle and advances one state a frame; at the end of its cycle it may change tempo as the transition matrix
// allows. Strong beat probabilities pull the population onto beat states, and a beat is reported when the bulk
// of the particles has just passed one.
#include <cstdint>
#include <random>
#include <vector>

#include "hearing/BeatNetModel.h"

namespace lum {

class BeatParticleFilter {
 public:
  static constexpr std::size_t startingParticles = 1500;
  static constexpr std::size_t mostParticles = 20000;
  static constexpr std::uint64_t seed = 2847;

  // A fresh population spread over the states (the last state is never drawn), the generator reseeded and
  // the beat list emptied.
  void reset(const BeatNetModel& model);
  // The same reset with the population given rather than drawn, one state a particle, so that a known
  // arrangement of the particles can be stepped.
  void reset(const BeatNetModel& model, std::vector<std::int32_t> particles);

  // One frame of beat and downbeat probability.
  void step(const BeatNetModel& model, float beat, float downbeat);

  // True when beats were reported since the last call (which counts them as told).
  bool newBeats();

  // Times of the stream's reported beats, seconds from its first frame.
  const std::vector<double>& beats() const { return beats_; }
  std::size_t particleCount() const { return particles_.size(); }

 private:
  std::int32_t medianState();
  void move(const BeatNetModel& model);
  void addBeatParticles(const BeatNetModel& model);
  void reweightAndResample(const BeatNetModel& model, float strength);

  std::mt19937_64 rng_{seed};
  std::vector<std::int32_t> particles_;
  std::vector<std::int32_t> scratch_;
  std::vector<double> runningSums_;
  std::int64_t frameIndex_ = -1;
  double lastBeatTime_ = 0;
  std::vector<double> beats_;
  std::size_t reported_ = 0;
};

}  // namespace lum
