#pragma once
// What Terminal B's live pass hands its shaders: the picture's aspect, the valves' record row, the fountain's
// level and colour, the parts left out, and the boards that show the user's pictures or videos, each sized to
// its picture's aspect; and the size the live frame is drawn at for a share of the picture's sides.
#include <array>
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

struct TerminalLiveBlock {
  static constexpr int kAspect = 0, kRecordRow = 1, kHeight = 2, kOne = 3, kLevel = 4, kProbe = 5, kLeftOut = 6,
                       kColour = 8, kShown = 12, kFade = 13, kCurrentRect = 16, kPreviousRect = 20,
                       kCurrentBoard = 24, kPreviousBoard = 26;
  std::array<float, 28> values{};
};
static_assert(sizeof(TerminalLiveBlock) == 112);

// A board's half width and half height for a picture's aspect: at most 6.5 wide, the aspect held within
// 0.2..5; nothing (zeros) for an aspect that is not a positive finite number.
std::array<float, 2> terminalBoard(double aspect);

// Each side times the share (held within 0..1), rounded to the nearest whole number (ties to even), at least 1.
PixelSize scaledSize(std::uint32_t width, std::uint32_t height, double share);

}  // namespace lum
