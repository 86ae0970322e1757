#pragma once
// The uniforms of the station hall's frame, map and figure passes (1152 bytes): the shown eye, the picture's
// shape, the music's band levels, the board's page fade and its cells, the clock's hands, where the figures work
// and where the pigeon is.
#include <array>
#include <cstdint>

#include "places/vol5/DepartureBoard.h"

namespace lum {

struct DepartureTally;

// The board's cells: the letter each shows, the letter it turns from, and how far its turn has gone (0..1).
struct DepartureBoardCells {
  DepartureBoard::Cells shown{};
  DepartureBoard::Cells from{};
  std::array<float, DepartureBoard::kCells> phases{};
  DepartureBoardCells() { phases.fill(1.0f); }
};

using DepartureFrameRecord = std::array<std::uint8_t, 1152>;

// `eye`: the shown eye's record (position and 0, the point it looks at and the tangent of half its vertical field
// of view); `halfWidth` and `halfHeight`: the frame's size halved, rounded up.
void fillFrameRecord(DepartureFrameRecord& record, const DepartureTally& tally, const DepartureBoardCells& board,
                     const std::array<float, 8>& eye, float aspect, std::uint32_t halfWidth, std::uint32_t halfHeight,
                     std::int32_t secondsOfDay, const std::array<float, 3>& birdPosition);

}  // namespace lum
