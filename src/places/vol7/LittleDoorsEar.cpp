/*
 * Turns one frame of sound into what the little doors heard. `listen` rejects a bad frame time,
 * clamps it to 0.1 s and feeds the beat follower. It then has each of the six listeners read its
 * own sixth of the bands through `listenToBand`, which adds into the freshly reset
 * `LittleDoorsHeard`. After that it smooths the board's overall, middle and presence levels and
 * runs the door clock last. Every smoothing here is a one-pole follow whose kept fraction is
 * exp(-dt / pace).
 */
#include "places/vol7/LittleDoorsEar.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Keeps NaN and infinities out of the beat follower's input.
double finiteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

// v moves towards `target`, keeping exp(-dt / pace) of the gap: `rising` while below it, else `falling`.
void follow(double& v, double target, double rising, double falling, double dt) {
  // Example: v 0, target 1, rising 0.3, dt 0.3 gives 1 - e^-1, about 0.632.
  v = target + (v - target) * std::exp(-dt / (v < target ? rising : falling));
}

}  // namespace

// Means at or below 0.004 count as silence: they neither lift the peak nor score above 0. Example:
// peak 0.5, time 4, dt 0.1, mean 0.2 gives peak 0.488 and an answer of about 0.41.
double LittleDoorsPeak::relative(double mean, double dt) {
  const double m = mean > 0.004 ? mean : 0.0;
  peak = std::max(floor, std::max(peak * std::exp(-dt / time), m));
  return mean > 0.004 ? std::clamp(m / peak, 0.0, 1.0) : 0.0;
}

// Each door gets at least one band, and `first` is held below `count`. With 32 bands door 0 gets
// [0, 5) and door 5 gets [26, 32). With 4 bands, doors 0 and 1 both get [0, 1).
std::array<std::size_t, 2> LittleDoorsEar::bandsOf(std::size_t j, std::size_t count) {
  if (count == 0) return {0, 0};
  const std::size_t first = std::min(count - 1, j * count / 6);
  return {first, std::max(first + 1, (j + 1) * count / 6)};
}

bool LittleDoorsEar::listen(const LittleDoorsSound& sound, LittleDoorsHeard& heard) {
  // Returning here leaves both `heard` and the ear untouched.
  if (!std::isfinite(sound.dt) || sound.dt <= 0) return false;
  // This reset is needed because `listenToBand` adds into `overallMean` and `swellBegan` instead
  // of assigning them.
  heard = LittleDoorsHeard{};
  heard.dt = std::min(sound.dt, 0.1);
  BeatInput beat;
  beat.beats = finiteOrZero(sound.beats);
  beat.rate = finiteOrZero(sound.rate);
  beat.trackerBeats = finiteOrZero(sound.trackerBeats);
  beat.trackerLocked = sound.trackerLocked;
  // The strength is 0, 1 or 2, one for each of onset and kick.
  beat.strength = (sound.onset ? 1.0 : 0.0) + (sound.kick ? 1.0 : 0.0);
  beat.fallbackEvent = sound.kick;
  beat.dt = heard.dt;
  heard.fired = follower.step(beat, 0);
  double bestRise = 0, middle = 0;
  for (std::size_t j = 0; j < listeners.size(); ++j) listenToBand(j, sound.bands, heard.dt, heard, bestRise, middle);
  // On an onset, the band that rose most also counts as beginning a swell, even when its own
  // detector stayed quiet.
  if (sound.onset && heard.riser >= 0) heard.swellBegan[std::size_t(heard.riser)] = true;
  // This has to come after the band loop, because `overallMean` is summed there.
  heard.overallNow = overallPeak.relative(heard.overallMean, heard.dt);
  follow(overallLevel, heard.overallNow, 0.3, 2.5, heard.dt);
  follow(middleLevel, middlePeak.relative(middle, heard.dt), 0.1, 0.22, heard.dt);
  // Presence climbs towards 1 over about 0.3 s while there is sound and sinks over about 3 s in
  // silence.
  follow(presence, heard.overallMean > 0.004 ? 1.0 : 0.0, 0.3, 3, heard.dt);
  runDoorClock(sound, heard.dt, heard.overallMean);
  return true;
}

// One door's sixth of the bands: its fast and slow means, its swells, its level against its peak and how much it
// rose this frame.
void LittleDoorsEar::listenToBand(std::size_t j, std::span<const float> bands, double dt, LittleDoorsHeard& heard,
                                  double& bestRise, double& middle) {
  LittleDoorsListener& l = listeners[j];
  const auto [first, end] = bandsOf(j, bands.size());
  double sum = 0;
  // Bands that are not finite, or not above 0, add nothing but still count in the divisor.
  for (std::size_t b = first; b < end; ++b) sum += std::isfinite(bands[b]) && bands[b] > 0 ? double(bands[b]) : 0.0;
  l.mean = end > first ? sum / double(end - first) : 0.0;
  // `slowBefore` is last frame's slow mean. Both the swell test and `rise` compare against it.
  const double slowBefore = l.slow;
  const double x = std::max(l.mean, 0.0);
  l.fast += (x - l.fast) * (1 - std::exp(-dt / 0.025));
  if (l.swelling) {
    l.high = std::max(l.high, l.fast);
    // A swell ends once `fast` falls below 60% of its high, and the low is then tracked afresh
    // from that point.
    if (l.fast < 0.6 * l.high) {
      l.swelling = false;
      l.low = l.fast;
    }
  } else {
    l.low = std::min(l.low, l.fast);
    // Example: with low 0.01, a fast of 0.02 passes 1.6 × low. It then starts a swell if the slow
    // mean was at most 0.04.
    if (l.fast > 0.004 && l.fast > 1.6 * l.low && l.fast > 0.5 * slowBefore) {
      l.swelling = true;
      l.high = l.fast;
      heard.swellBegan[j] = true;
    }
  }
  l.slow += (x - l.slow) * (1 - std::exp(-dt / 0.45));
  const double r = l.peak.relative(l.mean, dt);
  l.level = r + (l.level - r) * std::exp(-dt / (l.level < r ? 0.06 : 0.7));
  // The 0.004 keeps the division finite in silence. Example: slow 0.1 and mean 0.2 give a rise of
  // about 0.96.
  const double rise = (l.mean - slowBefore) / (0.004 + slowBefore);
  // Only positive rises can win, and ties keep the lower door.
  if (l.mean > 0.004 && rise > bestRise) {
    bestRise = rise;
    heard.riser = std::int32_t(j);
  }
  heard.overallMean += l.mean / 6;
  if (j == 2 || j == 3) middle += l.mean / 2;
}

// The door clock follows the beat clock while it runs forward steadily, else 120 beats a minute while sound is
// there, and stands in silence.
void LittleDoorsEar::runDoorClock(const LittleDoorsSound& sound, double dt, double overallMean) {
  const double step = haveLastBeats ? sound.beats - lastBeats : 0.0;
  // A step of NaN, a negative step or a step of 4 or more falls through to the fallback. Example:
  // dt 0.05 with sound adds 0.1 beat.
  if (sound.rate > 0 && (std::isfinite(step) || !haveLastBeats) && step >= 0 && step < 4) {
    doorBeats += step;
  } else if (overallMean > 0.004) {
    doorBeats += 2 * dt;
  }
  // A non-finite beat count keeps the last finite one. Even so, the clock counts as primed from
  // now on.
  if (std::isfinite(sound.beats)) lastBeats = sound.beats;
  haveLastBeats = true;
}

}  // namespace lum
