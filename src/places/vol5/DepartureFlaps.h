#pragma once
// The split-flap board as the hearing turns it: the record its rows were last composed from and the bar it
// belongs to, composed afresh once a bar (within a bar only the beat's place in the bar moves), and the cells
// whose letters changed turned over in 0.22 seconds.
#include <cstdint>
#include <string_view>

#include "places/vol5/DepartureBoard.h"
#include "places/vol5/DepartureFrameRecord.h"
#include "places/vol5/DepartureHostFacts.h"

namespace lum {

struct DepartureTally;

struct DepartureFlaps {
  static constexpr double kTurnSeconds = 0.22;

  bool valid = false;
  std::uint64_t bar = 0;  // beats / 4 when the record was composed
  DepartureBoard record;
  DepartureBoardCells cells;

  // Composes the record (whole at a new bar, else only the place in the bar, over the facts already held) and
  // starts the turn of every cell whose letter changed; true when a new bar's record was composed.
  bool compose(const DepartureTally& tally, std::string_view machineName, std::int32_t memoryGigabytes,
               std::int64_t secondsOfDay, const HostFacts& facts);
  // Moves every turn on by `seconds`.
  void turn(double seconds);
  // Whether the tally's beats have reached a bar the record was not composed for.
  bool newBar(const DepartureTally& tally) const;
};

// The local time of day in seconds for a wall clock in seconds since 1970; 0 when it is not a plausible clock or
// local time cannot be had.
std::int32_t localSecondsOfDay(double clock);

}  // namespace lum
