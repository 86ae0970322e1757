// Times the building blocks' motion as the place runs it, sixty frames a second at 120 beats a minute with
// steady music: each frame's hearing, show and two fixed physics steps of 1/120 s. Prints the mean and the
// slowest frame of each stretch of the show, the time of one physics step, and how many allocations the frames
// made that neither picked up nor set down a block (the world's bodies are made and ended only then).
//   lum-bench-toyblocks [seconds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "physics/PhysicsWorld.h"
#include "places/vol7/ToyBlocksMotion.h"
#include "support/AllocationCount.h"

namespace {

using namespace lum;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;

const char* showName(ToyBlocksShow show) {
  static const char* const names[] = {"build", "topple", "wait", "roll", "rest"};
  return names[static_cast<int>(show)];
}

struct Stretch {
  double totalMs = 0;
  double worstMs = 0;
  int frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 120;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "bench-toyblocks: the seconds must be a positive number\n");
    return 1;
  }
  ToyBlocksMotion motion;
  if (!motion.hasWorld()) return 1;
  float bands[192];
  std::fill(std::begin(bands), std::end(bands), 0.4f);
  Stretch stretches[5];
  std::uint64_t steadyAllocations = 0;
  int steadyFrames = 0;
  const int frames = static_cast<int>(seconds / kFrame);
  for (int frame = 1; frame <= frames; ++frame) {
    ToyBlocksHeard heard;
    heard.dt = kFrame;
    heard.beats = frame * kFrame * 2;
    heard.loudness = 0.5f;
    heard.bands = bands;
    heard.bandCount = 192;
    heard.aspect = 16.0f / 9.0f;
    const ToyBlocksShow show = motion.show();
    const int carriedBefore = motion.carried();
    bench::startCountingAllocations(0);
    const Clock::time_point start = Clock::now();
    motion.hear(heard);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const bench::AllocationCounts counts = bench::stopCountingAllocations();
    if (motion.carried() == carriedBefore && frame > 60) {
      steadyAllocations += counts.ours;
      ++steadyFrames;
    }
    Stretch& stretch = stretches[static_cast<int>(show)];
    stretch.totalMs += ms;
    stretch.worstMs = std::max(stretch.worstMs, ms);
    ++stretch.frames;
  }
  std::printf("the building blocks, %.0f s at 60 frames a second, 2 physics steps a frame\n", seconds);
  std::printf("%-8s %8s %12s %12s\n", "show", "frames", "mean ms", "slowest ms");
  for (int i = 0; i < 5; ++i) {
    const Stretch& s = stretches[i];
    if (s.frames == 0) continue;
    std::printf("%-8s %8d %12.4f %12.4f\n", showName(static_cast<ToyBlocksShow>(i)), s.frames,
                s.totalMs / s.frames, s.worstMs);
  }

  // One step of the blocks' world alone, everything awake: the blocks dropped onto the mat from a little height.
  std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  world->setGravity({0, -4, 0});
  world->addStaticBox({3.4f, 0.5f, 2.45f}, {0, -0.45f, 1.35f}, 0.15f, 0.7f);
  world->addStaticBox({20, 0.5f, 20}, {0, -0.5f, 0}, 0.1f, 0.6f);
  for (int i = 0; i < kToyBlockCount; ++i) {
    BodyDescription d{};
    const BodyPose& home = toyBlocksHomePoses()[i];
    d.position = {home.position.x, home.position.y + 0.5f + 0.2f * float(i % 3), home.position.z};
    d.axes[0] = home.axes[0];
    d.axes[1] = home.axes[1];
    d.axes[2] = home.axes[2];
    d.friction = 0.55f;
    d.restitution = 0.08f;
    d.convexRadius = 0.01f;
    d.linearDamping = 0.1f;
    d.angularDamping = 0.3f;
    d.mayRest = false;
    world->addBoxBody({0.3f, 0.3f, 0.3f}, d);
  }
  constexpr int kSteps = 2400;
  const Clock::time_point start = Clock::now();
  for (int step = 0; step < kSteps; ++step) world->step(1.0f / 120);
  const double stepMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kSteps;
  std::printf("one step of 1/120 s with eleven awake blocks: %.4f ms\n", stepMs);
  std::printf("allocations in %d frames that picked up or set down nothing: %llu\n", steadyFrames,
              static_cast<unsigned long long>(steadyAllocations));
  return 0;
}
