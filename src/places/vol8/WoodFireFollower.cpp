/*
 * Reduces one frame of hearing to a WoodFireHeard, then lets WoodFireFollower track it on its own
 * clock. woodFireHeard averages the low bands and all the bands, takes their centre of weight, and
 * copies the drum and melody events with cleaned strengths. follow clears last frame's events,
 * then updates levels, the kick, the drums and the melody in that order; the flare needs the life
 * value just updated. Events are spaced by timestamps on the follower's clock, and that clock
 * stops while paused or when dt is not positive.
 */
#include "places/vol8/WoodFireFollower.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"

namespace lum {
namespace {

// Turns a non-finite double into 0 on its way to float.
float finiteOr0(double x) { return std::isfinite(x) ? static_cast<float>(x) : 0.0f; }

float strength01(float s) { return std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f; }

float bandAt(const Hearing& hearing, std::size_t i) { return finiteOr0(hearing.bands[i]); }

// Averages the first count bands; with no bands it returns 0 instead of dividing by zero.
float bandMean(const Hearing& hearing, std::size_t count) {
  float sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bandAt(hearing, i);
  return count ? sum / static_cast<float>(count) : 0.0f;
}

// Returns the bands' centre of weight divided by the last index. With four bands and energy only
// in the top one, 3/3 gives 1. Fewer than two bands, or no energy, give 0.5.
float brightnessOf(const Hearing& hearing) {
  const std::size_t count = hearing.bands ? hearing.bandCount : 0;
  if (count < 2) return 0.5f;
  double weighted = 0, sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    weighted += static_cast<double>(i) * bandAt(hearing, i);
    sum += bandAt(hearing, i);
  }
  if (!(sum > 0)) return 0.5f;
  return std::clamp(static_cast<float>(weighted / sum / static_cast<double>(count - 1)), 0.0f, 1.0f);
}

// A heard strength used for an event: its own when it is a positive normal number (at most 1), else a value of
// the drum's kind, since an event was heard even when its strength was not.
float cleanStrength(float s, float otherwise) { return std::isnormal(s) && s > 0 ? std::min(1.0f, s) : otherwise; }

// Closes part of the gap to the target, set by an exponential with the rise or fall time. A rise
// of 2.5 s over a 0.1 s frame closes about 3.9% of the gap. A zero time jumps straight to the
// target, and a non-finite target is ignored.
void follow(Followed& f, float target, float d) {
  if (!std::isfinite(target)) return;
  const float time = target > f.value ? f.rise : f.fall;
  f.value = time <= 0 ? target : f.value + (target - f.value) * (1.0f - std::exp(-d / time));
}

}  // namespace

WoodFireHeard woodFireHeard(const Hearing& hearing) {
  WoodFireHeard heard;
  heard.dt = std::isfinite(hearing.dt) ? hearing.dt : 0.0;
  heard.paused = hearing.paused;
  const std::size_t count = hearing.bands ? hearing.bandCount : 0;
  // Takes the lowest quarter of the bands: 32 bands give the first 8. With fewer than four bands
  // only the first band is used, or none.
  heard.low = bandMean(hearing, count < 4 ? std::min<std::size_t>(count, 1) : count / 4);
  heard.level = bandMean(hearing, count);
  heard.brightness = brightnessOf(hearing);
  heard.kick = hearing.kick;
  heard.onset = hearing.onset;
  heard.section = hearing.section;
  heard.rate = finiteOr0(hearing.rate);
  // A melody counts only when it is voiced, has arrived and has a finite note.
  heard.melody = hearing.melodyVoiced && hearing.melodyArrived && std::isfinite(hearing.melodyNote);
  heard.note = finiteOr0(hearing.melodyNote);
  // The drum strengths stay 0 when no Heard is attached.
  if (const Heard* h = hearing.heard) {
    heard.kickStrength = strength01(h->kickStrength);
    heard.snare = h->mid;
    heard.snareStrength = strength01(h->midStrength);
    heard.hat = h->hat;
    heard.hatStrength = strength01(h->hatStrength);
  }
  return heard;
}

const WoodFireFollower& WoodFireFollower::follow(const WoodFireHeard& heard) {
  // Events last a single frame; they are cleared before any early return, so a paused frame
  // reports none.
  clearEvents();
  if (!std::isfinite(heard.dt) || heard.paused) return *this;
  // Frames longer than 0.25 s are followed as if they were 0.25 s.
  const float d = static_cast<float>(std::clamp(heard.dt, 0.0, 0.25));
  if (!(d > 0)) return *this;
  time += d;
  followLevels(heard, d);
  const float k = followKick(heard, d);
  lum::follow(kickGlow, kickEnvelope, d);
  // Each kick adds 0.45 of its strength to a sum that decays over 1.2 s. Taking 1 - exp(-sum)
  // keeps the afterglow below 1; one full kick gives about 0.36.
  afterglowSum = afterglowSum * std::exp(-d / 1.2f) + 0.45f * k;
  afterglow = 1.0f - std::exp(-afterglowSum);
  followDrums(heard);
  followMelody(heard, d);
  // As life goes from 0 to 1, fuel goes from 0.78 to 1.02 and sparkRate from 2.5 to 5.5.
  fuel = 0.78f + 0.24f * life.value;
  lift = 1.0f + 0.15f * life.value;
  glow = 0.5f + 0.15f * life.value;
  sparkRate = 2.5f + 3.0f * life.value;
  draught = 0.6f;
  return *this;
}

void WoodFireFollower::clearEvents() {
  breath = 0;
  flare = noteStruck = split = snarePop = hop = pop = false;
  knock = hopStrength = popStrength = 0;
}

void WoodFireFollower::followLevels(const WoodFireHeard& heard, float d) {
  const float low = std::max(0.0f, heard.low), level = std::max(0.0f, heard.level);
  // Peaks decay over 9 s and 30 s, so levels are read against what was loud recently. A low of 0.2
  // against a peak of 0.4 gives a bass of 0.5.
  bassPeak = std::max(bassPeak * std::exp(-d / 9.0f), low);
  levelPeak = std::max(levelPeak * std::exp(-d / 30.0f), level);
  const float bass = bassPeak > 0.0001f ? std::clamp(low / bassPeak, 0.0f, 1.0f) : 0.0f;
  const float loud = levelPeak > 0.0001f ? std::clamp(level / levelPeak, 0.0f, 1.0f) : 0.0f;
  lum::follow(lowLevel, bass, d);
  lum::follow(life, loud, d);
  lum::follow(swell, loud, d);
}

// The kick's envelope, the flare and the kick itself; answers the kick's clean strength, 0 without one.
float WoodFireFollower::followKick(const WoodFireHeard& heard, float d) {
  // The decay time is 0.33 / rate when the rate lies between 0.5 and 5, then clamped to 0.08 to
  // 0.35 s. A rate of 2 gives 0.165 s.
  const float beatShare = heard.rate > 0.5f && heard.rate < 5.0f ? 0.33f / heard.rate : 0.165f;
  kickEnvelope *= std::exp(-d / std::clamp(beatShare, 0.08f, 0.35f));
  // A flare needs life of at least 0.4, section 1, and 90 s since the last flare. Because
  // lastFlare starts at -70, the first flare can come at 20 s.
  if (life.value >= 0.4f && heard.section == 1 && time - lastFlare >= 90) {
    flare = true;
    lastFlare = time;
    kickEnvelope = 1;
  }
  if (!heard.kick) return 0;
  const float k = cleanStrength(heard.kickStrength, 0.6f);
  kickEnvelope = std::max(kickEnvelope, k);
  breath = 3 * k;
  // Only strong kicks knock, and at most once every 1.2 s.
  if (k >= 0.85f && time - lastKnock >= 1.2) {
    knock = k;
    lastKnock = time;
  }
  return k;
}

void WoodFireFollower::followDrums(const WoodFireHeard& heard) {
  if (heard.snare && time - lastPop >= 0.12) {
    pop = snarePop = true;
    // Snare pops are at least 0.35 strong and at least 0.12 s apart. A pop of 0.45 or more also
    // splits, at most once every 6 s.
    popStrength = std::max(0.35f, cleanStrength(heard.snareStrength, 0.7f));
    lastPop = time;
    if (popStrength >= 0.45f && time - lastSplit >= 6) {
      split = true;
      lastSplit = time;
    }
  }
  const bool hopAllowed = heard.snare || heard.hat || (heard.onset && !heard.kick && heard.brightness > 0.5f);
  if (heard.hat) {
    ++hatCount;
    // Every third hat pops softly, unless a snare popped this frame or any pop came within 0.25 s.
    if (hatCount % 3 == 0 && !pop && time - lastPop >= 0.25) {
      pop = true;
      popStrength = 0.3f;
      lastPop = time;
    }
  }
  // Hops are at least 0.07 s apart. A snare hops hardest, a hat by its own strength, and a bright
  // kickless onset at 0.35.
  if (hopAllowed && time - lastHop >= 0.07) {
    hop = true;
    hopStrength = heard.snare ? std::max(0.5f, cleanStrength(heard.snareStrength, 0.7f))
                  : heard.hat ? 0.25f + 0.35f * cleanStrength(heard.hatStrength, 0.5f)
                              : 0.35f;
    lastHop = time;
  }
}

void WoodFireFollower::followMelody(const WoodFireHeard& heard, float d) {
  // Without a melody the target is the current lean, so the lean holds instead of sliding back to
  // 0.
  float target = leanState.value;
  if (heard.melody) {
    // The smoothed note starts at the first note heard, so the lean does not swing in from 0.
    if (!noteStarted) {
      noteStarted = true;
      smoothedNote.value = heard.note;
    }
    lum::follow(smoothedNote, heard.note, d);
    // The lean is the note's distance from its slow average in sevenths: 7 above the average gives
    // 1.
    target = std::clamp((heard.note - smoothedNote.value) / 7.0f, -1.0f, 1.0f);
    const auto n = static_cast<std::int32_t>(std::lround(heard.note));
    // A strike needs a new rounded note and 0.1 s since the last strike. The pitch class wraps
    // negative notes, so -1 gives 11.
    if (n != lastNoteNumber && time - lastNote >= 0.1) {
      noteStruck = true;
      pitchClass = ((n % 12) + 12) % 12;
      lastNoteNumber = n;
      lastNote = time;
    }
  }
  lum::follow(leanState, target, d);
  lean = std::clamp(leanState.value, -1.0f, 1.0f);
  lum::follow(presenceState, heard.melody ? 1.0f : 0.0f, d);
  presence = presenceState.value;
}

}  // namespace lum
