#pragma once
// The latch board's block of values for its picture: 26 rows of four floats with the view, the latches, the
// chain's points, the knocker, the big door and the mouse, the little doors with their friends, and the friend
// at the big door fading to the next.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct LatchBoardState;

// What the block takes from beside the board: the picture's shape, the pictures shown and the big door's friend.
struct LatchBoardView {
  float aspect = 16.0f / 9.0f;
  std::uint32_t height = 1080;
  bool pictureShown = false;
  float pictureFade = 0;
  float currentAspect = 0;   // width / height of the current picture; 0 when there is none
  float incomingAspect = 0;  // of the incoming one
  std::int32_t friendShown = 2;
  std::int32_t friendNext = 2;
  double friendFade = 0;
};

struct LatchBoardBlock {
  static constexpr std::size_t kFloats = 26 * 4;
  static void fill(const LatchBoardState& state, const LatchBoardView& view, std::span<float, kFloats> block);
};

}  // namespace lum
