#pragma once
// The rattles' block of values for the shader: the stage, the picture flags, each rattle's placement and
// motion, the rings, the beads, the drawing order, the marks and the bubbles. A state that yields any
// non-finite value sends the block of a fixed rest state instead, so the shader never sees one.
#include <array>
#include <cstdint>

#include "places/vol7/RattlesState.h"

namespace lum {

inline constexpr std::size_t kRattlesBlockFloats = 108;
using RattlesBlock = std::array<float, kRattlesBlockFloats>;

// Where the block's picture values sit: shown flag, fade, and the two pictures' aspects.
inline constexpr std::size_t kRattlesPictureShown = 2;
inline constexpr std::size_t kRattlesPictureFade = 3;
inline constexpr std::size_t kRattlesPictureAspects = 4;

struct RattleSpotPlace {
  float x = 0;
  float y = 0;
  float size = 0;
};

// Spot `spot` (0..5, 4 the featured one in front) on a stage whose half width is `halfWidth`.
RattleSpotPlace rattleSpot(std::int32_t spot, double halfWidth);

// Fills `block` from `state` for a picture of `aspect` and `height` pixels; floats 2 to 5 are left as no
// picture (0, 0, 1, 1) for the place to set.
void fillRattlesBlock(const RattlesState& state, float aspect, float height, float seedFraction, RattlesBlock& block);

// The still rattles drawn when a state cannot be: every motion at rest, fixed spots, marks, rings and beads.
RattlesState rattlesRestState();

}  // namespace lum
