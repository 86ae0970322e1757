#pragma once
// The block every draw of Calderine y Urnella reads: 93 rows of four floats. Rows 1 to 80 are the sixteen plate
// slots, five rows each (landing and throw time, flight, origin, second point, thrower); then the cat, the
// donkey, the urns and the poster's mapping.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

struct TavernaUniforms {
  static constexpr std::size_t kRows = 93;
  static constexpr std::size_t kSlots = 16;
  static constexpr std::size_t kLanding = 1, kFlight = 17, kOrigin = 33, kSecond = 49, kThrower = 65;

  std::array<std::array<float, 4>, kRows> rows{};
};
static_assert(sizeof(TavernaUniforms) == 1488);

// The terrace's two hash draws in [0, 1) from a counter and a fixed stream number: the short one keeps 32 bits,
// the long one mixes once more and keeps 24.
float terraceDraw(std::uint32_t n, std::uint32_t stream);
float terraceDraw24(std::uint32_t n, std::uint32_t stream);

}  // namespace lum
