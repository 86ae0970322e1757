// Times the fire engines' rig at its worst: the water show running with the firefighter on the raised pumper
// ladder, the hose at full spray and the ladder reaching over them, so that the stream planner searches every
// landing point (32 clearance tests) and the ladder is kept clear (up to 30 pose tests). Each frame steps a
// fresh copy of that scene, so every frame is the worst one. Prints the mean and slowest step, the time of the
// 32 stream tests and 30 pose tests alone, and the allocations the steps made.
//   lum-bench-fireengines [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "places/vol7/FireEnginesRig.h"
#include "support/AllocationCount.h"

namespace {

using namespace lum;
using Clock = std::chrono::steady_clock;

FireEnginesRig blockedShow() {
  FireEnginesRig rig;
  rig.reset(0xF12E0E75u);
  rig.act = 4;
  rig.stage = 4;
  rig.pumperLadderRaise = 1;
  rig.firefighterOut = 1;
  rig.climb.value = 5;
  rig.elevation.value = rig.elevationTarget = 0.5;
  rig.length.value = rig.lengthTarget = 1.4;
  rig.sprayLevel = 1;
  rig.quickLevel = rig.level = 0.6;
  return rig;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  if (frames <= 0) {
    std::fprintf(stderr, "bench-fireengines: the frames must be a positive number\n");
    return 1;
  }
  std::vector<float> bands(192, 0.4f);
  FireEnginesInput in;
  in.bands = bands.data();
  in.bandCount = bands.size();
  in.dt = 1.0 / 60;
  in.beats = 10;
  const FireEnginesRig scene = blockedShow();
  double total = 0, slowest = 0, streamTests = 0, poseTests = 0;
  std::uint64_t allocations = 0;
  for (int frame = 0; frame < frames; ++frame) {
    FireEnginesRig rig = scene;
    bench::startCountingAllocations(0);
    const Clock::time_point start = Clock::now();
    rig.step(in);
    const double ms = millisecondsSince(start);
    allocations += bench::stopCountingAllocations().ours;
    total += ms;
    slowest = std::max(slowest, ms);
    const StreamObstacles obstacles = rig.buildStreamObstacles();
    const double reach = rig.length.value + 0.076;
    const double nx = reach * std::cos(rig.elevation.value) - 0.873;
    const double ny = reach * std::sin(rig.elevation.value) - 0.257;
    const Clock::time_point streamStart = Clock::now();
    for (int i = 0; i < 32; ++i) {
      rig.streamClearance(obstacles, nx, ny, 0.35 + 0.54 * i / 31, 0.12 + 0.35 * rig.elevation.value, 1.0 / 60, 0, -1e9);
    }
    streamTests += millisecondsSince(streamStart);
    const Clock::time_point poseStart = Clock::now();
    for (int i = 0; i < 30; ++i) rig.ladderPoseIsClear(0.3 + 0.03 * i, 1.4);
    poseTests += millisecondsSince(poseStart);
  }
  std::printf("the fire engines' rig, a blocked ladder in the water show, %d frames\n", frames);
  std::printf("step: mean %.4f ms, slowest %.4f ms\n", total / frames, slowest);
  std::printf("32 whole stream tests: mean %.4f ms; 30 ladder pose tests: mean %.4f ms\n", streamTests / frames,
              poseTests / frames);
  std::printf("allocations in the steps: %llu\n", static_cast<unsigned long long>(allocations));
  return 0;
}
