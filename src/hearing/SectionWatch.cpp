/*
 * Turns each frame's loudness into section codes. Fast and slow rms averages are compared by their
 * ratio, 1.5 s of quiet marks a break, and a long section is marked after 128 beats. Changes
 * within 16 beats of the last one are held back.
 */
#include "hearing/SectionWatch.h"

#include <cmath>

namespace lum {
namespace {

constexpr double quietPeak = 0.01;
constexpr double breakSeconds = 1.5;

}  // namespace

std::int32_t SectionWatch::step(double dt, double rms, double peak, double beats) {
  if (!std::isfinite(beats) || !std::isfinite(rms) || !(dt > 0 && dt <= 1)) return none;
  // The time constants are 1.5 s and 12 s. Once slow is near 0.0001 or below, the frame is
  // suppressed.
  fast += (rms - fast) * (1 - std::exp(-dt / 1.5));
  slow += (rms - slow) * (1 - std::exp(-dt / 12));
  silentRun = peak < quietPeak ? silentRun + dt : 0;
  if (!inBreak && silentRun == 0) {
    const double x = (beats - lastBeats) / dt;
    if (x >= 0) beatRate = beatRate <= 0 ? x : beatRate + (x - beatRate) * (1 - std::exp(-0.25 * dt));
  }
  const bool suppressed = beats - lastChange < 16 || slow <= 0.0001;

  if (silentRun >= breakSeconds && !inBreak) {
    inBreak = true;
    breakLength = silentRun;
  } else if (inBreak && peak < quietPeak) {
    breakLength += dt;
  }
  soundInBreak = inBreak && peak >= quietPeak ? soundInBreak + dt : 0;

  std::int32_t code = none;
  bool breakEnded = false;
  // A break ends after one beat's length of sound, or after 0.5 s while the beat rate is 0.5 a
  // second or less.
  const double oneBeat = beatRate > 0.5 ? 1 / beatRate - 0.000000001 : 0.499999999;
  if (silentRun < breakSeconds && inBreak && soundInBreak >= oneBeat) {
    inBreak = false;
    breakEnded = true;
    // A break of 2.5 s or more reports `back` even within 16 beats of the last change.
    code = breakLength >= 2.5 || !suppressed ? back : none;
    breakLength = soundInBreak = 0;
  }
  if (breakEnded || suppressed || silentRun >= breakSeconds || inBreak) {
    lastBeats = beats;
    if (code != none) lastChange = beats;
    return code;
  }
  const double ratio = fast / slow;
  if (ratio > 1.3)
    code = louder;
  else if (ratio < 0.72)
    code = quieter;
  else if (beats - lastChange >= 128 && std::floor(beats / 4) > std::floor(lastBeats / 4))
    code = longSection;
  if (code != none) lastChange = beats;
  lastBeats = beats;
  return code;
}

}  // namespace lum
