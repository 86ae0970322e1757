/*
 * Builds shader function names from a trace fragment's name and makes full-screen pipelines from
 * them. stemmedName is built on paintingStem. fullscreenPipeline uses directName to choose a
 * variant when the device cannot bind function tables. noPartName reads its environment variable
 * once and keeps it for the rest of the process.
 */
#include "painting/ShaderNames.h"

#include <cstdlib>

#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr std::string_view kTraceEnding = "TraceFragment";

}  // namespace

std::string paintingStem(std::string_view traceFragment) {
  // A name that is only the ending has no stem. For example, "CarpTraceFragment" gives "Carp",
  // while "TraceFragment" alone gives an empty string.
  if (traceFragment.size() <= kTraceEnding.size() || !traceFragment.ends_with(kTraceEnding)) return {};
  return std::string(traceFragment.substr(0, traceFragment.size() - kTraceEnding.size()));
}

std::string stemmedName(std::string_view traceFragment, std::string_view suffix) {
  const std::string stem = paintingStem(traceFragment);
  // An empty stem gives an empty name rather than the suffix on its own.
  return stem.empty() ? std::string() : stem + std::string(suffix);
}

std::string directName(std::string_view name) { return std::string(name) + "Direct"; }

const std::string& noPartName() {
  // Initialized on the first call only, so later changes to the environment are not seen.
  static const std::string name = [] {
    const char* value = std::getenv("LUM_PAINTING_NO_PART");
    return std::string(value != nullptr ? value : "");
  }();
  return name;
}

std::shared_ptr<Pipeline> fullscreenPipeline(RenderDevice& device, std::string_view fragment,
                                             std::span<const FunctionTable> tables) {
  // With no tables, the plain createPipeline path is taken even on a device that binds tables.
  if (!tables.empty() && device.hasFunctionTables()) {
    return device.createTablePipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, tables);
  }
  std::string chosen(fragment);
  // Falls back to the fragment itself when the device lacks its Direct function.
  if (!tables.empty() && device.hasFunction(directName(fragment))) chosen = directName(fragment);
  return device.createPipeline("fullscreenVertex", chosen, PixelFormat::RGBA16Float, false, false, false, false, 1);
}

}  // namespace lum
