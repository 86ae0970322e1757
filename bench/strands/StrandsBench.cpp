// Times the processor's part of a frame of the places that build their geometry every frame, sixty frames a
// second with a swinging waveform and a beat twice a second: for the Braid, the strand step (clocks, morph,
// pulses, smoothing), the waveform profile, the drifting ends and the two poses of 24 × 768 tube samples; for
// Swoop, the ribbons of a full history of wandering curves, and the surface of revolution with its tripod and a
// flying teapot.
// Prints the mean and the slowest frame in milliseconds.
//   lum-bench-strands [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "places/vol1/BraidStrands.h"
#include "places/vol1/SwoopMeshes.h"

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

// A wavy curve that moves a little each frame.
void fillCurve(SwoopCurve& curve, int frame) {
  for (std::size_t i = 0; i < kSwoopCurvePoints; ++i) {
    const float t = static_cast<float>(i) / 127;
    curve[i] = std::sin(6 * t + 0.05f * static_cast<float>(frame));
    curve[kSwoopCurvePoints + i] = std::cos(4 * t - 0.03f * static_cast<float>(frame));
  }
}

Timing timeSwoopRibbons(int frames) {
  std::array<SwoopCurve, kSwoopHistory> history{};
  std::vector<SwoopRibbonVertex> ribbons;
  ribbons.reserve(49152);
  Timing timing;
  for (int n = 0; n < frames; ++n) {
    const auto head = static_cast<std::int32_t>((64 - n % 64) % 64);
    fillCurve(history[static_cast<std::size_t>(head)], n);
    const Clock::time_point start = Clock::now();
    buildSwoopRibbons({&history, head, 64}, static_cast<float>(n) * 0.001f, ribbons);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    timing.totalMs += ms;
    timing.worstMs = std::max(timing.worstMs, ms);
  }
  return timing;
}

Timing timeSwoopSurface(int frames) {
  SwoopCurve curve{};
  fillCurve(curve, 0);
  std::vector<SwoopSurfaceVertex> surface;
  surface.reserve(76776);
  SwoopTeapotFlight teapot;
  Timing timing;
  for (int n = 0; n < frames; ++n) {
    teapot.clock = std::fmod(n * kFrame, 2.4);
    const Clock::time_point start = Clock::now();
    buildSwoopSurface(curve, 1, n * kFrame, {0.3f, 1, 0.2f}, 0, teapot, surface);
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
  print("Swoop: 63 ribbons a frame", timeSwoopRibbons(frames), frames);
  print("Swoop: surface, tripod and teapot a frame", timeSwoopSurface(frames), frames);
  return 0;
}
