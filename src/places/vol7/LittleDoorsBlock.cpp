/*
 * Packs the little doors' state and view into the picture's 34 rows of four floats: rows 0 to 2
 * carry the view, the picture door and the board, five bands of six rows then hold each door's
 * place, shape and friend, opening, dancing and reach, and row 33 the board's width and scale. The
 * board is rebuilt from the aspect on each fill and each reach uses the door's current opening, so
 * a fill reflects both as they stand.
 */
#include "places/vol7/LittleDoorsBlock.h"

#include "places/vol7/LittleDoorsBoard.h"
#include "places/vol7/LittleDoorsState.h"

namespace lum {
namespace {

// Row r takes floats 4r to 4r + 3.
void putRow(std::span<float, LittleDoorsBlock::kFloats> block, std::size_t row, float a, float b, float c, float d) {
  block[row * 4 + 0] = a;
  block[row * 4 + 1] = b;
  block[row * 4 + 2] = c;
  block[row * 4 + 3] = d;
}

}  // namespace

void LittleDoorsBlock::fill(const LittleDoorsState& state, const LittleDoorsView& view,
                            std::span<float, kFloats> block) {
  const LittleDoorsBoard board = littleDoorsBoard(view.aspect);
  putRow(block, 0, view.aspect, view.pixelScale, view.pictureShown ? 1.0f : 0.0f, view.fade);
  putRow(block, 1, view.firstAspect, view.secondAspect, float(state.pictureDoor), float(view.friendShown));
  putRow(block, 2, board.halfWidth, 0.86f, 0.14f, float(state.ear.presence));
  for (std::size_t k = 0; k < LittleDoorsState::kDoors; ++k) {
    const LittleDoorPlace& place = board.doors[k];
    const LittleDoorPanel& door = state.doors[k];
    putRow(block, 3 + k, place.x, place.y, place.halfWidth, place.halfHeight);
    putRow(block, 9 + k, float(place.shape), float(place.hinge), float(k), float(door.friendNumber));
    putRow(block, 15 + k, float(door.opening), 0, 0, float(door.variant));
    // Only the dancer's row carries levels, with 1 in its last float as the flag; every other
    // door's row is zeros.
    if (state.dancer == std::int32_t(k)) {
      putRow(block, 21 + k, float(state.ear.middleLevel), float(state.pulseShown), float(state.sway), 1);
    } else {
      putRow(block, 21 + k, 0, 0, 0, 0);
    }
    const std::array<float, 4> reach = littleDoorReach(place, float(door.opening), view.pixelScale);
    putRow(block, 27 + k, reach[0], reach[1], reach[2], reach[3]);
  }
  putRow(block, 33, board.width, board.scale, 0, 0);
}

}  // namespace lum
