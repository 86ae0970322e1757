/*
 * Turns each frame's Hearing into a CranberryHeard, replacing non-finite values, and advances the
 * bog's shared state from it. CranberryWorld::step runs in a fixed order: normalized group levels
 * and stir first, because the heave, drift lanes, wildlife and raker read them. Then come ripple
 * rings from kicks, onsets and the raker, the boom's cycle through closing, gathered, spreading
 * and open, and the mist. Rings live in a fixed ring buffer that sendRing fills and expireRings
 * trims from the oldest end.
 */
#include "places/vol8/CranberryWorld.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol8/CranberryMath.h"

namespace lum {
namespace {

using cranberry::clamp01;
using cranberry::draw;
using cranberry::follow;
using cranberry::smooth;

// The same slope the block packs as the view's half-width per unit of aspect.
constexpr float kViewSlope = 0.384f;
constexpr float kBoomWidth = 1.1f;
// Radians per second at full stir.
constexpr std::array<float, 3> kHeaveRates = {1.2692f, 1.786f, 1.2407f};

float strength01(float value) { return std::isfinite(value) ? clamp01(value) : 0.0f; }

float band(const Hearing& hearing, std::size_t i) {
  const float v = hearing.bands[i];
  return std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
}

// Splits the first 6·g bands into six groups of g = n / 6. With n = 64, g is 10 and bands 60 to 63
// are left out of the groups, though lowMean still uses the first 16. Fewer than six bands leave
// the defaults.
void bandMeans(const Hearing& hearing, CranberryHeard& heard) {
  const std::size_t n = hearing.bands ? hearing.bandCount : 0;
  if (n <= 5) return;
  const std::size_t g = n / 6;
  float best = -1;
  std::size_t loudest = 0;
  for (std::size_t k = 0; k < 6; ++k) {
    float sum = 0;
    for (std::size_t i = k * g; i < (k + 1) * g; ++i) {
      const float v = band(hearing, i);
      sum += v;
      if (v > best) {
        best = v;
        loudest = i;
      }
    }
    heard.groupMeans[k] = sum / static_cast<float>(g);
  }
  const std::size_t quarter = n / 4;
  float low = 0;
  for (std::size_t i = 0; i < quarter; ++i) low += band(hearing, i);
  heard.lowMean = low / static_cast<float>(quarter);
  // pitchPlace is the loudest grouped band's index over n − 1, in [0, 1]; ties keep the lower
  // band.
  heard.pitchPlace = static_cast<float>(loudest) / static_cast<float>(n - 1);
}

}  // namespace

// Fills every field with a finite value. The kick and presence strengths are read only when
// hearing.heard is present, and a missing or non-positive aspect falls back to 1.6.
CranberryHeard CranberryHeard::compose(const Hearing& hearing) {
  CranberryHeard heard;
  heard.dt = std::isfinite(hearing.dt) ? hearing.dt : 0.0;
  heard.paused = hearing.paused;
  heard.beats = std::isfinite(hearing.beats) ? hearing.beats : 0.0;
  float peak = 0;
  for (float sample : hearing.wave) peak = std::max(peak, std::fabs(sample));
  heard.peak = std::isfinite(peak) ? clamp01(peak) : 0.0f;
  bandMeans(hearing, heard);
  heard.kick = hearing.kick;
  if (hearing.heard) {
    heard.kickStrength = strength01(hearing.heard->kickStrength);
    heard.presenceOnset = hearing.heard->mid;
    heard.presenceStrength = strength01(hearing.heard->midStrength);
  }
  heard.section = hearing.section;
  heard.voiced = hearing.melodyVoiced && std::isfinite(hearing.melodyNote);
  heard.note = std::isfinite(hearing.melodyNote) ? hearing.melodyNote : 0.0f;
  heard.aspect = std::isfinite(hearing.aspect) && hearing.aspect > 0 ? hearing.aspect : 1.6f;
  return heard;
}

CranberryWorld::CranberryWorld(std::uint32_t seed) : random(seed == 0 ? 1 : seed) {
  // The raker and the wildlife get seeds derived by multiplying, so their random streams differ
  // from the world's. A zero result is replaced for the raker, while the world and wildlife
  // constructors guard their own zero.
  std::uint32_t second = seed * 2654435761u + 1u;
  if (second == 0) second = 1;
  raker = CranberryRaker(second);
  wildlife = CranberryWildlife(seed * 2246822519u + 7u);
  for (double& phase : heavePhases) phase = draw(random) * cranberry::kTwoPi;
  mistPhase = draw(random) * 512.0;
  // Keeping 24 bits keeps the integer exact as a float.
  sceneSeed = static_cast<float>(random & 0xFFFFFFu);
  sceneOffsetX = draw(random) * 4000.0f;
  sceneOffsetY = draw(random) * 600.0f;
}

float CranberryWorld::boomReach() const {
  switch (boomMode) {
    case BoomMode::Open:
      return kBoomOut;
    case BoomMode::Closing:
      return boomPosition;
    default:
      return kBoomIn;
  }
}

float CranberryWorld::spreadRadius() const {
  if (boomMode != BoomMode::Spreading) return boomReach();
  // Grows the radius from kBoomIn by a factor of 21.666666 raised to the eased progress.
  return kBoomIn * std::pow(21.666666f, smooth(static_cast<float>(clamp01(spreadProgress))));
}

void CranberryWorld::step(const CranberryHeard& heard) {
  if (heard.aspect > 0.1f) aspect = heard.aspect;
  // Aspect follows even when paused. Nothing else moves, lastBeats included, so the first frame
  // after a pause counts at most one beat.
  if (heard.paused) return;
  const double dt = std::clamp(heard.dt, 0.0, 0.05);
  const auto dtf = static_cast<float>(dt);
  const double beatStep = std::clamp(heard.beats - lastBeats, 0.0, 1.0);
  lastBeats = heard.beats;
  // Rings grow 0.2639 per second, so expireRings drops each one after about 30.3 s (8 /
  // 0.26388887).
  for (CranberryRing& ring : rings) ring.radius += dtf * 0.26388887f;
  stepLevels(heard, dtf);
  for (std::size_t j = 0; j < 3; ++j) {
    heavePhases[j] = std::fmod(heavePhases[j] + dt * static_cast<double>(stir * kHeaveRates[j]), cranberry::kTwoPi);
  }
  stepDrift(dtf);
  ringFromHearing(heard);
  expireRings();
  stepBoom(heard.section, beatStep, dt);
  stepMist(heard, dtf);
  stepRaker(heard, dt);
  WildlifeInput input;
  input.beats = heard.beats;
  input.dt = dt;
  input.stir = stir;
  input.levels = levels;
  input.kick = heard.kick;
  input.presenceOnset = heard.presenceOnset;
  input.section = heard.section;
  input.viewHalf = aspect * kViewSlope;
  wildlife.step(input);
}

void CranberryWorld::stepLevels(const CranberryHeard& heard, float dt) {
  // Each group's held peak decays with a 9 s constant. Levels are normalized by that hold, but
  // never by less than 5% of the loudest hold. With holds of 1 and 0.01, a mean of 0.01 gives 0.2
  // rather than 1.
  const float decay = std::exp(-dt / 9.0f);
  float most = 0.0001f;
  for (std::size_t k = 0; k < 6; ++k) {
    peakHolds[k] = std::max(peakHolds[k] * decay, heard.groupMeans[k]);
    most = std::max(most, peakHolds[k]);
  }
  const float floor = std::max(0.05f * most, 0.0001f);
  for (std::size_t k = 0; k < 6; ++k) {
    follow(levels[k], clamp01(heard.groupMeans[k] / std::max(floor, peakHolds[k])), 0.08f, 0.9f, dt);
  }
  lowPeak = std::max(lowPeak * decay, heard.lowMean);
  follow(swell, clamp01(heard.lowMean / std::max(0.0001f, lowPeak)), 0.3f, 1.4f, dt);
  // A waveform peak of 0.125 already gives full stir.
  follow(stir, clamp01(heard.peak * 8.0f), 0.05f, 0.6f, dt);
}

void CranberryWorld::stepDrift(float dt) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    // Lane centres t span (0, 1) and are mapped to y from −0.5 to 5.5. Each of the six groups
    // weighs in within 0.9 of its y, with groups in reverse order and alternating sign. At t = 0.5
    // (y = 2.5), only groups 2 and 3 weigh in, 0.444 each, pushing opposite ways.
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(kLanes);
    const float y = 6.0f * t - 0.5f;
    std::array<float, 6> w{};
    float sum = 0;
    for (std::size_t k = 0; k < 6; ++k) {
      w[k] = std::max(0.0f, 1.0f - std::fabs(y - static_cast<float>(k)) / 0.9f);
      sum += w[k];
    }
    const float push = w[5] * levels[0] - w[4] * levels[1] + w[3] * levels[2] - w[2] * levels[3] +
                       w[1] * levels[4] - w[0] * levels[5];
    const float span = 0.8255208f * t + 0.0078125f;
    // Push is divided by the total weight, then scaled by 1 / span, capped at 3.636 for lanes
    // whose span is under 0.275.
    const float speed = sum == 0 ? 0.0f : std::min(3.6363637f, 1.0f / span) * (push * 0.055f / sum);
    // Adding 102.4 before fmod keeps a negative step from leaving a negative position.
    drift[i] = std::fmod(102.4 + (drift[i] + static_cast<double>(speed * dt)), 102.4);
    driftFastest = std::max(driftFastest, std::fabs(speed));
    if (i < 8) {
      farDriftFastest = std::max(farDriftFastest, std::fabs(speed));
      farDriftFastestAngular = std::max(farDriftFastestAngular, std::fabs(speed) * span);
    }
  }
}

void CranberryWorld::ringFromHearing(const CranberryHeard& heard) {
  float strength = 0;
  float depth = 0;
  if (heard.kick) {
    // A kick wins over an onset and makes a stronger, nearer ring: strength 0.45 to 1 at depth 3
    // to 11. An onset gives at most 0.6 at depth 6 to 18.
    strength = clamp01(0.45f + 0.55f * heard.kickStrength);
    depth = 3.0f + 8.0f * draw(random);
  } else if (heard.presenceOnset) {
    strength = std::clamp(0.25f + 0.3f * heard.presenceStrength, 0.0f, 0.6f);
    depth = 6.0f + 12.0f * draw(random);
  } else {
    return;
  }
  // Pitch places the ring across at most 75% of the view's half-width at its depth.
  const float lateral = (clamp01(heard.pitchPlace) - 0.5f) * 1.5f;
  sendRing({aspect * kViewSlope * lateral * depth, depth, 0, strength});
}

void CranberryWorld::sendRing(const CranberryRing& ring) {
  rings[ringHead] = ring;
  ringHead = (ringHead + 1) % kRings;
  // Once full, each new ring overwrites the oldest.
  ringCount = std::min<std::uint64_t>(ringCount + 1, kRings);
  ++ringsSent;
}

// Rings all grow at the same rate from radius 0, so the oldest is the largest and trimming can
// stop at the first young one.
void CranberryWorld::expireRings() {
  while (ringCount > 0 && rings[(ringHead + kRings - ringCount) % kRings].radius > 8.0f) --ringCount;
}

void CranberryWorld::stepBoom(std::int32_t section, double beatStep, double dt) {
  const BoomMode before = boomMode;
  const float reachBefore = boomReach();
  const float spreadBefore = spreadRadius();
  boomState(section, beatStep, dt);
  // Speed statistics skip frames that start or end Open. The spread speed counts only frames that
  // are spreading throughout.
  if (dt <= 0 || before == BoomMode::Open || boomMode == BoomMode::Open) return;
  boomFastest = std::max(boomFastest, static_cast<float>(std::fabs(boomReach() - reachBefore) / dt));
  if (before == BoomMode::Spreading && boomMode == BoomMode::Spreading) {
    spreadFastest = std::max(spreadFastest, static_cast<float>(std::fabs(spreadRadius() - spreadBefore) / dt));
  }
}

void CranberryWorld::boomState(std::int32_t section, double beatStep, double dt) {
  switch (boomMode) {
    case BoomMode::Open:
      if (section == 1) {
        boomMode = BoomMode::Closing;
        boomPosition = kBoomOut;
        ++crescents;
      }
      return;
    case BoomMode::Closing: {
      const float p = boomPosition;
      // Both eases slow the boom within 3 units of each end. Leaving kBoomOut it starts at 20%
      // speed, and near kBoomIn it never drops below 15%. The step is capped by both time and
      // beats.
      const float easeIn = 0.2f + 0.8f * smooth(std::min(1.0f, std::fabs(p - kBoomOut) / 3.0f));
      const float easeOut = std::max(0.15f, smooth(std::min(1.0f, std::fabs(p - kBoomIn) / 3.0f)));
      const auto move =
          static_cast<float>(std::min(0.8 * dt, 0.4 * beatStep)) * std::min(easeOut, easeIn);
      // The move is limited to the remaining gap, so the boom cannot pass kBoomIn.
      boomPosition = p - std::min(std::fabs(p - kBoomIn), move);
      if (boomPosition <= kBoomIn + 0.001f) {
        boomMode = BoomMode::Gathered;
        boomPosition = kBoomIn;
        beatsGathered = 0;
      }
      return;
    }
    case BoomMode::Gathered:
      beatsGathered += beatStep;
      // The boom stays gathered for at least 16 beats and waits for a non-zero section, but
      // spreads after 64 beats regardless.
      if ((beatsGathered >= 16 && section != 0) || beatsGathered >= 64) {
        boomMode = BoomMode::Spreading;
        spreadProgress = 0;
      }
      return;
    case BoomMode::Spreading:
      // Each frame adds the smaller of dt/20 and beatStep/32, so a spread takes at least 20 s and
      // 32 beats.
      spreadProgress = std::min(1.0, spreadProgress + std::min(dt / 20.0, beatStep * 0.03125));
      if (spreadProgress >= 1) boomMode = BoomMode::Open;
      return;
  }
}

void CranberryWorld::stepMist(const CranberryHeard& heard, float dt) {
  follow(voicedLevel, heard.voiced ? 1.0f : 0.0f, 0.4f, 2.5f, dt);
  // Voiced notes 48 to 84 lift the mist from 0.35 to 2.2; for example note 66 gives 1.275.
  const float lift = heard.voiced ? 0.35f + 1.85f * clamp01((heard.note - 48.0f) / 36.0f) : 0.35f;
  follow(mistLift, lift, 1.6f, 3.0f, dt);
  // Note speed counts only between two voiced frames, capped at 24 semitones per second and scaled
  // to [0, 1].
  const float noteSpeed =
      heard.voiced && dt > 0 && lastVoiced ? std::min(24.0f, std::fabs(heard.note - lastNote) / dt) / 24.0f : 0.0f;
  lastNote = heard.note;
  lastVoiced = heard.voiced;
  follow(noteMotion, noteSpeed, 0.3f, 1.5f, dt);
  // The phase stops as voicedLevel falls to 0; it wraps at 4096.
  mistPhase = std::fmod(mistPhase + dt * ((0.25f + 0.75f * noteMotion) * (voicedLevel * 1.6f)), 4096.0);
  follow(mistDensity, 0.45f + 0.35f * voicedLevel, 3.0f, 4.0f, dt);
}

void CranberryWorld::stepRaker(const CranberryHeard& heard, double dt) {
  RakerInput input;
  input.beats = heard.beats;
  input.dt = dt;
  input.stir = stir;
  input.section = heard.section;
  // The boom is passed to the raker only while it is not Open.
  if (boomMode != BoomMode::Open) {
    input.boomReach = boomReach();
    input.boomHalfWidth = aspect * kViewSlope * kBoomWidth;
  }
  // When step reports true, a ring starts at the rake head with strength proportional to effort.
  if (!raker.step(input)) return;
  const FigurePoint head = raker.figure(0)[CranberryRaker::kRakeHead];
  sendRing({head.x, head.z, 0, raker.effort * 0.22f});
}

}  // namespace lum
