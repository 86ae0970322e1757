/*
 * Steps the Orchestra's stage and turns it into shader values. hear advances the hour clock, the
 * meters, the play and power levels, the melody follower and the reach spring, then checks the
 * 32-beat phrase. baton derives the conductor's hand and tip from these values and the beat clock.
 * fillValues packs aspect, clock, baton, flourish and meters into rows of four floats. Each player
 * hears the span of bands found by placing its seat's frequency range on a log scale starting at
 * 30 Hz.
 */
#include "places/vol4/OrchestraStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hearing/Hearing.h"

namespace lum {
namespace {

constexpr double kLowestHz = 30;
constexpr double kLogSpan = 6.279146619559763;  // ln(16000 / 30)
constexpr double kHeard = 0.005;
constexpr double kLongestStep = 0.1;
constexpr double kPlayingWithin = 0.6;
constexpr double kPhraseBeats = 32;

struct BeatPoint {
  double x, y, bounce;
};
// One point a beat of the bar, and the height of the bounce that leads out of it: down, left, right, up.
constexpr std::array<BeatPoint, 4> kPattern = {
    {{0, -1, 0.3}, {-0.75, -0.55, 0.3}, {0.85, -0.55, 0.3}, {0.15, 0.25, 1.1}}};

// At rest the baton points down towards the players' arc, about 31.5 degrees below the horizontal.
constexpr double kRestDown = -0.5226872289306592;
constexpr double kRestAway = 0.8525245220595057;
constexpr double kBatonLength = 0.48;
constexpr double kShoulderHeight = 1.52;
constexpr double kHandDepth = 1.2;

std::size_t bandIndex(std::size_t bandCount, double hz) {
  // Places hz on a log scale from 30 Hz spanning kLogSpan, rounded and clamped to the range 0 to
  // bandCount. With 64 bands, 30 Hz gives 0 and 16 kHz gives 64.
  const double at = std::round(double(bandCount) * std::log(hz / kLowestHz) / kLogSpan);
  return static_cast<std::size_t>(std::clamp(at, 0.0, double(bandCount)));
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

void put(OrchestraValues& values, std::size_t row, float a, float b, float c, float d) {
  float* at = values.words.data() + row * 4;
  at[0] = a;
  at[1] = b;
  at[2] = c;
  at[3] = d;
}

}  // namespace

OrchestraBandRange orchestraBandRange(std::size_t bandCount, std::size_t player) {
  const OrchestraPlayer& seat = kOrchestraSeats[player];
  const std::size_t first = bandIndex(bandCount, seat.lowHz);
  // end is at least first + 1 so each player hears at least one band, but it is clamped to
  // bandCount. A player whose first index is bandCount therefore gets an empty range and a level
  // of 0.
  const std::size_t end = std::min(std::max(bandIndex(bandCount, seat.highHz), first + 1), bandCount);
  return {first, end};
}

double orchestraGroupLevel(std::span<const float> bands, std::size_t player) {
  const OrchestraBandRange range = orchestraBandRange(bands.size(), player);
  if (bands.empty() || range.first >= range.end) return 0;
  double sum = 0;
  for (std::size_t i = range.first; i < range.end; ++i) {
    // Non-finite bands add nothing but still count in the divisor.
    if (std::isfinite(bands[i])) sum += std::clamp(double(bands[i]), 0.0, 1.0);
  }
  return sum / double(range.end - range.first);
}

bool orchestraAnyGroupHeard(std::span<const float> bands) {
  for (std::size_t i = 0; i < kOrchestraPlayers; ++i) {
    if (orchestraGroupLevel(bands, i) > kHeard) return true;
  }
  return false;
}

void OrchestraStage::hear(const Hearing& hearing) {
  aspect = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  if (hearing.paused) return;
  // The clock advances by the full dt and wraps each hour. The meters and springs use h, which is
  // dt capped at 0.1 s.
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0;
  clock = std::fmod(clock + dt, 3600.0);
  const double h = std::min(dt, kLongestStep);
  const std::span<const float> bands =
      hearing.bands ? std::span<const float>(hearing.bands, hearing.bandCount) : std::span<const float>();
  if (dt > 0) stepMeters(bands, h);
  // A non-finite beat clock keeps the last value.
  beats = finiteOr(hearing.beats, beats);
  if (dt > 0) {
    stepPlay(h);
    follower.update(hearing.melodyVoiced && hearing.melodyArrived, hearing.melodyNote, h);
    stepReach(h);
  }
  stepPhrase();
}

void OrchestraStage::stepMeters(std::span<const float> bands, double h) {
  for (std::size_t i = 0; i < kOrchestraPlayers; ++i) {
    OrchestraMeter& meter = meters[i];
    const double v = orchestraGroupLevel(bands, i);
    // The peak decays only while the band sounds, so a quiet note after a rest is measured against the old peak.
    if (v > kHeard) meter.peak = std::max(meter.peak * std::exp(-h / 6), v);
    const double target = 0.95 * std::clamp(v / std::max(meter.peak, kHeard), 0.0, 1.0);
    // The level rises toward its target at up to 20 a second and falls at 0.9 a second. Going from
    // 0 to a target of 0.95 takes about 0.05 s.
    const double level = std::max(meter.level - 0.9 * h, std::min(meter.level + h / 0.05, target));
    meter.level = static_cast<float>(std::clamp(level, 0.0, 1.0));
    // The hold catches each new high, waits 0.12 s, then falls at 0.9 a second, never dropping
    // below the level.
    if (meter.level >= meter.hold) {
      meter.hold = meter.level;
      meter.holdTime = 0;
      continue;
    }
    meter.holdTime += h;
    if (meter.holdTime > 0.12) meter.hold = static_cast<float>(std::max(meter.hold - 0.9 * h, double(meter.level)));
  }
  // Silence counts the seconds in which no player is above 0.005.
  silence = orchestraAnyGroupHeard(bands) ? 0 : std::min(silence + h, 1e9);
}

void OrchestraStage::stepPlay(double h) {
  double loudest = 0;
  for (const OrchestraMeter& meter : meters) {
    if (std::isfinite(meter.hold) && meter.hold > loudest) loudest = meter.hold;
  }
  // A loudest hold of 0.76 maps to a power of 1. Power is allowed up to 1.25 and eases toward its
  // target with a 1.2 s time constant.
  const double target = std::clamp(loudest / 0.76, 0.0, 1.25);
  power += (target - power) * (1 - std::exp(-h / 1.2));
  // Play rises to 1 within 0.4 s while any player was heard in the last 0.6 s. Otherwise it decays
  // with a 1.5 s time constant.
  play = silence < kPlayingWithin ? std::min(play + h / 0.4, 1.0) : play * std::exp(-h / 1.5);
}

void OrchestraStage::stepReach(double h) {
  // A critically damped spring of 8 radians a second, sub-stepped so that a long frame cannot unsettle it.
  const double target = 2 * std::clamp(double(follower.height), 0.0, 1.0) - 1;
  // Sub-steps are at most 0.02 s long, so a 0.1 s step runs 5 of them. The 1e-9 stops a step of
  // exactly 0.02 s from rounding up to 2.
  const int steps = std::max(1, static_cast<int>(std::ceil(h / 0.02 - 1e-9)));
  const double step = h / steps;
  for (int i = 0; i < steps; ++i) {
    // A stiffness of 64 and damping of 16 are 8² and 2 × 8, which makes the spring critically
    // damped.
    reachSpeed += step * (64 * (target - reach) - 16 * reachSpeed);
    reach = std::clamp(reach + reachSpeed * step, -1.0, 1.0);
  }
}

void OrchestraStage::stepPhrase() {
  if (!std::isfinite(beats)) return;
  const bool playing = silence < kPlayingWithin;
  // A phrase starts at the first beat heard while playing, or again when the beat clock moves
  // backwards. A silent stage waits and starts no phrase.
  if (!phraseStarted || phraseStart > beats) {
    if (!playing) return;
    phraseStarted = true;
    phraseStart = beats;
    flourishBeat = -1;
  } else if (playing && beats - phraseStart >= kPhraseBeats) {
    // Moves the phrase start forward by whole 32-beat phrases, so a long gap lands on the latest
    // boundary. The flourish is then timed from the current beat.
    phraseStart += kPhraseBeats * std::floor((beats - phraseStart) / kPhraseBeats);
    flourishBeat = beats;
  }
}

OrchestraBaton OrchestraStage::baton() const {
  const double p = std::clamp(play, 0.0, 1.0);
  const double w = std::clamp(power, 0.0, 1.0);
  const double g = std::clamp(double(follower.level), 0.0, 1.0);
  const double r = std::clamp(reach, -1.0, 1.0);
  const double amp = w * p * (0.16 + 0.14 * g);
  const double lift = p * g * 0.12 * r;
  const double b = finiteOr(beats, 0);
  const double f = b - std::floor(b);
  // k is the beat of the bar, from 0 to 3, kept non-negative when the beat count is negative. The
  // stroke runs from kPattern[k] to the next point.
  const auto k = static_cast<std::size_t>(((static_cast<long long>(std::floor(b)) % 4) + 4) % 4);
  // The stroke starts slowly and speeds into the next beat, bouncing out of the one it leaves.
  const double s = std::pow(f, 1.6);
  const BeatPoint& from = kPattern[k];
  const BeatPoint& to = kPattern[(k + 1) % 4];
  const double x = from.x + s * (to.x - from.x);
  // The bounce term is zero at both ends of the beat.
  const double y = from.y + s * (to.y - from.y) + (1 - f) * std::sin(std::numbers::pi * f) * from.bounce;
  const double a = amp * y + lift;
  OrchestraBaton pose;
  pose.hand = {-0.35 * amp * x, kShoulderHeight + 0.35 * a, kHandDepth};
  // The direction blends from the rest pose at play 0 to the stroke at play 1. It is then
  // normalised, so the tip always sits kBatonLength from the hand.
  std::array<double, 3> direction = {p * (-0.65 * amp * x), p * (0.65 * a + 0.1) + (1 - p) * kRestDown,
                                     p * 0.4 + (1 - p) * kRestAway};
  const double length = std::hypot(direction[0], direction[1], direction[2]);
  for (std::size_t i = 0; i < 3; ++i) pose.tip[i] = pose.hand[i] + kBatonLength * direction[i] / length;
  return pose;
}

double OrchestraStage::flourish() const {
  if (flourishBeat < 0 || !std::isfinite(beats) || flourishBeat > beats) return -1;
  // The flourish ramps from 0 to 1 over the 1.5 beats after a phrase boundary, and is -1 when
  // there is none.
  const double ramp = (beats - flourishBeat) / 1.5;
  return ramp < 1 ? ramp : -1;
}

void OrchestraStage::fillValues(OrchestraValues& values) const {
  // Rows of four floats: row 0 holds aspect, player count and clock. Row 1 is left at zero for the
  // bake band, row 2 holds the hand and row 3 the tip. Row 4 holds the flourish, and from row 5 on
  // each player has one row with level, hold and seat x and z.
  values.words.fill(0);
  put(values, 0, aspect, float(kOrchestraPlayers), static_cast<float>(clock), 0);
  const OrchestraBaton pose = baton();
  put(values, 2, float(pose.hand[0]), float(pose.hand[1]), 1.2f, 0);
  put(values, 3, float(pose.tip[0]), float(pose.tip[1]), float(pose.tip[2]), 0);
  put(values, 4, float(flourish()), 0, 0, 0);
  for (std::size_t i = 0; i < kOrchestraPlayers; ++i) {
    put(values, 5 + i, meters[i].level, meters[i].hold, kOrchestraSeats[i].x, kOrchestraSeats[i].z);
  }
}

}  // namespace lum
