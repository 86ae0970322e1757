/*
 * Counts the drawing passes skipped on battery and adds up their ticks, handing the sum to the
 * next pass that draws.
 */
#include "app/ReducedRate.h"

namespace lum::win {

void ReducedRate::placeOpened() {
  passes_ = 1;
  carried_ = 0;
}

std::uint32_t ReducedRate::pass(std::uint32_t ticks, std::uint8_t backdropState, std::uint32_t divisor,
                                bool placeHasPicture) {
  if (backdropState != state_) {
    state_ = backdropState;
    passes_ = 0;
    carried_ = 0;
  }
  if (backdropState != kSlowOnBattery) return ticks;
  ++passes_;
  // With divisor 3, two passes answer 0 and carry their ticks; the third answers the ticks of all
  // three.
  if (passes_ >= divisor || divisor < 2 || !placeHasPicture) {
    passes_ = 0;
    const std::uint32_t drawn = carried_ + ticks;
    carried_ = 0;
    return drawn;
  }
  carried_ += ticks;
  return 0;
}

}  // namespace lum::win
