#pragma once
// A graphics pipeline described whole, for the places that need more than createPipeline's few flags, and the
// tables of functions a painting may ask a pipeline for (which a draw on this device never takes).
#include <cstdint>
#include <string>
#include <vector>

#include "render/PipelineRecipe.h"

namespace lum {

struct FunctionTable {
  std::int32_t tag = 0;
  std::vector<std::string> functions;
};

struct PipelineDescription {
  static constexpr std::uint8_t kNoBlending = 0, kBlend = 1, kAdditive = 2, kLeast = 3;

  std::string vertex;
  std::string fragment;  // empty for a pipeline that draws depth alone
  std::vector<PixelFormat> colors;
  std::uint8_t blendMode = kNoBlending;
  std::uint8_t unread = 0;  // a byte this device does not read
  std::uint8_t depth = 0;
  PixelFormat depthFormat = PixelFormat::Depth32Float;
  std::uint8_t stencil = 0;
  std::vector<std::uint8_t> writeMasks;
  std::uint32_t samples = 1;
  std::uint8_t coverage = 0;
  std::vector<FunctionTable> tables;
  std::vector<PipelineConstant> constants;
};

}  // namespace lum
