#include "places/vol5/Volume5Makers.h"

#include <array>

#include "places/vol5/NarrowsEffect.h"

namespace lum {

std::span<const PlaceMaker> volume5Makers() {
  static constexpr std::array<PlaceMaker, 1> makers = {{{"narrows", makeNarrows}}};
  return makers;
}

}  // namespace lum
