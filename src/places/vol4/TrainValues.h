#pragma once
// What the Express's shaders are given: one block of fifteen rows of four floats, the same for the compartment's
// draw-down and the screen, and the draw-down's own row, which fits the stored picture to the window.
#include <array>
#include <cstdint>

namespace lum {

struct TrainRide;

inline constexpr std::size_t kTrainValueFloats = 60;  // 240 bytes
using TrainValues = std::array<float, kTrainValueFloats>;

// How the stored picture of W by H is drawn down to a window of w by h: the horizontal scale and offset of the
// window within the picture and the taps a side each window pixel averages. `stored` is false when the window
// is wider than the picture, so the compartment must be traced.
struct TrainDrawDown {
  float scale = 0;
  float offset = 0;
  float taps = 0;
  bool stored = false;
};

TrainDrawDown trainDrawDown(std::uint32_t pictureWidth, std::uint32_t pictureHeight, std::uint32_t width,
                            std::uint32_t height);

// The block for `ride`; row 2 holds `drawDown` in the draw-down pass and zeros otherwise.
TrainValues trainValues(const TrainRide& ride, const TrainDrawDown* drawDown);

}  // namespace lum
