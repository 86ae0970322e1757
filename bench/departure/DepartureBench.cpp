// Times how long the Zurevadiv Uzazi takes to be made ready on the software graphics: the station hall built on
// the processor, its triangle tree built and handed to the GPU, the still hall's meshes, planes and map pipelines
// made ready to draw, and the whole `create` (three bakes, the keeper, the pipelines, the hall, the still hall,
// the figures and the computer's facts). Its frame cost against the empty frame is in the places
// benchmark. Prints the least and the mean of each over the runs.
//   lum-bench-departure [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "effect/Effect.h"
#include "effect/RaysCheck.h"
#include "places/vol5/DepartureEffect.h"
#include "places/vol5/DepartureHall.h"
#include "places/vol5/DepartureHallTree.h"
#include "places/vol5/DepartureStillHall.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"

namespace {

using namespace lum;
using Clock = std::chrono::steady_clock;

void timeRuns(const char* what, int runs, const std::function<bool()>& once) {
  double least = 1e30, total = 0;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    if (!once()) {
      std::printf("%-52s failed\n", what);
      return;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    least = std::min(least, ms);
    total += ms;
  }
  std::printf("%-52s least %8.1f ms, mean %8.1f ms\n", what, least, total / runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs <= 0) {
    std::fprintf(stderr, "bench-departure: the runs must be a positive whole number\n");
    return 1;
  }
  setenv("LUM_DEPARTURE_PINNED", "1", 1);
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-departure");
  if (!device) return 1;
  // Kernels attached as the program attaches them: the grain looks write buffers on the graphics.
  const win::RaysCheck rays(static_cast<vulkan::VulkanDevice&>(*device), bench::buildFolder() + "/Shaders");
  timeRuns("the hall built on the processor", runs, [] { return DepartureHall::build().triangles() > 0; });
  const DepartureHall hall = DepartureHall::build();
  timeRuns("the hall's tree built and handed to the GPU", runs, [&] {
    DepartureHallTree tree;
    return tree.make(device.get(), hall, "bench-departure");
  });
  timeRuns("the still hall made ready to draw", runs, [&] {
    DepartureStillHall still;
    return still.make(*device, hall, "bench-departure");
  });
  timeRuns("create, the whole of it", runs, [&] {
    EffectContext context;
    context.device = device.get();
    DepartureEffect place;
    return place.create(context);
  });
  return 0;
}
