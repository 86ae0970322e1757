/*
 * Advances the dinosaur one frame and then poses it. step clamps dt, listen scales the four input
 * levels against decaying peaks and gates them by whether music is present, and the beat count,
 * shifted by beatOffset, drives the sway, waves, blink, look and call. Springs are stepped exactly
 * and other values eased through follow; lastBeats is written only after every user has compared
 * against it, so each sees the previous frame's beats.
 */
#include <algorithm>
#include <cmath>

#include "places/vol7/DinosaurMotion.h"
#include "places/vol7/DinosaurState.h"

namespace lum {
namespace {

using dinosaur::envelope;
using dinosaur::follow;

constexpr double kTurn = 6.2831854820251465;

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }
float levelOrZero(float x) { return std::isfinite(x) && x > 0 ? x : 0.0f; }

}  // namespace

float DinosaurPeak::level(float x, float dt) {
  // The peak sinks by 1/e every `decay` seconds but never below floor or the newest x; with floor
  // 0.004, x = 0.002 gives level 0.5.
  if (dt > 0) peak *= std::exp(-double(dt) / decay);
  peak = std::max({floor, peak, double(x)});
  return float(std::clamp(double(x) / peak, 0.0, 1.0));
}

// The exact critically damped solution with the target held over dt: with e = exp(-ω dt), x = (d +
// (v + ω d) dt) e and v = (v - ω (v + ω d) dt) e, so it stays stable for any dt.
void DinosaurSpring::toward(float target, float omega, float dt) {
  const float d = position - target;
  const float e = std::exp(-omega * dt);
  const float push = omega * d + velocity;
  position = target + (d + push * dt) * e;
  velocity = (velocity - omega * push * dt) * e;
}

void DinosaurState::step(const DinosaurInput& in) {
  if (in.paused) return;
  // A non-finite dt counts as 0 and a long stall as at most 0.1 s.
  const float dt = std::clamp(finiteOrZero(in.dt), 0.0f, 0.1f);
  listen(in, dt);
  // Without a beat count the last one is reused, so the beat phases hold still.
  const double beats = std::isfinite(in.beats) ? in.beats + beatOffset : lastBeats;
  // Place within the two-beat cycle as an angle: beats = 3 gives fmod(1.5, 1) = 0.5, which is π.
  const float twoBeatAngle = float(std::fmod(beats / 2, 1.0) * kTurn);
  const float fourBeatAngle = float(std::fmod(beats / 4, 1.0) * kTurn);
  sway.toward(low * std::sin(twoBeatAngle), 9, dt);
  for (std::size_t k = 0; k < waves.size(); ++k) {
    waves[k].toward(mid * std::sin(fourBeatAngle + 1.3f * float(k)), 5, dt);
  }
  react(in, dt, beats);
  leanAndLook(in, dt, beats);
  musicSinceNewThing = std::min(1000.0f, musicSinceNewThing + (quietSeconds < 0.25f ? dt : 0.0f));
  moveWorld(in, dt);
  glint = envelope(sinceHighOnset, 0.2f, 0.35f);
  lift2.toward(0.8f * lift.position, 3, dt);
  // Calling covers the last four beats of each sixteen, and only while present.
  const bool calling = std::fmod(beats, 16.0) >= 12 && presence > 0.5f;
  follow(call, calling ? 1.0f : 0.0f, 0.35f, 0.22f, dt);
  wadeAndSway(dt, beats, twoBeatAngle);
  drift = std::fmod(drift + dt * (0.02f + 0.06f * swell) * presence, 5.0f);
  fadeRipples(dt);
  pushFloaters(dt);
  lastBeats = beats;
  pose();
}

// The levels against their running peaks, gated by whether the music is there at all.
void DinosaurState::listen(const DinosaurInput& in, float dt) {
  const float lowLevel = lowPeak.level(levelOrZero(in.low), dt);
  const float midLevel = midPeak.level(levelOrZero(in.mid), dt);
  const float highLevel = highPeak.level(levelOrZero(in.high), dt);
  const float rmsLevel = rmsPeak.level(levelOrZero(in.rms), dt);
  quietSeconds = std::min(10.0f, quietSeconds + dt);
  if (in.peak >= 0.01f) quietSeconds = 0;
  const float present = quietSeconds < 0.25f ? 1.0f : 0.0f;
  follow(presence, present, 0.6f, 0.9f, dt);
  follow(low, lowLevel * present, 0.5f, 0.6f, dt);
  follow(mid, midLevel * present, 0.35f, 0.7f, dt);
  follow(high, highLevel * present, 0.05f, 0.5f, dt);
  follow(swell, rmsLevel * present, 1.5f, 5.0f, dt);
}

// Nods and chomps on kicks; a nod while the front foot stands in the water splashes.
void DinosaurState::react(const DinosaurInput& in, float dt, double beats) {
  if (in.kick) {
    // Held to 0.6..1: kickStrength 0 gives 0.6 and 0.8 gives 1.
    const float strength = std::clamp(0.6f + 0.5f * finiteOrZero(in.kickStrength), 0.6f, 1.0f);
    if (sinceNod >= 0.6f) {
      sinceNod = 0;
      nodStrength = strength;
      if (frontFootWet > 0.5f) splash(frontFootX, frontFootY + 0.045f, std::clamp(0.35f + 0.25f * strength, 0.0f, 1.0f), false);
    }
    // Chomps stay at least 0.8 s apart and also need 2 s or 1.9 beats since the last one.
    if (sinceChomp >= 0.8f && (sinceChomp >= 2 || beats - lastChompBeat >= 1.9)) {
      ++chomps;
      lastChompBeat = beats;
      chompStrength = strength;
      sinceChomp = 0;
    }
  }
  sinceNod = std::min(10.0f, sinceNod + dt);
  sinceChomp = std::min(10.0f, sinceChomp + dt);
  nodPulse = nodStrength * envelope(sinceNod, 0.2f, 0.32f);
  chompPulse = chompStrength * envelope(sinceChomp, 0.15f, 0.45f);
  perk.toward(std::clamp((1 - chompPulse) * (0.3f + 0.7f * mid) * presence, 0.0f, 1.0f), 12, dt);
  follow(rest, quietSeconds < 0.25f ? 0.0f : 1.0f, 2.5f, 0.6f, dt);
}

// The head leans with the melody's pitch against its slow average, or with where the bands' weight lies when
// there is no melody; the plates' light, the blink at each phrase and the look out of the picture follow.
void DinosaurState::leanAndLook(const DinosaurInput& in, float dt, double beats) {
  float x = 0;
  if (in.melodyVoiced && std::isfinite(in.melodyNote) && in.melodyNote > 20) {
    if (melodySeen) {
      follow(melodyAverage, in.melodyNote, 5, 5, dt);
    } else {
      // The first note seeds the average, so the lean does not jump from the default.
      melodyAverage = in.melodyNote;
    }
    melodySeen = true;
    // A note 5 above the average gives x = 1, the fullest lean.
    x = (in.melodyNote - melodyAverage) / 5;
  } else {
    follow(centroidAverage, std::clamp(finiteOrZero(in.centroid), 0.0f, 1.0f), 4, 4, dt);
    x = 8 * (std::clamp(finiteOrZero(in.centroid), 0.0f, 1.0f) - centroidAverage);
  }
  follow(lean, std::clamp(x, -1.0f, 1.0f), 0.45f, 0.45f, dt);
  lift.toward(lean * presence - 0.75f * rest, 3.5f, dt);
  const bool onset = in.midHighOnset && sinceHighOnset >= 0.6f;
  sinceHighOnset = onset ? 0.0f : std::min(10.0f, sinceHighOnset + dt);
  // Only a forward crossing of a multiple of 16 beats starts a blink; a jump back does not.
  const bool newPhrase = std::floor(beats / 16) > std::floor(lastBeats / 16) && beats > lastBeats;
  sinceBlink = newPhrase ? 0.0f : std::min(10.0f, sinceBlink + dt);
  const bool looking = std::fmod(beats, 32.0) < 4 && beats > 4;
  follow(look, looking ? presence : 0.0f, 0.25f, 0.4f, dt);
}

// The walk into or out of the lake, and the sway that catches up with the two-beat phase.
void DinosaurState::wadeAndSway(float dt, double beats, float twoBeatAngle) {
  const float before = wade;
  wade = wade < wadeTarget ? std::min(wadeTarget, wade + 0.25f * dt) : std::max(wadeTarget, wade - 0.25f * dt);
  const float walked = 0.42f * std::fabs(wade - before);
  // Wading moves 0.42 per unit of wade, and each 0.22 of that is one stride.
  stridePhase = std::fmod(stridePhase + walked / 0.22f, 1.0f);
  follow(walking, walked > 0 ? 1.0f : 0.0f, 0.35f, 0.45f, dt);
  if (walked > 0) walkDirection = wade > before ? 1.0f : -1.0f;
  const double advance = beats - lastBeats;
  // Small forward steps turn the phase π per beat, one turn per two beats; a jump of half a beat
  // or more is left to the catch-up below.
  if (advance > 0 && advance < 0.5) swayPhase += float(M_PI * advance);
  // remainder gives the shortest signed gap, within ±π, so the catch-up never goes the long way
  // round.
  const float behind = float(std::remainder(double(twoBeatAngle) - double(swayPhase), kTurn));
  // The gap closes with a 0.4 s time constant; adding a turn before fmod keeps the phase
  // non-negative.
  swayPhase = std::fmod(swayPhase + (1 - std::exp(-dt / 0.4f)) * behind + float(kTurn), float(kTurn));
  follow(swayLevel, presence, 1, 1.5f, dt);
  swayAngle = 0.15f * swayLevel * std::sin(swayPhase);
}

}  // namespace lum
