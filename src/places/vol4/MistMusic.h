#pragma once
// What the music does to the mist screen's sheet: the low and high thirds' levels against their slowly falling
// peaks, a pulse on every beat, and three kinds of events: a stir at most every 4 beats and a gust at most every
// 8 (both on a kick), and a swell at most every 16 (on a strong onset after 4 seconds of sound). The kernels
// receive it as one 64-byte block.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct MistMusic {
  double lowPeak = 0;
  double highPeak = 0;
  double lowLevel = 0;
  double highLevel = 0;
  double slowMean = 0;
  double heardFor = 0;
  double lastBeat = 0;
  double sinceGust = 8;
  double sinceSwell = 16;
  double gustLight = 0;
  bool gustRising = false;
  std::uint32_t gustCount = 0;
  std::array<float, 2> gustPoint{0, 0};  // in sheet cells
  std::array<float, 2> gustDirection{1, 0};
  double swellLight = 0;
  bool swellRising = false;
  std::uint32_t swellCount = 0;
  float swellSide = 1;
  double beatPulse = 0;
  double sinceStir = 4;
  std::int32_t stirCount = 0;
  bool stirPending = false;
  std::array<float, 2> stirPoint{0, 0};  // in units of 512

  // Once a frame with the hearing's bands, kick and onset flags, beat clock and time step.
  void step(std::span<const float> bands, bool kick, bool onset, double beat, double dt);
  // The kernels' block for a sheet step of `sheetStep` seconds; hands a waiting stir over exactly once.
  std::array<float, 16> kernelBlock(double sheetStep, double lampLevel, double sheetFrame);

 private:
  void gust(bool kicked, double step);
  void swell(bool swelled, double step);
};

}  // namespace lum
