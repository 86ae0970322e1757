#pragma once
// Where the little doors stand on their board for a picture of a given shape, and how far each can reach across
// the picture once swung open towards the eye, so that the picture's shader works a door out only inside that
// rectangle. Scene units: the picture is 2 * s high (s grows for pictures narrower than 4:3), x = 0 in its middle.
#include <array>
#include <cstdint>

namespace lum {

struct LittleDoorPlace {
  float x = 0;  // the door's centre
  float y = 0;
  float halfWidth = 0;
  float halfHeight = 0;
  std::int32_t shape = 0;  // 0 a plain panel, 1 one with an arched top, 2 a round one
  std::int32_t hinge = 0;  // 0 the edge at lower x, 1 at higher x, 2 at higher y, 3 at lower y
};

struct LittleDoorsBoard {
  float halfWidth = 0;  // B: the board's half width
  float scale = 1;      // s: the picture's height is 2 * s
  float width = 0;      // W = a' * s, the picture's half width
  std::array<LittleDoorPlace, 6> doors{};
};

// The board for a picture `aspect` wide to its height (an aspect that is not above 0 counts as 1).
LittleDoorsBoard littleDoorsBoard(float aspect);

// The rectangle (min x, min y, max x, max y) that `door`, swung open by `opening` radians, can cover in a picture
// whose pixels are `pixel` units; the whole plane when the eye lies in or near the panel's plane.
std::array<float, 4> littleDoorReach(const LittleDoorPlace& door, float opening, float pixel);

}  // namespace lum
