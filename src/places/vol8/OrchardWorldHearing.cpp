// What the orchard takes from the hearing each frame, and what it reports back as statistics.
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol8/OrchardWorld.h"

namespace lum {

// Builds the orchard's per-frame view from the hearing. The band span is set only when the band
// pointer is non-null; otherwise `bands` keeps its default. Non-finite beats become 0. Snare and
// hat are read only when `hearing.heard` exists, and snare comes from its `mid` field. A melody
// note counts as voiced only when it is also finite; otherwise the note is 0.
OrchardHeard OrchardHeard::compose(const Hearing& hearing) {
  OrchardHeard heard;
  heard.samples = hearing.wave;
  if (hearing.bands != nullptr) heard.bands = std::span<const float>(hearing.bands, hearing.bandCount);
  heard.kick = hearing.kick;
  heard.section = hearing.section;
  heard.dt = hearing.dt;
  heard.paused = hearing.paused;
  heard.aspect = hearing.aspect;
  heard.height = hearing.height;
  heard.beats = std::isfinite(hearing.beats) ? hearing.beats : 0.0;
  if (hearing.heard != nullptr) {
    heard.snare = hearing.heard->mid;
    heard.hat = hearing.heard->hat;
  }
  heard.onset = hearing.onset;
  heard.melodyVoiced = hearing.melodyVoiced && std::isfinite(hearing.melodyNote);
  heard.melodyNote = heard.melodyVoiced ? hearing.melodyNote : 0.0f;
  return heard;
}

// Apples down and leaves on the wind are the loose records with a positive size, so a record of
// size 0 is an empty slot and is not counted. The other lines copy running totals straight from
// the world and its animals.
void OrchardWorld::appendStatistics(std::vector<StatLine>& lines) const {
  std::uint64_t applesDown = 0;
  for (const OrchardLooseRecord& record : appleInstances) applesDown += record.size > 0;
  std::uint64_t leavesOnWind = 0;
  for (const OrchardLooseRecord& record : leafInstances) leavesOnWind += record.size > 0;
  addCountStat(lines, "apples_fallen", applesFallen);
  addCountStat(lines, "apples_down", applesDown);
  addCountStat(lines, "leaves_torn", leavesTorn);
  addCountStat(lines, "leaves_on_wind", leavesOnWind);
  addCountStat(lines, "trees_drawn", layout.spots.size());
  addCountStat(lines, "deer_steps", animals.deerSteps);
  addCountStat(lines, "turkey_steps", animals.turkeySteps);
  addCountStat(lines, "crow_hops", animals.crowHops);
  addCountStat(lines, "crow_flights", animals.crowFlights);
  addCountStat(lines, "robin_pecks", animals.robinPecks);
  addCountStat(lines, "waxwing_flits", animals.waxwingFlits);
  addCountStat(lines, "foxes", animals.foxRuns);
  addRealStat(lines, "wind", wind.strength);
}

}  // namespace lum
