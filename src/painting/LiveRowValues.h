#pragma once
// The values of a painting's two live-thing rows, moved once a frame by their rows' scene functions from what
// is heard: a row that is not running (its moving thing has not caught up) rests with all its values at zero.
#include <array>
#include <cstdint>
#include <string>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;
struct Hearing;

struct LiveRowValues {
  std::array<std::array<float, 64>, 2> values{};
  bool logs = false;  // LUM_PAINTING_LIVE_LOG: one line a frame with the first row's values
  std::uint64_t logged = 0;
  std::string line;  // kept so that a logging frame asks the heap for nothing once it has grown
};

// Runs slot k's row (its fuller function where it has one) when `on[k]`, else zeroes its values; logs the frame
// where asked.
void stepLiveRows(LiveRowValues& live, const std::array<const LiveThingRow*, 2>& rows, const std::array<bool, 2>& on,
                  const Hearing& hearing, const Framing& framing);

}  // namespace lum
