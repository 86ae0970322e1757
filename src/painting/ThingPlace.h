#pragma once
// Where a framing thing stands in the world, following its chain of parents.
#include <cstdint>

#include "painting/Framing.h"

namespace lum {

struct ThingPlace {
  float x = 0, y = 0, z = 0;
  float turn = 0;  // degrees
  std::uint8_t shown = 0;
};

// The world place of thing `index`; the empty place for an index above 23 or a thing no line named. A child
// stands on its parent's top, turned with it.
ThingPlace thingPlace(const Framing& framing, std::uint32_t index);

}  // namespace lum
