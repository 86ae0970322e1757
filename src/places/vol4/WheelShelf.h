#pragma once
// The studio's shelves of the Potter's Wheel: twelve slots on two boards, described to the studio's trace by one
// block, and the shelving of a finished pot when the next song starts. The pot is lifted over four beats into
// the slot next in a fixed order, the studio retraces that slot's rectangle and then the one beside it as the
// following slot is emptied, so that one slot always waits for the next pot.
#include <array>
#include <cstdint>

#include "places/vol4/WheelClay.h"

namespace lum {

inline constexpr int kShelfSlots = 12;

// Left, top, right and bottom in fractions of the picture, row 0 at the top.
using ShelfRectangle = std::array<float, 4>;

// Where slot `slot` shows in a picture of aspect `aspect`, with a margin; the zero rectangle for no slot.
ShelfRectangle slotRectangle(int slot, float aspect);
// The same reaching the picture's right edge and the shelf's right-hand end, for the retrace that blends in.
ShelfRectangle slotRectangleWide(int slot, float aspect);

struct WheelShelf {
  // Per slot: marker (0 empty, 1 a pot of the studio as shipped, 2 one thrown here) and body colour; height,
  // belly, lip and wall; shoulder and base; sixteen packed glaze bands.
  std::array<std::array<float, 4>, 84> block{};
  std::int32_t cursor = 0;
  std::int32_t stage = 0;
  double liftStart = 0;
  float liftProgress = 0;
  std::array<float, 8> pendingPot{};
  std::array<float, kGlazeBands> pendingGlaze{};
  std::int32_t potsShelved = 0;
  bool anotherWaits = false;
  std::int32_t placeRequest = -1;
  std::int32_t blendRequest = -1;

  WheelShelf();
  // When the song that ended leaves a pot big enough, it becomes the pending pot and the clay starts afresh.
  bool qualify(WheelClay& clay, double beatClock);
  // Once a frame that is not paused: `fired` a new song; `studioBusy` while the studio traces a part again.
  void step(bool fired, WheelClay& clay, double beatClock, bool studioBusy);
  // A pot is on its way to the shelf.
  bool lifting() const { return liftProgress < 1 && (stage == 1 || anotherWaits); }

 private:
  void lift(double beatClock);
  void placePending();
};

}  // namespace lum
