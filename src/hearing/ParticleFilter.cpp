/*
 * Tracks beats with a particle filter over the model's states. Each tempo owns a run of
 * consecutive states from its firstState, one for each frame of its period. Each step first
 * reports a beat if the median particle sits near the start of its tempo's run. It then moves
 * every particle one state on, jumping at the end of a run to the first state of a tempo drawn
 * from the cumulated row. When the activation is strong enough, it reweights the particles and
 * resamples them. reset must come before step: it seeds the generator, places the particles and
 * sizes the buffers.
 */
#include "hearing/ParticleFilter.h"

#include <algorithm>

namespace lum {
namespace {

constexpr float weakStrength = 0.03f;
// Room for a long piece's beats (half an hour at 136 beats a minute), reserved once a stream starts.
constexpr std::size_t keptBeats = 4096;

// The top 24 bits, scaled by 2^-24, give a float in [0, 1); the double version uses the top 53
// bits the same way.
float uniformFloat(std::mt19937_64& rng) { return float(rng() >> 40) * 0x1.0p-24f; }
double uniformDouble(std::mt19937_64& rng) { return double(rng() >> 11) * 0x1.0p-53; }

}  // namespace

void BeatParticleFilter::reset(const BeatNetModel& model) {
  rng_.seed(seed);
  std::uniform_int_distribution<std::int32_t> anyState(0, model.weights.states - 2);
  particles_.resize(startingParticles);
  for (std::int32_t& state : particles_) state = anyState(rng_);
  std::sort(particles_.begin(), particles_.end());
  // This reserves room for the resampled particles plus the beat particles added before the next
  // resample, so stepping reuses the buffers.
  const std::size_t capacity = mostParticles + std::size_t(model.weights.tempi);
  particles_.reserve(capacity);
  scratch_.reserve(capacity);
  runningSums_.reserve(capacity);
  // With the index at -1, the first step is frame 0 at time 0.
  frameIndex_ = -1;
  lastBeatTime_ = 0;
  beats_.clear();
  beats_.reserve(keptBeats);
  reported_ = 0;
}

void BeatParticleFilter::reset(const BeatNetModel& model, std::vector<std::int32_t> particles) {
  reset(model);
  particles_.assign(particles.begin(), particles.end());
}

std::int32_t BeatParticleFilter::medianState() {
  scratch_.assign(particles_.begin(), particles_.end());
  const std::size_t middle = scratch_.size() / 2;
  std::nth_element(scratch_.begin(), scratch_.begin() + std::ptrdiff_t(middle), scratch_.end());
  const std::int32_t upper = scratch_[middle];
  if (scratch_.size() % 2 == 1) return upper;
  // After nth_element the lower middle is the largest value left of the middle: for 3, 5, 8 and 10
  // it is 5, and the median is (5 + 8) / 2, or 6.
  const std::int32_t lower = *std::max_element(scratch_.begin(), scratch_.begin() + std::ptrdiff_t(middle));
  return std::int32_t((std::int64_t(lower) + upper) / 2);
}

void BeatParticleFilter::move(const BeatNetModel& model) {
  const std::size_t tempi = std::size_t(model.weights.tempi);
  for (std::int32_t& state : particles_) {
    const std::size_t tempo = std::size_t(model.stateTempo[std::size_t(state)]);
    // A particle inside its tempo's run moves one state on; only the last state of a run changes
    // tempo.
    if (state + 1 < model.firstState[tempo] + model.weights.periods[tempo]) {
      ++state;
      continue;
    }
    const float* row = model.cumulated.data() + tempo * tempi;
    const float wanted = uniformFloat(rng_) * row[tempi - 1];
    // The search stops one short of the row's end, so the index is at most tempi − 1. For example,
    // with cumulated values 0.2, 0.7 and 1.0 and a draw of 0.5, it picks tempo 1.
    const std::size_t next = std::size_t(std::upper_bound(row, row + tempi - 1, wanted) - row);
    state = model.firstState[next];
  }
}

void BeatParticleFilter::addBeatParticles(const BeatNetModel& model) {
  // Places one particle on the first state of every sixth tempo, starting from a random offset of
  // 0 to 3.
  for (std::uint64_t i = rng_() % 4; i < std::uint64_t(model.weights.tempi); i += 6)
    particles_.push_back(model.firstState[std::size_t(i)]);
}

void BeatParticleFilter::reweightAndResample(const BeatNetModel& model, float strength) {
  runningSums_.resize(particles_.size());
  double total = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    const std::int32_t state = particles_[i];
    const bool onBeat = model.firstState[std::size_t(model.stateTempo[std::size_t(state)])] == state;
    // Particles on a first state weigh the activation; all others weigh 0.03.
    total += onBeat ? strength : weakStrength;
    runningSums_[i] = total;
  }
  const std::size_t kept = std::min(particles_.size(), mostParticles);
  scratch_.resize(kept);
  const std::size_t last = particles_.size() - 1;
  std::size_t k = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    // Each output draws one point in its own equal slice of the total, so k only moves forward
    // through the running sums.
    const double wanted = total * (double(i) + uniformDouble(rng_)) / double(kept);
    while (wanted > runningSums_[k] && k < last) ++k;
    scratch_[i] = particles_[k];
  }
  particles_.swap(scratch_);
}

void BeatParticleFilter::step(const BeatNetModel& model, float beat, float downbeat) {
  ++frameIndex_;
  const double time = double(frameIndex_) * model.frameSeconds();
  float strength = std::max(beat, downbeat);
  // An activation below 0.4 counts as weak, so the test at 0.1 below skips reweighting, and only
  // move runs.
  if (strength < 0.4f) strength = weakStrength;

  const std::int32_t median = medianState();
  const std::size_t medianTempo = std::size_t(model.stateTempo[std::size_t(median)]);
  const double leastGap = 0.4 * model.weights.periods[medianTempo] * model.frameSeconds();
  // A beat needs the median within three states of its run's start and a gap of more than 0.4 of
  // the period since the last beat; a 30-frame period needs more than 12 frames.
  if (median - model.firstState[medianTempo] <= 3 && strength > 0.4f && time - lastBeatTime_ > leastGap) {
    beats_.push_back(time);
    lastBeatTime_ = time;
  }

  move(model);
  if (strength <= 0.1f) return;
  // Only activations above 0.8 seed new particles on beat states.
  if (strength > 0.8f) addBeatParticles(model);
  reweightAndResample(model, strength);
}

bool BeatParticleFilter::newBeats() {
  // This answers true once each time the beat list has grown since the last call.
  if (beats_.size() <= reported_) return false;
  reported_ = beats_.size();
  return true;
}

}  // namespace lum
