/*
 * Advances the snow globe's state once per frame from the heard audio and hands the live fragment
 * up to sixteen floats. snowglobeLive reads the thread-local record, copies it with the frame's dt
 * and calls stepSnowGlobe, which changes the SnowGlobe in place through the record's pointer, so
 * state carries from frame to frame. stepSnowGlobe keeps a decaying loudness peak and chooses
 * shakes and whirls. stepBeats pushes the water on whole-beat crossings, the flakes then sink and
 * are lifted, and stepOutside runs the outside snow clock last. snowglobeBox unions three framing
 * things' screen boxes.
 */
#include "places/vol8/SnowGlobe.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"

namespace lum {

// Read by snowglobeLive; while it is null the live step writes nothing.
thread_local const SnowGlobeHeard* snowGlobeHeard = nullptr;

namespace {

constexpr float kTwoPi = 6.2831853f;

// Keeps the result in [0, period) for negative input too: wrap(-1, 64) gives fmod -1, then 63.
float wrap(float v, float period) {
  const float r = std::fmod(v, period);
  return r < 0 ? r + period : r;
}

// Sunk seconds grow more slowly while the water turns: speed 0 gives the full r, speed 1 gives
// 0.675 r, and speed 2 or more gives the 0.35 floor. The total is capped at 60, which is the sunk
// level snowGlobeSettled requires.
float sinkStep(float sunk, float r, float speed) { return std::min(60.0f, sunk + r * std::max(0.35f, 1 - 0.325f * speed)); }

// The old sunk time is kept in previousSunk and goes on sinking, published beside the previous
// shake number.
void shake(SnowGlobe& g) {
  g.previousSunk = g.sunk;
  g.sunk = 0;
  g.settleProgress = 0;
  // Cycles 1..4096: 4096 % 4096 + 1 is 1, which is why the published previous number turns 1 into
  // 4096.
  g.shakeNumber = g.shakeNumber % 4096 + 1;
  g.waterSpeed = std::min(4.0f, g.waterSpeed + 1.4f);
  ++g.shakes;
}

void stepBeats(SnowGlobe& g, const SnowGlobeHeard& heard, float x) {
  if (std::isfinite(heard.beats)) {
    const double b = std::floor(heard.beats);
    // The first finite beat only records lastBeat, because lastBeat starts at -1. After that, only
    // a rise in the whole beat while music plays and the rate is positive gives an impulse.
    if (g.lastBeat >= 0 && b > g.lastBeat && g.music && heard.rate > 0) {
      // Scales each impulse by the relative loudness: x = 0 gives 0.4, so the water gains 0.088; x
      // = 1 gives the full 0.22.
      const float v = 0.4f + 0.6f * x;
      g.waterSpeed = std::min(4.0f, g.waterSpeed + 0.22f * v);
      g.lift = std::min(1.0f, g.lift + 0.5f * v);
      g.beatSwell = std::min(1.0f, g.beatSwell + 0.45f * v);
      ++g.beatsTurned;
    }
    g.lastBeat = b;
    // One full turn every two beats: beats 3.5 gives half 1.75 and an angle of 0.75 of 2π. The
    // fmod bounds the double before halving.
    const double half = std::fmod(heard.beats, 1000000.0) * 0.5;
    const float angle = kTwoPi * static_cast<float>(half - std::floor(half));
    g.beatAngle = std::isfinite(angle) && angle >= 0 && angle < kTwoPi ? angle : 0.0f;
  }
}

void stepOutside(SnowGlobe& g, float r, float x) {
  // Counts the first half second of silence as still sounding, so the outside snow does not stop
  // at once.
  const bool sounding = g.music || g.silence < 0.5f;
  // Follows the relative loudness only while music plays, with a 1.5 s time constant rising and 3
  // s falling.
  if (g.music) g.outsideLevel += (x - g.outsideLevel) * (1 - std::exp(-r / (x > g.outsideLevel ? 1.5f : 3.0f)));
  if (sounding) {
    // The fall rate spans 0.032 at level 0 to 0.4 at level 1.
    g.outsideFall = (0.08f + 0.92f * g.outsideLevel) * 0.4f;
    if (!std::isfinite(g.outsideFall)) g.outsideFall = 0.15f;
  } else {
    // In silence a fall below 0.15 eases up to 0.15, and a faster fall is held where it is.
    g.outsideFall += (std::max(g.outsideFall, 0.15f) - g.outsideFall) * (1 - std::exp(-r));
  }
  // The clock advances only on frames where outsideSpans.step returns true, and it wraps into [0,
  // 64).
  if (g.outsideSpans.step(sounding, g.outsideClock, 64, 10)) g.outsideClock = wrap(g.outsideClock + r * g.outsideFall, 64);
}

}  // namespace

void stepSnowGlobe(SnowGlobe& g, const SnowGlobeHeard& heard) {
  const auto dt = static_cast<float>(heard.dt);
  // A non-finite or non-positive dt leaves every field untouched.
  if (!(std::isfinite(dt) && dt > 0)) return;
  // A long frame advances the state by at most a quarter second.
  const float r = std::min(dt, 0.25f);
  const float l = std::isfinite(heard.loudness) && heard.loudness > 0 ? heard.loudness : 0.0f;
  // The peak decays with an 8 s time constant and never drops below 0.0001, which keeps the
  // division below finite.
  g.loudnessPeak = std::max({l, g.loudnessPeak * std::exp(-r / 8), 0.0001f});
  g.music = l > 0.004f;
  const float x = std::clamp(l / g.loudnessPeak, 0.0f, 1.0f);
  const float s0 = g.silence;
  // s0 keeps the silence from before this frame, because music resets it to 0 here.
  g.silence = g.music ? 0.0f : std::min(10000.0f, g.silence + r);
  // A shake needs the last settle finished and music playing, plus one of these: at least 2 s of
  // prior silence, a section, or flakes sunk 16 s. The initial silence of 2 and settleProgress of
  // 1 make the first music frame shake.
  if (g.settleProgress >= 1 && g.music && (s0 >= 2 || heard.section || g.sunk >= 16)) shake(g);
  // Only section 1 spins the water straight to the 4 cap.
  if (heard.section && heard.sectionOne && g.music) {
    g.waterSpeed = 4;
    ++g.sectionWhirls;
  }
  stepBeats(g, heard, x);
  // The swell decays with a 0.7 s time constant during music and four times faster in silence.
  g.beatSwell *= std::exp((g.music ? -r : -4 * r) / 0.7f);
  if (g.beatSwell < 0.001f) g.beatSwell = 0;
  g.waterSpeed *= std::exp(-r / 2.5f);
  if (g.waterSpeed <= 0.01f) g.waterSpeed = 0;
  g.waterAngle = wrap(g.waterAngle + r * g.waterSpeed, kTwoPi);
  g.sunk = sinkStep(g.sunk, r, g.waterSpeed);
  // m lies between 0 and 0.35. During music, flakes sunk more than 4 s are pulled back toward 4 at
  // that rate.
  const float m = g.music ? std::max(0.3f * x, std::min(1.0f, g.waterSpeed / 2)) * 0.35f : 0.0f;
  if (g.sunk > 4) g.sunk -= std::min(g.sunk - 4, r * (g.sunk - 4) * m);
  g.lift = g.music ? g.lift * std::exp(-r / 0.35f) : 0.0f;
  // The lift pushes sunk down but never below 2, and a sunk value already under 2 is left as it
  // is.
  g.sunk = std::max(g.sunk - r * g.lift, std::min(g.sunk, 2.0f));
  g.previousSunk = sinkStep(g.previousSunk, r, g.waterSpeed);
  const float progress = g.settleProgress + r / 1.1f;
  g.settleProgress = std::min(1.0f, progress);
  // The extra 0.35 swirl lasts until the flakes reach 60 and this frame's progress is at least 1.
  const float e = g.sunk < 60 || progress < 1 ? 0.35f : 0.0f;
  g.swirlPhase = wrap(g.swirlPhase + r * (0.45f * g.waterSpeed + e), kTwoPi);
  stepOutside(g, r, x);
}

// The water counts as still at or below 0.01, the same threshold stepSnowGlobe zeroes it at.
bool snowGlobeSettled(const SnowGlobe& g) { return g.waterSpeed <= 0.01f && g.sunk >= 60 && g.settleProgress >= 1; }

void snowglobeLive(float* values, std::uint32_t count, std::span<const float>, float dt, const Framing&) {
  const SnowGlobeHeard* heard = snowGlobeHeard;
  if (values == nullptr || heard == nullptr || heard->globe == nullptr) return;
  // ran is mutable, so the step is marked as run through the const pointer.
  heard->ran = true;
  SnowGlobeHeard stepped = *heard;
  // A non-finite frame dt becomes 0, which makes stepSnowGlobe a no-op for this frame.
  stepped.dt = std::isfinite(dt) ? dt : 0.0f;
  SnowGlobe& g = *heard->globe;
  stepSnowGlobe(g, stepped);
  const float out[16] = {g.waterAngle,
                         g.swirlPhase,
                         static_cast<float>(g.shakeNumber),
                         g.sunk,
                         static_cast<float>(g.shakeNumber < 2 ? 4096 : g.shakeNumber - 1),
                         g.previousSunk,
                         g.settleProgress,
                         g.outsideClock,
                         g.outsideLevel,
                         static_cast<float>(heard->variant),
                         g.beatSwell,
                         g.beatAngle,
                         g.outsideSpans.currentStart,
                         g.outsideSpans.currentEnd,
                         g.outsideSpans.previousStart,
                         g.outsideSpans.previousEnd};
  // Writes at most count values, up to 16, and any non-finite value goes out as 0.
  for (std::uint32_t k = 0; k < std::min<std::uint32_t>(count, 16); ++k) values[k] = std::isfinite(out[k]) ? out[k] : 0;
}

ScreenBox snowglobeBox(const Framing& framing, float aspect, float pad) {
  const FramingThing &candle = framing.things[10], &window = framing.things[1], &globe = framing.things[4];
  const ScreenBox boxes[3] = {
      thingScreenBox(framing, 10, {-(0.5f * candle.width + 0.04f), 0.8f * candle.height, -(0.5f * candle.depth + 0.04f)},
                     {0.5f * candle.width + 0.04f, candle.height + 0.06f, 0.5f * candle.depth + 0.04f}, aspect, pad),
      thingScreenBox(framing, 1, {-0.5f * window.width, 0, -window.depth}, {0.5f * window.width, window.height, 0},
                     aspect, pad),
      thingScreenBox(framing, 4, {-0.5f * globe.height, 0, -0.5f * globe.height},
                     {0.5f * globe.height, globe.height, 0.5f * globe.height}, aspect, pad)};
  ScreenBox out;
  for (const ScreenBox& b : boxes) out = festiveUnion(out, b);
  return out;
}

}  // namespace lum
