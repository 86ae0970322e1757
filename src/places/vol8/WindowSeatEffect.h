#pragma once
// The Window Seat: a cat at a deep window seat on a snowy evening, watching the birds at the feeder beyond, and a
// painted picture on the wall. Everything that moves lives in the row's functions.
#include <memory>

#include "painting/PaintingEffect.h"

namespace lum {

class WindowSeatEffect : public PaintingEffect {
 public:
  WindowSeatEffect();
};

PaintingDescription windowSeatDescription();
std::unique_ptr<EffectModule> makeWindowSeat();

}  // namespace lum
