/*
 * Drives the toy train from the beat clock. Each `step` clamps the frame time, takes the beat
 * advance, and derives loudness, `running_`, the band thirds and the speed from the hearing. It
 * then moves the position along a track laid out for the aspect and poses the four cars behind it.
 * Only after that does it move the riders and puffs, which read the new poses and beat total.
 * `fillBlock` packs the result into the uniform floats.
 */
#include "places/vol7/LittleTrainState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Each car sits this far behind `position_`; `cars_[3]`, with the smallest offset, is the engine.
constexpr float kCarOffsets[4] = {1.89f, 1.41f, 0.93f, 0.33f};

// A d of 0 leaves x unchanged.
void follow(float& x, float goal, double d, double rise, double fall) {
  x += (goal - x) * static_cast<float>(1 - std::exp(-d / (goal > x ? rise : fall)));
}

// Example: u = -0.6 gives t 0 and a scale of 0.52; far from there the scale nears 0.34.
float farScale(float u) {
  const float t = (0.6f + u) / 2.2f;
  return 0.34f + 0.18f * std::exp(-t * t);
}

}  // namespace

// Example: aspect 16/9 gives w ≈ 1.878, t0 -2.6, t1 -5.6, t2 4.325, t3 8 and a length of 14.825.
TrainTrack TrainTrack::forAspect(float aspect) {
  const float s = aspect < 4.0f / 3.0f ? (4.0f / 3.0f) / aspect : 1.0f;
  const float w = std::max(aspect * s, 0.0f) + 0.1f;
  TrainTrack track;
  track.t0 = std::min(-w / 0.8f, -2.6f);
  track.t1 = std::min(-w / 0.34f, -5.6f);
  track.t2 = 1.725f - track.t0;
  track.t3 = 2.4f - track.t1;
  track.length = track.t2 + 1.5f + track.t3 + 1;
  return track;
}

// The first t2 of track runs straight at y -0.55 facing +1. After a gap of 1.5, t3 of track runs
// back facing -1 with perspective scale. A final gap of 1 closes the loop, and inside either gap a
// default pose is returned.
TrainCarPose TrainTrack::pose(float s) const {
  float a = std::fmod(s, length);
  if (a < 0) a += length;
  if (a < t2) return {(a + t0) * 0.8f, -0.55f, 0.8f, 0, 1};
  const float far = a - (t2 + 1.5f);
  if (far < 0 || far >= t3) return {};
  const float u = 2.4f - far;
  const float e = farScale(u);
  const float x = u * e, y = 0.22f - 0.9625f * e;
  const float next = u + 0.001f;
  const float en = farScale(next);
  // The angle comes from the slope between u and a point 0.001 further on.
  return {x, y, e, std::atan2(0.22f - 0.9625f * en - y, next * en - x), -1};
}

double TrainPeak::follow(double value, double dt) {
  // A dt of 0 or less leaves the peak undecayed.
  peak = dt > 0 ? std::max({floor, peak * std::exp(-dt / seconds), value}) : std::max({floor, peak, value});
  return std::clamp(value / peak, 0.0, 1.0);
}

LittleTrainState::LittleTrainState() {
  // Posing the cars here gives the block sensible positions before the first step.
  for (int k = 0; k < 4; ++k) cars_[k] = track_.pose(position_ - kCarOffsets[k]);
}

void LittleTrainState::followThirds(std::span<const float> bands, double d) {
  const std::size_t count = bands.size();
  // Example: with 32 bands the edges are 0, 10, 21 and 32.
  const std::size_t edges[4] = {0, count / 3, 2 * count / 3, count};
  for (std::size_t k = 0; k < 3; ++k) {
    double sum = 0;
    for (std::size_t i = edges[k]; i < edges[k + 1]; ++i) {
      if (std::isfinite(bands[i]) && bands[i] >= 0) sum += bands[i];
    }
    const std::size_t length = edges[k + 1] - edges[k];
    const double relative = thirdPeaks_[k].follow(length > 0 ? sum / double(length) : 0.0, d);
    follow(thirds_[k], running_ > 0.5f ? static_cast<float>(relative) : 0.0f, d, 0.4, 0.9);
  }
}

void LittleTrainState::moveRiders(double d, double before) {
  const float beat = static_cast<float>(beatTotal_);
  const bool running = running_ > 0.5f;
  // Ranges from 0 on even beats to 0.012 × the low third on odd beats.
  engineBounce_ = 0.012f * thirds_[0] * (1 - std::cos(kPi * beat)) / 2;
  const bool newBeat = std::floor(beatTotal_) > std::floor(before);
  // The beat total only grows from 0, so the slot cycles 0 to 3. Rider k pops on slot k, and slot
  // 3 pops no one.
  const long beatSlot = static_cast<long>(std::floor(beatTotal_)) % 4;
  for (int k = 0; k < 3; ++k) {
    follow(bounce_[k], 0.045f * thirds_[k] * (1 - std::cos(kPi * beat - 0.9f * float(k))) / 2, d, 0.08, 0.08);
    const float nodding = running ? (0.25f + 0.75f * thirds_[k]) * (1 - std::cos(2 * kPi * beat)) / 2 : 0.0f;
    follow(nod_[k], nodding, d, 0.06, 0.06);
    if (newBeat && running && beatSlot == k) popKick_[k] = 1;
    // The kick decays over 0.3 s and is then smoothed twice. This makes the pop lag behind the
    // beat.
    popKick_[k] *= static_cast<float>(std::exp(-d / 0.3));
    follow(popLag_[k], popKick_[k], d, 0.08, 0.08);
    follow(pop_[k], popLag_[k], d, 0.08, 0.08);
  }
  const float swing = std::cos(kPi * beat);
  // Blends from 1.35 when stopped to 0.5 + 0.3·cos when running.
  restSwing_ = 1.35f + running_ * (0.5f + 0.3f * swing - 1.35f);
  swingCos_ = 0.11f * running_ * swing;
  const float within = std::sin(kPi * (beat - std::floor(beat)));
  const bool even = static_cast<long>(std::floor(beatTotal_)) % 2 == 0;
  // The rock flips sign each beat, and its sin² envelope is 0 at every beat boundary.
  beatRock_ = (even ? 0.2f : -0.2f) * running_ * within * within;
  beatHeave_ = 0.035f * running_ * std::cos(2 * kPi * beat);
}

void LittleTrainState::puff(const LittleTrainInput& input, double advance) {
  for (TrainPuff& puff : puffs_) {
    if (puff.life <= 0) continue;
    // `advance` is in beats, so a puff lives 3 beats.
    puff.life = std::max(0.0f, puff.life - static_cast<float>(advance / 3));
    puff.x += static_cast<float>(advance) * puff.vx;
    puff.y += static_cast<float>(advance) * 0.1f * puff.scale;
  }
  const TrainCarPose& engine = cars_[3];
  if (running_ <= 0.5f || engine.facing == 0) return;
  // An engine heading right stops puffing once the point 0.19·scale ahead of it reaches x 0.7.
  if (engine.facing > 0 && engine.facing * 0.19f * engine.scale + engine.x >= 0.7f) return;
  // A section change gives a big puff and a kick a small one; anything else gives none.
  const float size = input.section != 0 ? 0.13f : input.kick ? 0.06f : 0.0f;
  if (size == 0) return;
  const float b = engine.facing * 0.19f * engine.scale;
  const float h = engine.scale * (engineBounce_ + 0.53f);
  puffs_[puffNext_] = {engine.x + b * std::cos(engine.angle) - h * std::sin(engine.angle),
                       engine.y + b * std::sin(engine.angle) + h * std::cos(engine.angle),
                       size,
                       engine.scale,
                       -0.06f * engine.facing * engine.scale,
                       1};
  // Six puffs in a ring, the oldest overwritten first.
  puffNext_ = (puffNext_ + 1) % 6;
}

void LittleTrainState::step(const LittleTrainInput& input) {
  if (input.paused) return;
  const double d = std::isfinite(input.dt) ? std::clamp(input.dt, 0.0, 1.0) : 0.0;
  double advance = 0;
  if (std::isfinite(input.beats)) {
    if (haveBeats_) advance = input.beats - lastBeats_;
    lastBeats_ = input.beats;
    haveBeats_ = true;
  }
  // Backward steps and jumps above 4 beats move nothing, as does the first frame.
  if (advance < 0 || advance > 4) advance = 0;
  const double before = beatTotal_;
  beatTotal_ += advance;

  const double level = std::isfinite(input.loudness) ? std::clamp(double(input.loudness), 0.0, 1.0) : 0.0;
  const double relative = loudPeak_.follow(level, d);
  follow(loud_, level > 0.01 ? static_cast<float>(relative) : 0.0f, d, 0.05, 0.6);
  // The train starts within about 0.3 s of sound and takes about 2 s to stop.
  follow(running_, loud_ > 0.08f ? 1.0f : 0.0f, d, 0.3, 2.0);
  followThirds(input.bands, d);
  follow(speed_, running_ > 0.5f ? 0.3f : 0.0f, d, 1.2, 1.2);
  // Motion is in beats, so the train stands whenever the beat clock stands. At full speed it
  // covers 0.3 track units a beat.
  position_ += static_cast<float>(advance) * speed_;
  if (input.aspect > 0) track_ = TrainTrack::forAspect(input.aspect);
  // Wrapping only after 1000 laps keeps `position_` small enough for float steps, without wrapping
  // every frame.
  if (position_ > 1000 * track_.length) position_ = std::fmod(position_, track_.length);
  wheel_ = std::fmod(position_ / -0.095f, 2 * kPi);
  for (int k = 0; k < 4; ++k) cars_[k] = track_.pose(position_ - kCarOffsets[k]);
  moveRiders(d, before);
  puff(input, advance);
}

void LittleTrainState::fillBlock(std::span<float, kBlockFloats> block) const {
  // Floats 0 to 2 are left as they are. The rest are zeroed, so unused slots such as 27, 31, 35
  // and 39 read 0.
  std::fill(block.begin() + 3, block.end(), 0.0f);
  block[3] = running_;
  for (int k = 0; k < 4; ++k) {
    block[4 + 4 * k] = cars_[k].x;
    block[5 + 4 * k] = cars_[k].y;
    block[6 + 4 * k] = cars_[k].scale;
    block[7 + 4 * k] = cars_[k].angle;
    block[20 + k] = cars_[k].facing;
  }
  block[24] = wheel_;
  block[25] = engineBounce_;
  block[26] = 0.8f;
  for (int k = 0; k < 3; ++k) {
    block[28 + k] = bounce_[k];
    block[32 + k] = nod_[k];
    block[36 + k] = pop_[k];
  }
  block[40] = restSwing_;
  block[41] = swingCos_;
  block[42] = beatRock_;
  block[43] = beatHeave_;
  for (int p = 0; p < 6; ++p) {
    const TrainPuff& puff = puffs_[p];
    block[44 + 4 * p] = puff.x;
    block[45 + 4 * p] = puff.y;
    // A puff grows as its life runs down and is scaled by its perspective, while a dead puff has
    // size 0.
    block[46 + 4 * p] = puff.life > 0 ? (puff.size + 0.07f * (1 - puff.life)) * puff.scale : 0.0f;
    block[47 + 4 * p] = puff.life;
  }
}

}  // namespace lum
