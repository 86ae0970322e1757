/*
 * Steps the murmuration's choreography once a frame. step follows the melody, runs the episode
 * clock, sways the centre, splits and places the lobes, eases the gain, then takes any beat and
 * updates the ripples. The order matters: later steps read what earlier ones just set. Every
 * random choice is draw of the seed times kSeedFactor plus a fixed offset; episodes and splits
 * also add their count times kCountFactor. So a seed and a clock always give the same choices.
 * Ripples stay at zero until the first beat, because their times start at -1e9.
 */
#include "places/vol2/MurmurStory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"

namespace lum {
namespace {

constexpr std::uint32_t kSeedFactor = 747796405u;
constexpr std::uint32_t kCountFactor = 2891336453u;
constexpr double kEpisodeSeconds = 40;
constexpr float kSplitSeconds = 11;

// The fraction of the gap an exponential follower closes in dt for a time constant tau. It
// compounds correctly for any frame length; for example, dt 1/60 s with tau 0.35 closes about
// 0.046 of the gap.
float easing(double dt, double tau) { return float(1 - std::exp(-dt / tau)); }

// A ripple lasts one second after its trigger. Its phase grows to 4.2 and its amplitude falls from
// 1.25 times strength along (1 - t)²; 0.5 s after a beat of strength 1 gives amplitude 0.3125 and
// phase 2.1. At any other time, negative times included, both are zero.
float ripple(float seconds, float& phase, float strength) {
  if (seconds >= 0 && seconds < 1) {
    phase = 4.2f * seconds;
    return 1.25f * strength * (1 - seconds) * (1 - seconds);
  }
  phase = 0;
  return 0;
}

}  // namespace

// Scales the 32-bit output by 2^-32 into the range 0 to 1.
float MurmurStory::draw(std::uint32_t x) const { return float(pcgOutput(x)) * 0x1p-32f; }

void MurmurStory::step(const MurmurStoryInput& input) {
  const float c = float(input.clock);
  followMelody(input);
  runEpisodes(input.clock);
  const std::uint32_t base = seed_ * kSeedFactor;
  // The sideways sway gets a seed-picked phase and shrinks to nothing as away_ reaches 1 during an
  // episode.
  centre_.x = 0.55f * std::sin(0.23247786f * c + 6.28f * draw(base + 0xAC564B06u)) * (1 - away_);
  centre_.y = 0.28f + lift_ + 0.34f * away_ + 0.22f * std::sin(0.33300883f * c + 6.28f * draw(base + 0x58AC960Bu));
  float angle = 0;
  const float split = splitPhase(input.clock, angle);
  placeLobes(split, angle, input.dt);
  // The target runs from 0.75 in silence to 1.85 at full energy. While paused the gain holds,
  // except that a gain of exactly zero jumps straight to the target.
  const float target = 0.75f + 1.1f * std::clamp(input.energy, 0.0f, 1.0f);
  if (input.dt > 0) {
    gain_ += (target - gain_) * easing(input.dt, 0.35);
  } else if (gain_ == 0) {
    gain_ = target;
  }
  // The beat is taken after the centre has moved, so its ripple starts from this frame's centre.
  // runRipples then sees zero elapsed time: phase 0 and full amplitude on the beat's own frame.
  if (input.newBeat) takeBeat(input);
  runRipples(input.clock);
}

// The middle takes the first voiced note as it is, then drifts toward later notes with a 12 s time
// constant. A note 7 or more semitones from the middle lifts the centre by up to ±0.22; 3.5 above
// targets 0.11. Unvoiced frames ease the lift back to 0 over 3 s.
void MurmurStory::followMelody(const MurmurStoryInput& input) {
  float target = 0;
  double tau = 3;
  if (input.voiced) {
    if (!middleKnown_) {
      middle_ = input.note;
      middleKnown_ = true;
    } else if (input.dt > 0) {
      middle_ += (input.note - middle_) * easing(input.dt, 12);
    }
    target = 0.22f * std::clamp((input.note - middle_) / 7, -1.0f, 1.0f);
    tau = 1;
  }
  if (input.dt > 0) lift_ += (target - lift_) * easing(input.dt, tau);
}

void MurmurStory::runEpisodes(double clock) {
  // An episode needs both a clock past nextEpisode_ and 40 s since the last one began. The first
  // can therefore come at 60 s, and the next is drawn 120 to 180 s later.
  if (clock >= nextEpisode_ && clock - episodeStart_ >= kEpisodeSeconds) {
    episodeStart_ = clock;
    ++episodes_;
    const std::uint32_t k = seed_ * kSeedFactor + std::uint32_t(episodes_) * kCountFactor;
    nextEpisode_ = clock + 120 + 60 * double(draw(k + 0x80D5F276u));
    episodeSide_ = draw(k + 0xF55FA8D8u) < 0.5f ? -1.0f : 1.0f;
  }
  const float into = float(clock - episodeStart_);
  away_ = 0;
  skim_ = -1;
  if (into >= 0 && into < float(kEpisodeSeconds)) {
    // x ramps up over the first 9 s and down over the last 9 s, and smoothstep turns it into
    // away_; 4.5 s in gives x 0.5 and away 0.5. skim runs from 0 to 1 over seconds 10 to 30 and is
    // -1 at other times.
    const float x = std::min(std::clamp((40 - into) / 9, 0.0f, 1.0f), std::clamp(into / 9, 0.0f, 1.0f));
    away_ = x * x * (3 - 2 * x);
    const float skim = (into - 10) / 20;
    if (skim >= 0 && skim <= 1) skim_ = skim;
  }
}

// Returns sin²(πs/11) over the 11 s after each split starts, peaking at 5.5 s, and hands the angle
// πs/11 to placeLobes. Because lastSplitTime_ starts at -1e9, the first split begins on the first
// step. Each later interval is 23 to 42 s, with a side drawn each time.
float MurmurStory::splitPhase(double clock, float& angle) {
  const std::uint32_t base = seed_ * kSeedFactor;
  if (splitInterval_ <= 0) splitInterval_ = 23 + 19 * double(draw(base + 0x95BBCAB8u));
  double since = clock - lastSplitTime_;
  if (since >= splitInterval_) {
    lastSplitTime_ = clock;
    ++splits_;
    const std::uint32_t k = base + std::uint32_t(splits_) * kCountFactor;
    splitInterval_ = 23 + 19 * double(draw(k + 0x95BBCAB8u));
    splitSide_ = draw(k + 0xD392FF78u) < 0.5f ? -1.0f : 1.0f;
    since = 0;
  }
  const float s = float(since);
  if (s >= 0 && s < kSplitSeconds) {
    angle = std::numbers::pi_v<float> * s / kSplitSeconds;
    return std::sin(angle) * std::sin(angle);
  }
  angle = 0;
  return 0;
}

// The horizontal offset is apart times cos(angle). At mid-split the lobes are stacked vertically
// by the lean, and afterwards they trade sides. Each y stays at 0.2 or above. Velocities are
// finite differences that keep their last value when dt is tiny or zero, and the first difference
// is measured from the origin.
void MurmurStory::placeLobes(float split, float angle, double dt) {
  const float apart = 0.31f * split;
  const float lean = 0.17f * split * splitSide_ + 0.45f * apart * std::sin(angle);
  lobeA_ = {centre_.x + apart * std::cos(angle), std::max(0.2f, centre_.y + lean)};
  lobeB_ = {centre_.x - apart * std::cos(angle), std::max(0.2f, centre_.y - lean)};
  if (dt > 0.000001) {
    velocityA_ = {float((lobeA_.x - previousA_.x) / dt), float((lobeA_.y - previousA_.y) / dt)};
    velocityB_ = {float((lobeB_.x - previousB_.x) / dt), float((lobeB_.y - previousB_.y) / dt)};
  }
  previousA_ = lobeA_;
  previousB_ = lobeB_;
}

// Each beat flips rippleSign_, so ripples alternate in sign; a hit of 0 to 1 maps to a strength of
// 0.45 to 1. A hit of 0.55 or more also starts a strong ripple, set 0.75 toward the sign from
// before the flip and 0.2625 up.
void MurmurStory::takeBeat(const MurmurStoryInput& input) {
  lastBeatTime_ = input.clock;
  beatCentre_ = centre_;
  const float sign = rippleSign_;
  rippleSign_ = -sign;
  beatStrength_ = 0.45f + 0.55f * std::clamp(input.beatHit, 0.0f, 1.0f);
  if (input.beatHit >= 0.55f) {
    lastStrongTime_ = input.clock;
    strongCentre_ = {centre_.x + 0.75f * sign, centre_.y + 0.2625f};
    strongSign_ = sign;
    strongStrength_ = beatStrength_;
  }
}

void MurmurStory::runRipples(double clock) {
  beatAmplitude_ = ripple(float(clock - lastBeatTime_), beatPhase_, beatStrength_);
  strongAmplitude_ = ripple(float(clock - lastStrongTime_), strongPhase_, strongStrength_);
}

}  // namespace lum
