/*
 * Steps an advent-calendar place from sound and writes the values its painting reads. stepAdvent
 * smooths loudness into a music flag and eases presence, glow, swells and turning. stepMarks moves
 * a phase and two marks, stepBands follows the low, mid and high thirds of the bands, and
 * stepDoors opens one door per four-beat bar up to 24, then closes them all. adventLive runs one
 * step on the state reached through the thread-local adventHeard and writes 22 values. The last
 * two functions frame the facade thing on screen.
 */
#include "places/vol8/AdventCalendar.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {

// Per-thread pointer to the frame's heard input and state; adventLive does nothing while it, or
// its state, is null.
thread_local const AdventHeard* adventHeard = nullptr;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTurnWrap = 402.12387f;  // 128 pi
constexpr std::uint32_t kFacade = 2;

float smooth(float t) { return t * t * (3 - 2 * t); }
float unit(float t) { return std::clamp(t, 0.0f, 1.0f); }
// Positive remainder, so negative values wrap into [0, period).
float wrap(float v, float period) {
  const float r = std::fmod(v, period);
  return r < 0 ? r + period : r;
}
double wrapBeats(double beats, double period) {
  const double r = std::fmod(beats, period);
  return r < 0 ? r + period : r;
}

void follow(float& level, float target, float g, float rising, float falling) {
  // Moves in proportion to g over the time constant, capped at the full jump once g reaches it.
  level += (target - level) * std::min(1.0f, g / (target > level ? rising : falling));
}

// Targets no doors and raises closing; stepDoors then runs the shown doors down and blocks new
// openings until they reach zero.
void closeAll(AdventState& s) {
  s.closing = true;
  s.doorsTarget = 0;
  s.barsAllOpen = 0;
  ++s.timesAllClosed;
}

void stepMarks(AdventState& s, float g, float l4) {
  const bool begun = !s.marking && s.music;
  // When music stops during marking and the second mark is free, the first mark moves into it and
  // a fresh first mark starts at the current phase.
  if (s.marking && !s.music && s.markB.start < 0) {
    s.markB = s.markA;
    s.markA = AdventMark{s.phase, -1, 0, 0};
    s.marking = false;
  } else if (begun) {
    s.markA.entry = s.phase;
    s.markA.total = 0;
    s.marking = true;
  }
  // The phase advances while marking, and afterwards while the first mark, started but not
  // entered, has run less than 30.
  const bool advances = s.marking || (s.markA.start >= 0 && s.markA.entry < 0 && s.markA.run < 30);
  if (!advances) return;
  // The step grows with loudness and with punch, which still holds last frame's value because
  // stepBands runs later; e.g. full loudness, no punch and g = 1/60 give 0.0075.
  const float j = ((s.music ? l4 : 0.0f) * 0.27f + 0.18f) * (1 + 2.5f * s.punch) * g;
  s.phase = wrap(s.phase + j, 512);
  for (AdventMark* m : {&s.markA, &s.markB}) {
    if (m->start < 0) continue;
    m->run = std::min(30.0f, m->run + j);
    if (m->entry < 0) continue;
    m->total += j;
    // A mark that has been entered and carried 30 along the phase is cleared.
    if (m->total >= 30) *m = AdventMark{};
  }
}

void stepBands(AdventState& s, const AdventHeard& heard, float g, float low, float mid, float high) {
  float r = 0, v = 0, w = 0;
  if (s.music) {
    const float decay = std::exp(-g / 6);
    // Each band's peak decays over 6 s and never reaches zero, so each band is read relative to
    // its recent peak.
    s.lowPeak = std::max({low, s.lowPeak * decay, 0.0001f});
    s.midPeak = std::max({mid, s.midPeak * decay, 0.0001f});
    s.highPeak = std::max({high, s.highPeak * decay, 0.0001f});
    r = unit(low / s.lowPeak), v = unit(mid / s.midPeak), w = unit(high / s.highPeak);
  }
  float o = -0.7f;
  if (s.music) {
    // Punch is how far the low band leaps above its smoothed value, in units of its peak, beyond
    // 0.35; e.g. a leap of 0.6 peak gives (0.6 − 0.35)·2 = 0.5. Silence leaves o negative, so
    // punch only decays, with a 0.6 s time constant.
    o = ((low - s.lowSmooth) / std::max(0.0001f, s.lowPeak) - 0.35f) * 2;
    s.lowSmooth += (low - s.lowSmooth) * std::min(1.0f, g);
  } else {
    s.lowSmooth -= s.lowSmooth * std::min(1.0f, g);
  }
  s.punch = std::max(unit(o), s.punch * std::exp(-g / 0.6f));
  follow(s.lowFollow, r, g, 0.1f, 0.6f);
  follow(s.midFollow, v, g, 0.1f, 0.6f);
  follow(s.highFollow, w, g, 0.08f, 0.5f);
  const bool beatKnown = std::isfinite(heard.beats);
  const float half = beatKnown ? static_cast<float>(wrapBeats(heard.beats, 2)) : 0.0f;
  const float quarter = beatKnown ? static_cast<float>(wrapBeats(heard.beats, 4)) : 0.0f;
  // midSway swings once every two beats and beatNod once every four; both are zero without a known
  // beat.
  s.midSway = beatKnown ? s.midFollow * 0.35f * std::sin(kPi * half) : 0.0f;
  s.beatNod = beatKnown ? s.lowFollow * 0.1f * std::sin(kPi / 2 * quarter) : 0.0f;
  s.driftPhase = wrap(s.driftPhase + g * (s.music ? 0.6f + 2.4f * s.midFollow : 0.0f), 3584);
  // In silence the drift level shrinks by a factor of 1 − 2g per frame.
  s.driftLevel = s.music ? 0.6f + 0.4f * s.midFollow : std::max(0.0f, 1 - 2 * g) * s.driftLevel;
  // Each scale is 1 when its band follows at 0.4 and spreads from 1 in proportion to presenceTwo.
  s.scaleLow = 1 + s.presenceTwo * (s.lowFollow - 0.4f) * 0.9f;
  s.scaleMid = 1 + s.presenceTwo * (s.midFollow - 0.4f) * 0.9f;
  s.scaleHigh = 1 + s.presenceTwo * (s.highFollow - 0.4f) * 0.9f;
  s.twinklePhase = wrap(s.twinklePhase + g * (s.music ? 2 + 7 * s.highFollow : 0.0f), kTurnWrap);
  s.twinkleLevel = (s.music ? (0.35f + 0.65f * s.highFollow) * 0.16f : 0.0f) * std::min(1.0f, 1.5f * s.presenceTwo);
}

void stepDoors(AdventState& s, const AdventHeard& heard, float g) {
  if (std::isfinite(heard.beats)) {
    // A bar is four beats. barSeen keeps the first known beat from counting as a new bar, and a
    // bar number that goes down only resets lastBar.
    const double bar = std::floor(heard.beats / 4);
    if (s.barSeen && s.music && bar > s.lastBar && !s.closing) {
      if (s.doorsTarget > 23) {
        // Once all 24 doors are targeted, the eighth bar after that closes them, since the
        // post-increment passes 6 only then.
        if (s.barsAllOpen++ > 6) closeAll(s);
      } else {
        ++s.doorsTarget;
        ++s.doorsOpened;
      }
    }
    s.lastBar = bar;
    s.barSeen = true;
  }
  // A section change closes a full calendar early.
  if (heard.section && s.music && s.doorsTarget > 23 && !s.closing) closeAll(s);
  if (s.closing) {
    // Closing runs at 3.5 doors per second down to zero, while opening adds one door per 1.6 s up
    // to the target.
    s.doorsShown = std::max(0.0f, s.doorsShown - 3.5f * g);
    if (s.doorsShown <= 0) s.closing = false;
  } else {
    s.doorsShown = std::min(s.doorsShown + g / 1.6f, static_cast<float>(s.doorsTarget));
  }
}

float markValue(const AdventMark& m, bool entry) {
  if (m.start < 0) return 0;
  // Values are offset by 1 so that 0 means no mark, or no entry yet.
  if (!entry) return m.start + 1;
  return m.entry >= 0 ? m.entry + 1 : 0.0f;
}

}  // namespace

void stepAdvent(AdventState& s, const AdventHeard& heard, float dt, float low, float mid, float high) {
  // A negative or non-finite dt leaves the state untouched, and frames longer than 0.25 s count as
  // 0.25 s.
  if (!std::isfinite(dt) || dt < 0) return;
  const float g = std::min(dt, 0.25f);
  // Loudness is followed with a 0.25 s time constant; l4 below saturates at loudness 0.25.
  if (std::isfinite(heard.loudness)) s.loudness += (std::max(heard.loudness, 0.0f) - s.loudness) * std::min(1.0f, 4 * g);
  s.music = s.loudness > 0.004f;
  const float l4 = std::min(1.0f, 4 * s.loudness);
  stepMarks(s, g, l4);
  s.presence += ((s.music ? 1.0f : 0.0f) - s.presence) * std::min(1.0f, g / 0.3f);
  const bool beatKnown = std::isfinite(heard.beats);
  const auto swell = [&s](double x) {
    const auto t = static_cast<float>(x);
    // A bell over one two-beat cycle: with x at half the position in the cycle, it rises over the
    // first 0.2 and falls from 0.65 to 1. swellB is the same bell one beat later.
    return s.presence * smooth(unit(t / 0.2f)) * (1 - smooth(unit((t - 0.65f) / 0.35f)));
  };
  s.swellA = beatKnown ? swell(wrapBeats(heard.beats, 2) * 0.5) : 0.0f;
  s.swellB = beatKnown ? swell(wrapBeats(heard.beats + 1, 2) * 0.5) : 0.0f;
  const float glowTo = s.music ? 0.8f + 0.55f * l4 : 0.8f, twoTo = s.music ? 1.0f : 0.0f;
  s.glow += (glowTo - s.glow) * std::min(1.0f, g / 0.15f);
  s.presenceTwo += (twoTo - s.presenceTwo) * std::min(1.0f, g);
  if (s.music) s.turnPhase = wrap(s.turnPhase + g * (0.5f + 1.1f * l4), kTurnWrap);
  s.sway = beatKnown ? s.presenceTwo * 0.13f * std::sin(kPi * static_cast<float>(wrapBeats(heard.beats, 2))) : 0.0f;
  // Bands and doors run after the music flag and presenceTwo are updated, because they read both.
  stepBands(s, heard, g, low, mid, high);
  stepDoors(s, heard, g);
}

void adventLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  const AdventHeard* heard = adventHeard;
  if (values == nullptr || heard == nullptr || heard->state == nullptr) return;
  heard->ran = true;
  AdventState& s = *heard->state;
  const BandThirds thirds = bandThirds(bands, true);
  stepAdvent(s, *heard, std::isfinite(dt) ? dt : 0.0f, thirds.low, thirds.mid, thirds.high);
  // Doors as a fraction of 25, so 12 doors give 0.48 and all 24 give 0.96.
  const float shown = std::isfinite(s.doorsShown) ? (s.doorsShown > 24 ? 0.96f : std::max(0.0f, s.doorsShown / 25)) : 0;
  const float out[22] = {shown,
                         static_cast<float>(heard->variant),
                         s.phase + 1,
                         s.swellA,
                         s.glow,
                         s.sway,
                         std::sin(s.turnPhase) * 0.05f,
                         s.swellB,
                         s.midSway,
                         s.twinklePhase,
                         s.twinkleLevel,
                         s.glow,
                         s.beatNod,
                         s.driftPhase,
                         s.driftLevel,
                         s.scaleLow,
                         s.scaleMid,
                         s.scaleHigh,
                         markValue(s.markA, false),
                         markValue(s.markA, true),
                         markValue(s.markB, false),
                         markValue(s.markB, true)};
  // Copies at most count values and writes 0 in place of any non-finite one.
  for (std::uint32_t k = 0; k < std::min<std::uint32_t>(count, 22); ++k) values[k] = std::isfinite(out[k]) ? out[k] : 0;
}

ScreenBox adventPaintedBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kFacade];
  const float w = t.width, d = t.depth, h = t.height;
  // Box around the facade thing, widened by 0.2 on each side and raised 0.3 above its height.
  return thingScreenBox(framing, kFacade, {-(0.5f * w + 0.2f), 0, -d}, {0.5f * w + 0.2f, h + 0.3f, d + 0.1f * w}, aspect,
                        pad);
}

float adventPaintedAspect(const Framing& framing) {
  const FramingThing& t = framing.things[kFacade];
  const float q = t.width / t.height;
  // Falls back to 1 when the height is not positive or the ratio is not finite.
  return t.height > 0 && std::isfinite(q) ? q : 1.0f;
}

}  // namespace lum
