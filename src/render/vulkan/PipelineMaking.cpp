/*
 * Carries pipeline and kernel requests to the makers and handles their side duties.
 * makePipelineTimed records each request as a PipelineRecipe, then has device.pipelines make it
 * under a key from recipeKey, timing the build, reporting a slow one and handing back freed
 * memory. makeKernelTimed does the same for kernels through the attached compute device, but
 * without a key. describedRefusal and describedSettings turn a PipelineDescription into a reason
 * to refuse or into settings. makeRecipeAhead builds a recorded recipe again with reports
 * silenced, answering a small code instead of the pipeline.
 */
#include "render/vulkan/PipelineMaking.h"

#include <algorithm>
#include <chrono>

#include "os/Log.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/FreedMemory.h"
#include "render/vulkan/PipelineBuilder.h"
#include "render/vulkan/VulkanDeviceImpl.h"

namespace lum::vulkan::detail {

namespace {

constexpr double kSlowMakeSeconds = 0.25;

bool isWholeNumberFormat(PixelFormat format) {
  // Only these three formats count as whole numbers for the blending check.
  return format == PixelFormat::R16Uint || format == PixelFormat::R32Uint || format == PixelFormat::R8Uint;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the calling thread's reports quiet while it lives.
class QuietThread {
 public:
  // previous_ keeps what beQuiet answers and the destructor hands it to endQuiet, so leaving the
  // scope by any return ends the quiet.
  QuietThread() : previous_(beQuiet()) {}
  ~QuietThread() { endQuiet(previous_); }
  QuietThread(const QuietThread&) = delete;
  QuietThread& operator=(const QuietThread&) = delete;

 private:
  bool previous_;
};

}  // namespace

void logSlowMake(std::string_view what, std::string_view name, double seconds) {
  // Anything under a quarter second goes unreported; 0.31 seconds for a/b logs "graphics: the
  // pipeline a/b took 0.31 seconds to make."
  if (seconds < kSlowMakeSeconds) return;
  logErr("graphics: the %.*s %.*s took %.2f seconds to make.\n", static_cast<int>(what.size()), what.data(),
         static_cast<int>(name.size()), name.data(), seconds);
}

std::shared_ptr<Pipeline> makePipelineTimed(VulkanDeviceImpl& device, std::string_view vertex,
                                            std::string_view fragment, const PipelineSettings& settings) {
  const std::string key = recipeKey(vertex, fragment, settings);
  PipelineRecipe recipe;
  recipe.name = vertex;
  recipe.fragment = fragment;
  recipe.settings = settings;
  // Recorded before makeOnce, so a request is recorded even when makeOnce does not build it or the
  // build is refused.
  device.pipelines.recordAsked(std::move(recipe));
  return device.pipelines.makeOnce(key, [&] {
    // The timing, the slow report and the hand-back of freed memory happen only when makeOnce runs
    // this function.
    const auto start = std::chrono::steady_clock::now();
    auto pipeline = buildGraphicsPipeline(device, vertex, fragment, settings);
    logSlowMake("pipeline", std::string(vertex) + "/" + std::string(fragment), secondsSince(start));
    handBackFreedMemory(device.state->facts.isCpu);
    return pipeline;
  });
}

std::shared_ptr<ComputePipeline> makeKernelTimed(VulkanDeviceImpl& device, std::string_view name) {
  PipelineRecipe recipe;
  recipe.kind = PipelineRecipe::kKernel;
  recipe.name = name;
  device.pipelines.recordAsked(std::move(recipe));
  const auto start = std::chrono::steady_clock::now();
  // compute() is used without a check, so callers must already have found a compute device
  // attached, as makeKernel does.
  std::shared_ptr<ComputePipeline> made = device.compute()->makeKernelPipeline(name);
  logSlowMake("kernel", name, secondsSince(start));
  handBackFreedMemory(device.state->facts.isCpu);
  return made;
}

std::string describedRefusal(const PipelineDescription& d) {
  const std::string opening = "The pipeline '" + d.vertex + "/" + d.fragment;
  // The checks run in this order, and the first match is the only reason given.
  if (d.blendMode != PipelineDescription::kNoBlending && std::any_of(d.colors.begin(), d.colors.end(), isWholeNumberFormat)) {
    return opening + "' blends into a target of whole numbers, which is never blended (RenderDevice, "
                     "pipelineBlendsWholeNumbers); it is not made.  This is a fault in the program.";
  }
  if (!d.tables.empty()) {
    return opening + "' asks for tables of functions, which Vulkan does not have in a draw; the translator has "
                     "resolved them (tablesCompiledWhole), so ask for it with none.  This is a fault in the program.";
  }
  // Without a fragment function, the description must have no colour targets and must have depth
  // on.
  if (d.fragment.empty() && (!d.colors.empty() || d.depth == 0)) {
    return opening + "' has no fragment function, so it draws depth alone: it was asked with a colour target or "
                     "with no depth, and is refused.  This is a fault in the program.";
  }
  if (d.writeMasks.size() > d.colors.size() ||
      std::any_of(d.writeMasks.begin(), d.writeMasks.end(), [](std::uint8_t mask) { return mask > 15; })) {
    return opening + "' names the channels of a colour target it does not have, or channels ColorWriteMask has no "
                     "bit for, and is refused.  This is a fault in the program.";
  }
  return {};
}

PipelineSettings describedSettings(const PipelineDescription& d) {
  PipelineSettings settings;
  settings.colors = d.colors;
  settings.depth = d.depth != 0;
  settings.depthFormat = d.depthFormat;
  settings.stencil = d.stencil != 0;
  settings.samples = d.samples;
  settings.coverage = d.coverage != 0;
  settings.constants = d.constants;
  settings.writes = d.writeMasks;
  // kNoBlending leaves blend, additive and least all false; kAdditive sets blend and additive;
  // kLeast sets blend and least.
  settings.blend = d.blendMode != PipelineDescription::kNoBlending;
  settings.additive = d.blendMode == PipelineDescription::kAdditive;
  settings.least = d.blendMode == PipelineDescription::kLeast;
  return settings;
}

std::uint8_t makeRecipeAhead(VulkanDeviceImpl& device, const PipelineRecipe& recipe) {
  constexpr std::uint8_t kMade = 0, kNotInThisBuild = 1, kRefused = 2;
  // A lost device answers refused before any work is done.
  if (device.state->lost.load()) return kRefused;
  QuietThread quiet;
  const auto start = std::chrono::steady_clock::now();
  if (recipe.isKernel()) {
    // Kernels are made by the compute device; without one attached there is nothing here to make them with.
    if (device.compute() == nullptr || !device.modules.canHave(recipe.name)) return kNotInThisBuild;
    const bool made = device.compute()->makeKernelPipeline(recipe.name) != nullptr;
    logSlowMake("kernel, made ahead,", recipe.name, secondsSince(start));
    return made ? kMade : kRefused;
  }
  // Both shader names must be available; an empty fragment, which draws depth alone, skips the
  // second check.
  if (!device.modules.canHave(recipe.name) || (!recipe.fragment.empty() && !device.modules.canHave(recipe.fragment))) {
    return kNotInThisBuild;
  }
  // Built directly rather than through makePipelineTimed, so the recipe is not recorded again and
  // no key is consulted; only whether a pipeline came back is kept.
  const bool made = buildGraphicsPipeline(device, recipe.name, recipe.fragment, recipe.settings) != nullptr;
  logSlowMake("pipeline, made ahead,", recipe.name + "/" + recipe.fragment, secondsSince(start));
  return made ? kMade : kRefused;
}

}  // namespace lum::vulkan::detail
