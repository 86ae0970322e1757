#pragma once
// How a place wants the user's pictures shown, handed to its slideshow: the height each picture is reduced to,
// whether the list is shuffled, whether pictures are dealt from a shuffle bag, whether only the place's own steps
// (not the music's turns) change the picture, and the launch number the seeds are made from.
#include <cstdint>

namespace lum {

struct ChosenOrder {
  std::uint32_t height = 0;
  bool shuffled = false;
  std::uint8_t dealt = 0;      // 1 = deal from a shuffle bag
  std::uint8_t stepsOnly = 0;  // non-zero = only steps change the picture
  std::uint32_t launch = 0;
};

}  // namespace lum
