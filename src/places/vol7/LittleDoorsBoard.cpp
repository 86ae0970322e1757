/*
 * Lays out the six little doors for a picture of a given aspect and bounds what each can cover
 * when swung. littleDoorsBoard scales narrow pictures up to 4:3, fits a board inside the picture's
 * width and spaces two rows of three doors across it; littleDoorReach rotates the padded door's
 * eight corner points about its hinge, projects them from an eye kEye in front, and answers their
 * bounding box.
 */
#include "places/vol7/LittleDoorsBoard.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kEye = 5;  // the eye's distance in front of the board
constexpr std::array<float, 4> kWholePlane = {-1e30f, -1e30f, 1e30f, 1e30f};
constexpr std::array<std::int32_t, 6> kShapes = {1, 0, 1, 0, 2, 0};
// Door 4, the middle door of the row at y 0.43, is the round one; hinges follow LittleDoorPlace's
// numbering.
constexpr std::array<std::int32_t, 6> kHinges = {0, 3, 1, 0, 2, 1};

struct Vec {
  float x;
  float y;
};

float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

}  // namespace

LittleDoorsBoard littleDoorsBoard(float aspect) {
  LittleDoorsBoard board;
  const float a = aspect > 0 ? aspect : 1.0f;
  // Narrow pictures grow: aspect 1 gives scale 4/3 and width 4/3, while 16:9 keeps scale 1 and
  // width about 1.78.
  board.scale = a < 4.0f / 3.0f ? (4.0f / 3.0f) / a : 1.0f;
  board.width = a * board.scale;
  const float room = std::isfinite(board.width) && board.width > 0.5f ? board.width - 0.24f : 0.76f;
  // The board leaves 0.24 inside the width, held to 0.8..1.62: 16:9 gives about 1.54, aspect 1
  // about 1.09.
  board.halfWidth = std::clamp(room, 0.8f, 1.62f);
  const float column = board.halfWidth / 3;
  const float halfWidth = std::min(0.74f * column, 0.37f);
  for (std::size_t k = 0; k < board.doors.size(); ++k) {
    LittleDoorPlace& door = board.doors[k];
    // Door centres sit at -2, 0 and +2 columns, the middles of three equal columns.
    door.x = float(2 * (k % 3) + 1) * column - board.halfWidth;
    door.y = k < 3 ? -0.45f : 0.43f;
    door.halfWidth = halfWidth;
    door.halfHeight = 0.31f;
    // The round door is square: both half sizes are 1.02 times the smaller of 0.31 and the common
    // half width.
    if (k == 4) door.halfWidth = door.halfHeight = 1.02f * std::min(0.31f, halfWidth);
    door.shape = kShapes[k];
    door.hinge = kHinges[k];
  }
  return board;
}

std::array<float, 4> littleDoorReach(const LittleDoorPlace& door, float opening, float pixel) {
  // The door is padded by 0.028 each way; `across` points from the hinge into the panel and
  // `along` runs the hinge line.
  const float hw = door.halfWidth + 0.028f, hh = door.halfHeight + 0.028f;
  Vec hinge{door.x - hw, door.y}, across{1, 0}, along{0, 1};
  if (door.hinge == 1) hinge = {door.x + hw, door.y}, across = {-1, 0};
  if (door.hinge == 2) hinge = {door.x, door.y + hh}, across = {0, -1}, along = {1, 0};
  if (door.hinge == 3) hinge = {door.x, door.y - hh}, across = {0, 1}, along = {1, 0};
  const float cosine = std::cos(opening), sine = std::sin(opening);
  const float u = kEye * cosine + sine * dot(across, hinge);
  // When u lies within 0.001 of 0 or of 0.04 the bound falls back to the whole plane.
  if (std::fabs(u) < 0.001f || std::fabs(u - 0.04f) < 0.001f) return kWholePlane;
  const float thickness = pixel * 5.0686f / kEye + 0.044f;
  const float margin = std::max(thickness, 0.05f) + 0.03f;
  const float above = door.shape == 2 ? hw : hh;
  const float below = door.shape == 2 ? hw : door.shape == 1 ? std::max(hw - hh, hh) : hh;
  const float corners[4][2] = {{door.x - hw - margin, door.y - below - margin}, {door.x + hw + margin, door.y - below - margin},
                               {door.x - hw - margin, door.y + above + margin}, {door.x + hw + margin, door.y + above + margin}};
  std::array<float, 4> reach = {1e30f, 1e30f, -1e30f, -1e30f};
  for (const auto& corner : corners) {
    const Vec q{corner[0] - hinge.x, corner[1] - hinge.y};
    const float a = dot(across, q), g = dot(along, q);
    // Both faces of the panel, with 0.01 slack beyond each, are rotated about the hinge: `a` stays
    // in the board's plane scaled by the cosine and rises towards the eye by the sine.
    for (const float face : {-0.01f, thickness + 0.0686f + 0.01f}) {
      const float z = a * sine + face * cosine;
      // A point within 0.1 of the eye gives no usable projection, so the whole plane is answered.
      if (kEye - z < 0.1f) return kWholePlane;
      const float toward = a * cosine - face * sine;
      const float x = hinge.x + g * along.x + toward * across.x, y = hinge.y + g * along.y + toward * across.y;
      // A point raised z is scaled by kEye / (kEye - z) about the picture's centre; shut, with the
      // default pixel the back face sits near 0.125 and scales by about 1.03.
      const float k = kEye / (kEye - z);
      reach = {std::min(reach[0], x * k), std::min(reach[1], y * k), std::max(reach[2], x * k), std::max(reach[3], y * k)};
    }
  }
  // Two pixels of slack on every side.
  return {reach[0] - 2 * pixel, reach[1] - 2 * pixel, reach[2] + 2 * pixel, reach[3] + 2 * pixel};
}

}  // namespace lum
