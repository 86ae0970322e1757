/*
 * Turns a running beat position into a count of lines and a phase within the current line. The
 * line length is a power of two in beats, chosen so that lines come near 120 per minute.
 * `BeatGrid::advance` restarts the grid on a jump, gathers beat strengths, may lengthen the
 * current line on the spot, crosses finished lines, and reports the line count plus phase, the
 * phase rate and the octave. When lines span 2 or 4 beats, per-slot strength averages can shift
 * the grid onto a stronger beat. `BeatFollower::step` feeds the grid with either the tracker's
 * beats or its own input. It then fires once per line, slightly ahead of the line, or falls back
 * to rate-limited events.
 */
#include "places/vol7/BeatFollower.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kNear = 1e-9;
constexpr double kMostPhase = 0.999999;
constexpr double kMostSeconds = 1000;

// Line length in beats: octave 1 gives 0.5 beats, and octave -2 gives 4.
double lineBeats(std::int32_t octave) { return std::exp2(-double(octave)); }

bool onWholeBeat(double beat) { return std::fabs(beat - std::round(beat)) <= kNear; }

// The beats a line spans when it spans more than one, else 1.
std::int32_t spanBeats(std::int32_t octave) {
  // Octave -1 spans 2 beats and octave -2 spans 4.
  return octave < 0 ? static_cast<std::int32_t>(std::lround(lineBeats(octave))) : 1;
}

}  // namespace

std::int32_t BeatGrid::wantedOctave(double rate) const {
  const double bpm = 60 * rate;
  // The line rate is bpm × 2^octave. The current octave is kept while that rate stays within
  // 2^±0.58 of 120, about 80 to 179 lines per minute. Outside it, the octave nearest 120 is
  // chosen: 60 bpm gives octave 1, and 240 bpm gives -1.
  if (std::fabs(std::log2(bpm * lineBeats(-octave) / 120)) <= 0.58) return octave;
  return static_cast<std::int32_t>(std::clamp(std::round(std::log2(120 / bpm)), -2.0, 2.0));
}

void BeatGrid::clearWeighing() {
  slots = {};
  leadingSlot = 0;
  leadingRuns = 0;
  heldBeat = 0;
  holding = false;
  heldStrength = 0;
}

void BeatGrid::restart(double position, double rate) {
  started = true;
  octave = wantedOctave(rate);
  // The grid restarts on the whole beat at or below the position.
  const double beat = std::floor(position);
  lineAt = segmentFrom = lineCount = beat;
  segmentPhase = 0;
  nextLineAt = beat + lineBeats(octave);
  clearWeighing();
}

void BeatGrid::gather(double position, double strength) {
  if (!std::isfinite(strength) || strength < 0) return;
  const double beat = std::round(position);
  // Positions within 0.25 of a whole beat belong to that beat and keep its strongest strength.
  // Leaving the beat weighs it once.
  if (std::fabs(position - beat) <= 0.25) {
    if (holding && beat == heldBeat) {
      heldStrength = std::max(strength, heldStrength);
      return;
    }
    weighHeldBeat();
    heldBeat = beat;
    holding = true;
    heldStrength = std::max(strength, 0.0);
  } else if (holding && position > heldBeat + 0.25) {
    weighHeldBeat();
    holding = false;
  }
}

double BeatGrid::phaseAt(double position) const {
  // The phase runs linearly from `segmentPhase` at `segmentFrom` to 1 at `nextLineAt`, and stays
  // just below 1. For example, from 10 to 12 with start phase 0.25, position 11 gives 0.625.
  const double t = std::clamp((position - segmentFrom) / (nextLineAt - segmentFrom), 0.0, 1.0);
  return std::min(kMostPhase, segmentPhase + t * (1 - segmentPhase));
}

void BeatGrid::coarsenOnTheSpot(double position, std::int32_t wanted) {
  // Only a move to longer lines happens mid-line, and only from a whole-beat line of normal length
  // whose longer end is still ahead.
  if (wanted >= octave || !onWholeBeat(lineAt) || nextLineAt <= segmentFrom) return;
  if (nextLineAt - lineAt > lineBeats(octave) + kNear) return;
  if (!(lineAt + lineBeats(wanted) - kNear > position)) return;
  const double phase = phaseAt(position);
  octave = wanted;
  clearWeighing();
  segmentFrom = position;
  segmentPhase = phase;
  nextLineAt = std::round(lineAt) + lineBeats(wanted);
}

void BeatGrid::crossLines(double position, double rate) {
  // The loop handles several lines crossed in one step.
  while (position >= nextLineAt - kNear) {
    lineAt = segmentFrom = nextLineAt;
    segmentPhase = 0;
    lineCount += 1;
    const std::int32_t wanted = wantedOctave(rate);
    // The octave changes only on lines that fall on a whole beat.
    if (wanted != octave && onWholeBeat(lineAt)) {
      lineAt = segmentFrom = std::round(lineAt);
      octave = wanted;
      clearWeighing();
    }
    double shift = 0;
    if (leadingRuns >= 6 && leadingSlot != 0) {
      const std::int32_t span = spanBeats(octave);
      std::array<double, 4> turned{};
      // The slots are rotated so the leading slot becomes slot 0, and the next line is stretched
      // by that many beats. With span 4 and leading slot 1, the next line ends 5 beats on.
      for (std::int32_t j = 0; j < span && j < 4; ++j) turned[j] = slots[(j + leadingSlot) % span];
      slots = turned;
      shift = leadingSlot;
      leadingSlot = 0;
      leadingRuns = 0;
    }
    nextLineAt = lineAt + lineBeats(octave) + shift;
  }
}

GridReading BeatGrid::advance(double position, double rate, double strength) {
  if (!std::isfinite(position)) {
    started = false;
    return {};
  }
  // A position with a bad rate is still reported, with zero rate.
  if (!std::isfinite(rate) || rate <= 0 || std::fabs(position) > 1e12) {
    started = false;
    return {position, 0, 0};
  }
  // The grid restarts when the position goes back before the current line or runs more than 8
  // beats past it.
  if (!started || lineAt - kNear > position || position - lineAt > 8) restart(position, rate);
  gather(position, strength);
  coarsenOnTheSpot(position, wantedOctave(rate));
  crossLines(position, rate);
  // The rate is the remaining phase per beat times beats per second. A fresh 2-beat line at rate 2
  // gives 1 line per second.
  return {lineCount + phaseAt(position), (1 - segmentPhase) * rate / (nextLineAt - segmentFrom), octave};
}

void BeatGrid::weighHeldBeat() {
  if (!holding || octave >= 0) return;
  const std::int32_t span = spanBeats(octave);
  // Lines stretched by a shift are not weighed.
  if (span < 2 || nextLineAt - lineAt > lineBeats(octave) + kNear) return;
  const auto place = static_cast<std::int32_t>(std::lround(heldBeat - lineAt));
  // A positive modulo, so beats before `lineAt` still land in a slot.
  const std::int32_t i = ((place % span) + span) % span;
  // Each beat moves its slot's average one eighth of the way.
  slots[i] = 0.875 * slots[i] + 0.125 * heldStrength;
  // The lead is judged once per line, when slot 0 is updated. A slot must beat slot 0 by 40%, and
  // six judgements in a row are needed before `crossLines` shifts the grid.
  if (i != 0) return;
  std::int32_t strongest = 0;
  for (std::int32_t j = 1; j < span; ++j) {
    if (slots[j] > slots[strongest]) strongest = j;
  }
  if (strongest != 0 && slots[strongest] > 1.4 * slots[0] && slots[strongest] > 0) {
    leadingRuns = strongest == leadingSlot ? leadingRuns + 1 : 1;
    leadingSlot = strongest;
  } else {
    leadingRuns = 0;
    leadingSlot = 0;
  }
}

void BeatFollower::measureTrackerRate(double trackerBeats, double dt) {
  const bool finite = std::isfinite(trackerBeats);
  // The rate is measured only between rising finite readings within the same whole beat and away
  // from its end, so a wrap to the next beat never counts.
  if (dt > 0 && finite && rateValid && trackerBeats > lastTrackerForRate &&
      trackerBeats - std::floor(trackerBeats) < 0.998 &&
      std::floor(lastTrackerForRate) == std::floor(trackerBeats)) {
    trackerRate = (trackerBeats - lastTrackerForRate) / dt;
  }
  rateValid = finite;
  lastTrackerForRate = finite ? trackerBeats : 0;
}

bool BeatFollower::fireOnGrid(double lead, double dt) {
  const double v = reading.position;
  const double f = std::floor(v);
  const double r = reading.rate;
  // On first use, or after the position moved back, the grid is armed so that the current line can
  // still fire.
  if (!armed || lastFiredLine - 1 > v) {
    armed = true;
    lastFiredLine = f - 1;
  }
  double candidate = 0;
  bool some = false;
  // Fires for the next line when it is within `lead` plus half a frame. For example, at 3.9 with
  // rate 2 it is 0.05 s away, which fires with a lead of 0.05. Otherwise it fires for the line
  // just crossed if that happened within two frames.
  if (lead + dt / 2 >= (f + 1 - v) / r) {
    candidate = f + 1;
    some = true;
  } else if (f > lastFiredLine && (v - f) / r < 2 * dt) {
    candidate = f;
    some = true;
  }
  // `lastFiredLine` only rises, so each line fires at most once.
  if (!some || !(lastFiredLine < candidate)) return false;
  lastFiredLine = candidate;
  return true;
}

bool BeatFollower::step(const BeatInput& input, double lead) {
  const double dt = std::isfinite(input.dt) && input.dt > 0 ? input.dt : 0;
  sinceFire = std::min(kMostSeconds, sinceFire + dt);
  const bool trackerFinite = std::isfinite(input.trackerBeats);
  // The tracker counts as moving only while locked, finite and rising.
  if (input.trackerLocked && trackerFinite && input.trackerBeats > lastTrackerBeats + 1e-9) {
    sinceTrackerMoved = 0;
  } else {
    sinceTrackerMoved = std::min(kMostSeconds, sinceTrackerMoved + dt);
  }
  if (trackerFinite) lastTrackerBeats = input.trackerBeats;
  const bool rateGood = std::isfinite(input.rate) && input.rate > 0;
  const double window = rateGood ? 1.5 / input.rate : 1.5;
  // The tracker is live while it moved within 1.5 beats' time, or 1.5 s when the rate is unusable.
  const bool live = input.trackerLocked && window > sinceTrackerMoved;
  if (live) measureTrackerRate(input.trackerBeats, dt);
  const double measuredRate = trackerRate;
  // Switching source restarts the grid and the rate measurement, and disarms firing.
  if (live != trackerLive) {
    trackerLive = live;
    grid.started = false;
    rateValid = false;
    trackerRate = 0;
    armed = false;
  }
  const double gridRate = live && measuredRate > 0 && input.rate > 0 ? measuredRate : input.rate;
  reading = grid.advance(live ? input.trackerBeats : input.beats, gridRate, input.strength);
  gridLive = input.rate > 0 && reading.rate > 0;
  bool fired = false;
  if (!gridLive) {
    armed = false;
    // With no live grid, fallback events fire at most once every 0.4 s.
    fired = input.fallbackEvent && sinceFire >= 0.4;
  } else {
    fired = fireOnGrid(lead, dt);
  }
  if (fired) sinceFire = 0;
  return fired;
}

}  // namespace lum
