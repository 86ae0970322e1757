#pragma once
// The homestead's parts that move with the music, rebuilt on the processor at every scene refresh in the part
// layout of HouseParts.h: the rocking chair rolling on its rockers, the pump's handle, the stream of water from
// the spout and, while she is the flier in the sky, the witch on her broom.
#include <cstddef>

#include "places/vol4/ClotheslineModel.h"
#include "places/vol4/HouseParts.h"

namespace lum {

// The most parts the props' buffer holds.
inline constexpr std::size_t kMostPropParts = 96;

// The rocking chair's 21 boxes in its own frame (x to its front, y up, z across), rocking on the circle of
// radius 1 about (0, 1). Built on the first call and kept for the program's life.
const PartEntries& rockingChairParts();

// Fills `props` anew for the model's moment: 23 parts, 32 while the witch flies; never more than 96.
void buildProps(PartEntries& props, const ClotheslineModel& model);

}  // namespace lum
