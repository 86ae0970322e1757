#pragma once
// Where the hearth's music lands around the fire: ten spots on the three logs where breaths land and pops jet (each
// a point and the way it faces), the thirty places of the chestnut pan, and the spot a new pop or breath takes.
#include <array>
#include <cstdint>

namespace lum {

struct WoodFireSpot {
  std::array<float, 3> point{};
  std::array<float, 3> direction{};
};

// The hearth's draws: a hashed counter and salt as a number in [0, 1).
double woodFireDraw(std::uint32_t counter, std::uint32_t salt);

std::array<WoodFireSpot, 10> woodFireSpots();

// The centre of a hexagonal pan and its nearest twenty-nine neighbours, as (x, z) offsets in metres.
std::array<std::array<float, 2>, 30> hexPanPlaces();

// A spot from the seed that is neither of the two to avoid (-1 avoids none).
int pickWoodFireSpot(int avoidA, int avoidB, std::uint32_t seed);

}  // namespace lum
