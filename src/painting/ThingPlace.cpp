#include "painting/ThingPlace.h"

#include <cmath>

namespace lum {

ThingPlace thingPlace(const Framing& framing, std::uint32_t index) {
  if (index >= kFramingThings || framing.things[index].present != 1) return {};
  const FramingThing& thing = framing.things[index];
  const ThingPlace own{thing.x, thing.y, thing.z, thing.turn, thing.shown};
  const std::int32_t parent = thing.parent;
  if (parent < 0 || parent >= static_cast<std::int32_t>(index) || framing.things[parent].present != 1) return own;
  const ThingPlace base = thingPlace(framing, static_cast<std::uint32_t>(parent));
  const double radians = static_cast<double>(base.turn) * static_cast<double>(0.017453292f);
  const auto c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  return {base.x + thing.x * c - thing.z * s, base.y + framing.things[parent].height + thing.y,
          base.z + thing.x * s + thing.z * c, base.turn + thing.turn,
          static_cast<std::uint8_t>(thing.shown != 0 ? base.shown : 0)};
}

}  // namespace lum
