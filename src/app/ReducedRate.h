#pragma once
// The reduced rate of the live wallpaper on battery: of the passes that would draw a new picture only every
// k-th does, and the nominal steps of the passes in between are added to it, so that the place still moves at
// its own speed, only in bigger steps.
#include <cstdint>

namespace lum::win {

class ReducedRate {
 public:
  // The live wallpaper's drawing state that draws slowly (BackdropState's slowOnBattery).
  static constexpr std::uint8_t kSlowOnBattery = 2;

  // A newly opened place: the count restarts and the steps carried for the old place are dropped.
  void placeOpened();

  // One pass that would draw with `ticks` of nominal step. Answers the ticks of the picture to draw (the steps
  // carried included), or 0 when this pass draws nothing.
  std::uint32_t pass(std::uint32_t ticks, std::uint8_t backdropState, std::uint32_t divisor, bool placeHasPicture);

 private:
  std::uint32_t passes_ = 0;
  std::uint32_t carried_ = 0;
  std::uint8_t state_ = 0;
};

}  // namespace lum::win
