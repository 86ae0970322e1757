#pragma once
// The room's three generated furnishings: two turned brass vessels on the floor either side of the hearth, a bed
// of small smooth stones in the firebox under the flames, and a thin trim around the fire opening. They are
// curved or tiny, so they take no part in the light map (coordinates 0, 0): the trace shades them directly.
#include <array>

#include "places/vol2/FireplaceRoom.h"

namespace lum {

// The chrome vessels' mesh (none in this room) and the brass vessels', either side of the opening and whole in
// a picture of the given aspect as the camera first sees it.
std::array<RoomMesh, 2> turnedVessels(const FireplaceLayout& layout, float aspect);
RoomMesh mediaBed(const FireplaceLayout& layout);
RoomMesh openingTrim(const FireplaceLayout& layout);
// A flat quad facing the room, 1 cm in front of the stone surround.
void trimQuad(RoomMesh& mesh, float x0, float x1, float y0, float y1);

}  // namespace lum
