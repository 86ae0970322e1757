// Times making a set of graphics pipelines on a device with an empty pipeline cache, then on a second device
// made with the first one's kept cache file, as the next run of the program would; prints a table and the ratio.
//   lum-bench-pipelines [rounds]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
// Mesa's own shader cache on disk is turned off (unless MESA_SHADER_CACHE_DISABLE is set otherwise), so that
// "cold" is cold in every round and only the kept pipeline cache can make the second device faster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/PipelineRecipe.h"
#include "render/RenderDevice.h"
#include "render/vulkan/DeviceState.h"
#include "support/BenchDevice.h"

namespace {

std::vector<lum::PipelineRecipe> recipes() {
  using lum::PixelFormat;
  std::vector<lum::PipelineRecipe> list;
  const char* fragments[] = {"testSolidFragment", "testSecondSolidFragment", "testPictureFragment"};
  const PixelFormat formats[] = {PixelFormat::RGBA8Unorm, PixelFormat::RGBA16Float, PixelFormat::BGRA8Unorm};
  for (const char* fragment : fragments) {
    for (PixelFormat format : formats) {
      for (bool blend : {false, true}) {
        lum::PipelineRecipe recipe;
        recipe.name = "testTriangleVertex";
        recipe.fragment = fragment;
        recipe.settings.colors = {format};
        recipe.settings.blend = blend;
        recipe.settings.depth = format == PixelFormat::RGBA16Float;
        list.push_back(recipe);
      }
    }
  }
  return list;
}

// Seconds to make every recipe once on the device; negative when one was not made.
double makeAll(lum::RenderDevice& device, const std::vector<lum::PipelineRecipe>& list) {
  const auto start = std::chrono::steady_clock::now();
  for (const auto& recipe : list) {
    if (device.makeAhead(recipe) != 0) return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto list = recipes();
  // The compiler inside a software device starts once a process; a pipeline outside the list pays for that.
  {
    auto first = lum::bench::makeBenchDevice("bench-pipelines");
    if (!first) return 1;
    lum::PipelineRecipe unrelated;
    unrelated.name = "testTriangleVertex";
    unrelated.fragment = "testTwoTargetsFragment";
    unrelated.settings.colors = {lum::PixelFormat::RGBA8Unorm, lum::PixelFormat::RGBA8Unorm};
    first->makeAhead(unrelated);
  }
  std::printf("%zu pipelines a round, %d rounds\n", list.size(), rounds);
  std::printf("%-6s %12s %14s %12s %8s\n", "round", "cold (ms)", "kept (ms)", "cache (KB)", "ratio");
  double coldSum = 0, keptSum = 0;
  for (int round = 1; round <= rounds; ++round) {
    std::vector<std::byte> file;
    double cold = 0;
    {
      auto first = lum::bench::makeBenchDevice("bench-pipelines");
      if (!first) return 1;
      cold = makeAll(*first, list);
      file = first->pipelineCacheFile(1);
    }
    auto second = lum::bench::makeBenchDevice("bench-pipelines", file);
    if (!second || cold < 0) return 1;
    if (!second->keptCache().taken) std::fprintf(stderr, "the kept cache was not taken: %s\n", second->keptCache().note.c_str());
    const double kept = makeAll(*second, list);
    if (kept < 0) return 1;
    coldSum += cold;
    keptSum += kept;
    std::printf("%-6d %12.1f %14.1f %12.1f %8.2f\n", round, cold * 1e3, kept * 1e3, file.size() / 1e3, cold / kept);
  }
  std::printf("mean   %12.1f %14.1f %12s %8.2f\n", coldSum / rounds * 1e3, keptSum / rounds * 1e3, "",
              coldSum / keptSum);
  std::printf("cold over kept: %.2f\n", coldSum / keptSum);
  return 0;
}
