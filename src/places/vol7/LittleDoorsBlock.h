#pragma once
// The little doors' block of values for their picture: 34 rows of four floats with the picture's shape and the
// two pictures, the board, each door's place, shape, friend and swing, the dancing friend, the rectangle each
// door can reach, and the picture's half sizes.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct LittleDoorsState;

// What the block takes from beside the board: the picture's shape and the pictures behind the picture door.
struct LittleDoorsView {
  float aspect = 1;
  float pixelScale = 2.0f / 720.0f;
  bool pictureShown = false;  // slot 0 holds a picture
  float fade = 0;             // the share of slot 1 fading in behind the picture door
  float firstAspect = 0;      // width / height of slot 0's picture; 0 when none
  float secondAspect = 0;     // of slot 1's
  std::int32_t friendShown = 0;  // the deck's friend behind the picture door while no picture is ready
};

struct LittleDoorsBlock {
  static constexpr std::size_t kRows = 34;
  static constexpr std::size_t kFloats = kRows * 4;
  static void fill(const LittleDoorsState& state, const LittleDoorsView& view, std::span<float, kFloats> block);
};

}  // namespace lum
