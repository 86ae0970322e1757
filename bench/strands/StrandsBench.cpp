// Times the processor's part of a frame of the places that build their geometry every frame, sixty frames a
// second with a swinging waveform and a beat twice a second: for the Braid, the strand step (clocks, morph,
// pulses, smoothing), the waveform profile, the drifting ends and the two poses of 24 × 768 tube samples.
// Prints the mean and the slowest frame in milliseconds.
//   lum-bench-strands [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "places/vol1/BraidStrands.h"

namespace {

using namespace lum;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;

struct Timing {
  double totalMs = 0;
  double worstMs = 0;
};

void print(const char* what, const Timing& timing, int frames) {
  std::printf("%-44s mean %7.3f ms   slowest %7.3f ms\n", what, timing.totalMs / frames, timing.worstMs);
}

Timing timeBraid(int frames) {
  BraidStrands strands;
  strands.make();
  std::vector<BraidStrandVertex> main, half;
  std::vector<float> wave(1024);
  Timing timing;
  for (int n = 0; n < frames; ++n) {
    const double seconds = n * kFrame;
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 0.6f * std::sin(0.01f * static_cast<float>(i + 7 * n));
    const Clock::time_point start = Clock::now();
    if (n % 30 == 0) strands.beat(seconds, {0.8f, 3, 4});
    strands.advance(seconds, kFrame, false);
    strands.followWave(wave, kFrame);
    strands.driftEnds(seconds, kFrame);
    strands.build(strands.pose(seconds - kFrame / 2), half);
    strands.build(strands.pose(seconds), main);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    timing.totalMs += ms;
    timing.worstMs = std::max(timing.worstMs, ms);
  }
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  if (frames <= 0) {
    std::fprintf(stderr, "bench-strands: the frames must be a positive number\n");
    return 1;
  }
  print("Braid: strand step and two poses a frame", timeBraid(frames), frames);
  return 0;
}
