#pragma once
// What the cinema of cousins draws its hair with: the most hairs drawn around each grown strand, the indices of
// the quads (two triangles over four vertices) the hairs are drawn as, and the rectangle of the picture that
// lies under one head's hair, where the hair passes need to draw.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "places/vol1/cousins/HairHead.h"

namespace lum {

// The most hairs drawn for each grown strand on a machine tier.
std::int32_t hairPerGuideMost(std::uint32_t tier);

// 0, 1, 2, 2, 1, 3 for quad 0, then the same four vertices on for each following quad.
std::vector<std::uint32_t> quadIndices(std::uint32_t count);

// The rectangle under one head's hair, whose points are in world space, seen through `viewProjection` (16 floats
// by columns): (u centre, v top, half width, v bottom) in picture fractions, v growing downwards. False, with
// `out` untouched, for no points, a coordinate that is not finite, or any probe of the hair's bounds behind the
// camera or projecting off to infinity.
bool hairHeadRect(std::span<const HairPoint> points, const std::array<float, 16>& viewProjection,
                  std::array<float, 4>& out);

}  // namespace lum
