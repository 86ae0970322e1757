/*
 * Keeps the split-flap board's record tied to the bar it was made for and animates letter changes.
 * compose rebuilds the record at each new bar and otherwise refreshes only its place in the bar;
 * it then starts a turn for every cell whose letter differs, and turn advances those turns each
 * frame.
 */
#include "places/vol5/DepartureFlaps.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

// Four beats make a bar, truncated: 9.5 beats is bar 2. Beats that are not finite, or not
// positive, give bar 0, and the 1e18 cap keeps the conversion in range.
std::uint64_t barOf(const DepartureTally& tally) {
  return std::isfinite(tally.beats) && tally.beats > 0 ? std::uint64_t(std::min(tally.beats, 1e18) / 4) : 0;
}

}  // namespace

bool DepartureFlaps::newBar(const DepartureTally& tally) const { return !valid || bar != barOf(tally); }

bool DepartureFlaps::compose(const DepartureTally& tally, std::string_view machineName, std::int32_t memoryGigabytes,
                             std::int64_t secondsOfDay, const HostFacts& facts) {
  const bool fresh = newBar(tally);
  if (fresh) {
    record = DepartureBoard::make(tally, machineName, memoryGigabytes, secondsOfDay, facts);
    valid = true;
    bar = barOf(tally);
  } else {
    // Within a bar, the facts held since the bar began are reused, and only the place in the bar
    // is replaced.
    record.bar = DepartureBoard::make(tally, machineName, memoryGigabytes, secondsOfDay, record.facts).bar;
  }
  const DepartureBoard::Cells letters = record.rows(bar);
  for (int cell = 0; cell < DepartureBoard::kCells; ++cell) {
    if (cells.shown[cell] == letters[cell]) continue;
    cells.from[cell] = cells.shown[cell];
    cells.shown[cell] = letters[cell];
    // Unchanged cells keep their running phase; a changed cell remembers its old letter and
    // restarts at 0.
    cells.phases[cell] = 0;
  }
  return fresh;
}

void DepartureFlaps::turn(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  // A gap of 0.11 seconds advances each turn by 0.5; the cap at 1 lets one long gap finish every
  // turn.
  const float advance = float(std::min(seconds / kTurnSeconds, 1.0));
  for (float& phase : cells.phases) phase = std::min(phase + advance, 1.0f);
}

std::int32_t localSecondsOfDay(double clock) {
  if (!std::isfinite(clock) || clock < 0 || clock > 1e12) return 0;
  const std::time_t whole = std::time_t(clock);
  std::tm local{};
  if (localtime_r(&whole, &local) == nullptr) return 0;
  // localtime_r is the POSIX re-entrant call; the double modulo keeps the result in 0..86399.
  return ((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) % 86400 + 86400) % 86400;
}

}  // namespace lum
