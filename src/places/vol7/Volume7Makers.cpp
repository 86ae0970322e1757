#include "places/vol7/Volume7Makers.h"

#include <array>

#include "places/vol7/ToyBlocksEffect.h"

namespace lum {

std::span<const PlaceMaker> volume7Makers() {
  static constexpr std::array<PlaceMaker, 1> makers = {{{"toyblocks", makeToyBlocks}}};
  return makers;
}

}  // namespace lum
