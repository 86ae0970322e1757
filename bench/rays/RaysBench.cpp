// Times a ray scene of 100,000 triangles on a device without a window: adding it as a still mesh (one bottom
// level built for fast tracing) and as a moving mesh (three bottom levels built for updates), then frames that
// move it, refit its bottom level and build the top level over it, waited for at once and with three in flight.
//   lum-bench-rays [rounds] [frames]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/TracedScene.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"

using namespace lum;

namespace {

constexpr std::uint32_t kColumns = 250;
constexpr std::uint32_t kRows = 200;

struct Grid {
  std::vector<RayVertex> vertices;
  std::vector<std::uint32_t> corners;
};

// A rippled sheet of kColumns by kRows quads, two triangles each: 100,000 triangles.
Grid sheet(float phase) {
  Grid grid;
  for (std::uint32_t y = 0; y <= kRows; ++y) {
    for (std::uint32_t x = 0; x <= kColumns; ++x) {
      RayVertex vertex;
      vertex.position = {static_cast<float>(x), static_cast<float>(y), std::sin(0.1f * static_cast<float>(x) + phase)};
      grid.vertices.push_back(vertex);
    }
  }
  for (std::uint32_t y = 0; y < kRows; ++y) {
    for (std::uint32_t x = 0; x < kColumns; ++x) {
      const std::uint32_t corner = y * (kColumns + 1) + x;
      const std::uint32_t above = corner + kColumns + 1;
      grid.corners.insert(grid.corners.end(), {corner, corner + 1, above, corner + 1, above + 1, above});
    }
  }
  return grid;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds of one addMesh of the sheet as `kind`, the best of `rounds` scenes.
double bestAdd(vulkan::StructureMaker& maker, const Grid& grid, RayMeshKind kind, int rounds) {
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    std::shared_ptr<TracedScene> scene = maker.makeScene(1);
    if (!scene) return -1.0;
    const auto start = std::chrono::steady_clock::now();
    if (scene->addMesh(grid.vertices, grid.corners, kind, "sheet") < 0) return -1.0;
    best = std::min(best, secondsSince(start) * 1000.0);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 30;
  if (rounds <= 0 || frames <= 0) {
    std::fprintf(stderr, "bench-rays: the rounds and frames must be positive whole numbers\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-rays");
  auto* vulkanDevice = dynamic_cast<vulkan::VulkanDevice*>(device.get());
  if (vulkanDevice == nullptr) return 1;
  std::unique_ptr<vulkan::StructureMaker> maker = vulkan::makeStructureMaker(*vulkanDevice);
  const std::vector<Grid> shapes{sheet(0.0f), sheet(1.0f)};
  const auto triangles = shapes[0].corners.size() / 3;

  std::printf("%s, %zu triangles, best of %d rounds\n", device->facts().deviceName.c_str(), triangles, rounds);
  std::printf("%-48s %12s\n", "build", "ms");
  std::printf("%-48s %12.1f\n", "still mesh added (one bottom level)", bestAdd(*maker, shapes[0], RayMeshKind::Still,
                                                                               rounds));
  std::printf("%-48s %12.1f\n", "moving mesh added (three bottom levels)",
              bestAdd(*maker, shapes[0], RayMeshKind::Moving, rounds));

  std::shared_ptr<TracedScene> scene = maker->makeScene(1);
  if (!scene || scene->addMesh(shapes[0].vertices, shapes[0].corners, RayMeshKind::Moving, "sheet") != 0) return 1;
  int turn = 0;
  const vulkan::TracedInstance one;
  const bench::FillFrame refit = [&](vulkan::Frame& frame) {
    std::vector<const RenderTarget*> screenReads;
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(*device, frame, nullptr, screenReads);
    if (!passes->beginTracedScene(*scene)) return;
    scene->updateMesh(0, shapes[++turn % 2].vertices);
    scene->placeInstances(std::span(&one, 1));
    passes->buildTracedScene(*scene);
  };
  std::printf("\n%s, %d frames a row\n", "refit and top level a frame", frames);
  std::printf("%-34s %9s %12s %12s\n", "frame", "in flight", "frames/s", "ms a frame");
  bench::timeFrames(*device, refit, frames / 10 + 1, 1);
  for (std::size_t inFlight : {std::size_t{1}, std::size_t{3}}) {
    bench::printFrameRow("moving mesh moved and refitted", 34, inFlight,
                         bench::timeFrames(*device, refit, frames, inFlight), frames);
  }
  scene.reset();
  return 0;
}
