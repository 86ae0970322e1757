/*
 * Tallies the hearing of each new picture over a window of seconds. add opens a window through
 * begin on the first call, or when time goes backwards. Once window seconds have passed since the
 * start, add writes the "hearing:" line and begins again at that moment.
 */
#include "app/HearingTally.h"

#include <cstdio>

namespace lum::win {

void HearingTally::begin(double now, double beats) {
  started = true;
  start = now;
  beatsOn = 0;
  loudest = 0;
  kicks = 0;
  newSounds = 0;
  pictures = 0;
  // A non-finite beat reading keeps the previous one, so the next finite reading steps from it.
  if (std::isfinite(beats)) {
    lastBeats = beats;
    lastBeatsTime = now;
  }
}

std::optional<std::string> HearingTally::add(double now, float level, bool kick, bool newSound, double beats) {
  if (!std::isfinite(now)) return std::nullopt;
  if (!started || start > now) begin(now, beats);
  if (std::isfinite(level) && level > loudest) loudest = level;
  kicks += kick ? 1 : 0;
  newSounds += newSound ? 1 : 0;
  if (std::isfinite(beats)) {
    // A beat clock that jumps (a new tempo lock, a reset) adds nothing; only plausible steps are counted.
    const double stepped = beats - lastBeats;
    // The limit is one beat plus five beats a second. Half a second later, up to 3.5 beats count;
    // a backward step counts nothing.
    if (std::isfinite(lastBeats) && stepped >= 0 && stepped <= 1 + 5 * (now - lastBeatsTime)) beatsOn += stepped;
    lastBeats = beats;
    lastBeatsTime = now;
  }
  ++pictures;
  // With a window of 10, a call at start + 9.9 s returns nothing and one at start + 10 s returns
  // the line.
  if (now - start < window) return std::nullopt;
  char line[200];
  std::snprintf(line, sizeof line,
                "hearing: the last %.0f s: loudest %.3f, %d kicks, %d new sounds, the beat clock %.1f beats on, "
                "%d pictures",
                now - start, static_cast<double>(loudest), kicks, newSounds, beatsOn, pictures);
  begin(now, beats);
  return line;
}

}  // namespace lum::win
