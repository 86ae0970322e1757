#pragma once
// How many pixels a painting traces a frame: a budget that grows while the graphics have time to spare and is
// cut when frames come late, measured over a window of one frame per lamp group; and the pixels one group's
// step asks for from it as the group settles.
#include <cstdint>

namespace lum {

struct PathBudget {
  static constexpr double kMost = 4'000'000;

  double pixels = 60'000;
  double floor = 2'000;
  bool flatOut = false;  // every step may trace as much as it likes
  double windowGpu = 0, windowDt = 0;
  std::int32_t windowFrames = 0;
  double baseDt = 0;  // the frame step the painting usually gets; 0 while unknown
  double load = 0;    // the graphics' time in sixtieths of a second, smoothed
  bool haveLoad = false;
  std::int32_t quietWindows = 0;
  std::uint64_t lateCuts = 0;  // "frames late"

  // One frame: the graphics' time of a recent frame (0 when unknown), the frame step, the window's length in
  // frames and the seconds the group traced this frame has been building.
  void step(double gpuSeconds, double dt, std::int32_t window, double groupSeconds);

 private:
  void judgeWindow();
};

struct PixelAsk {
  double groupSeconds = 0;       // the group's seconds of building
  std::uint64_t groupPixels = 0;  // its picture's pixels
  bool flatOutMode = false;       // LUM_PAINTING_FLAT_OUT: each step traces the whole picture
  std::uint32_t fixedPixels = 0;  // LUM_PAINTING_PIXELS, 0 when unset
};
// The pixels a group's step traces: the budget, less and less once the group has built for a minute; the whole
// picture (0) in the flat-out mode, or the fixed count asked for.
std::uint32_t stepPixels(const PathBudget& budget, const PixelAsk& ask);

}  // namespace lum
