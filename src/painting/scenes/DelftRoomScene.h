#pragma once
// The Delft room: a doorway in the room's side wall (thing 1) where four springs follow the music, a framed
// picture (thing 10) whose painted area has a fragment of its own, and a flat thing on the table (thing 9) whose
// neighbourhood is traced again at sixteen phases.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

// The doorway in world metres: in the wall at x = wallX, centred at `along` on z, `width` wide and `height` high
// above its sill; usable when the room and the doorway are both shown.
struct DelftDoorway {
  float wallX = 0, along = 0, width = 0, height = 0, sill = 0;
  bool usable = false;
};
DelftDoorway delftRoomLayout(const Framing& framing);

ScreenBox delftRoomThing9Box(const Framing& framing, float aspect, float pad);
ScreenBox delftRoomPaintedBox(const Framing& framing, float aspect, float pad);
float delftRoomPaintedAspect(const Framing& framing);
ScreenBox delftRoomLiveBox(const Framing& framing, float aspect, float pad);
ScreenBox delftRoomLiveReach(const Framing& framing, float aspect, float pad);
// Fourteen values: four springs' places and speeds, the eased overall, high and low levels, and their peaks.
void delftRoomLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);

}  // namespace lum
