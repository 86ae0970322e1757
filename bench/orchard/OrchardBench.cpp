// Times the processor's part of the orchard: building its world (growing the six tree kinds with every leaf's and
// bark ring's sky light, then the first layout) and a frame of the world's step at sixty frames a second with
// steady music, a kick every half second and a louder section now and then.
// Prints the mean and the slowest in milliseconds.
//   lum-bench-orchard [builds] [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "places/vol8/OrchardWorld.h"

namespace {

using namespace lum;
using Clock = std::chrono::steady_clock;

struct Timing {
  double totalMs = 0;
  double worstMs = 0;

  void add(Clock::time_point start) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
  }
};

void print(const char* what, const Timing& timing, int count) {
  std::printf("%-44s mean %9.3f ms   slowest %9.3f ms\n", what, timing.totalMs / count, timing.worstMs);
}

}  // namespace

int main(int argc, char** argv) {
  const int builds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 600;
  if (builds <= 0 || frames <= 0) {
    std::fprintf(stderr, "bench-orchard: the builds and the frames must be positive whole numbers\n");
    return 1;
  }
  Timing building;
  std::unique_ptr<OrchardWorld> world;
  for (int n = 0; n < builds; ++n) {
    world = std::make_unique<OrchardWorld>();
    const Clock::time_point start = Clock::now();
    world->build(static_cast<std::uint32_t>(2 * n + 1));
    building.add(start);
  }
  print("orchard world built (six tree kinds grown)", building, builds);

  std::vector<float> samples(1024);
  std::vector<float> bands(192);
  Timing stepping;
  for (int n = 0; n < frames; ++n) {
    const auto frame = static_cast<float>(n);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = 0.3f * std::sin(0.02f * (static_cast<float>(i) + 9 * frame));
    }
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = 0.2f + 0.1f * std::sin(0.1f * (static_cast<float>(i) + frame));
    OrchardHeard heard;
    heard.samples = samples;
    heard.bands = bands;
    heard.kick = n % 30 == 0;
    heard.section = n % 600 == 300 ? 1 : 0;
    heard.dt = 1.0 / 60;
    heard.aspect = 16.0f / 9;
    heard.height = 720;
    heard.beats = n / 30.0;
    heard.hat = n % 15 == 7;
    heard.onset = n % 20 == 3;
    const Clock::time_point start = Clock::now();
    world->step(heard);
    stepping.add(start);
  }
  print("orchard world step (one frame)", stepping, frames);
  return 0;
}
