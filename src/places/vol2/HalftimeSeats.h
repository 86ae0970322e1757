#pragma once
// The seats of one quarter of the Sports stadium, row by row along its long side, its end and the corner between,
// with the tunnel mouths marked; and the stateless hash that gives every random number of the stadium, so that
// the crowd and the card layouts look the same at every opening.
#include <cstdint>
#include <vector>

namespace lum {

enum class SideKind : std::uint8_t { longSide = 0, corner = 1, end = 2 };

struct StadiumSeat {
  std::int32_t tier = 0;
  std::int32_t row = 0;
  SideKind kind = SideKind::longSide;
  std::uint8_t kindPadding[3]{};
  std::int32_t block = 0;  // the block along a straight side, or the corner's segment
  std::int32_t seat = 0;   // the seat in its block or segment
  std::int32_t index = 0;  // block × 22 + seat on a straight side, 0 in a corner
  float along = 0;         // metres along a straight side, or the angle in a corner
  float radial = 0;
  float height = 0;
  std::uint8_t tunnel = 0;  // 1 where a tunnel mouth opens and nobody sits
  std::uint8_t tunnelPadding[3]{};
};
static_assert(sizeof(StadiumSeat) == 40);

// The first quarter's seats: tier 0 then tier 1, row by row, each row's long side, end and corner in that order.
std::vector<StadiumSeat> stadiumSeats();

// A number in [0, 1) from four inputs, the same in every run and free of the place's random seeds.
float hashUnit4(std::uint32_t a, std::uint32_t b, int c, std::uint32_t d);

}  // namespace lum
