#pragma once
// What a graphics pipeline is made with besides its two function names, and one pipeline or kernel as places
// asked for it. The same records serve the device (which makes and keeps pipelines by them), the pipelines
// list file and the warm-up; recipeKey is the identity text by which they tell pipelines apart.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/PixelFormat.h"

namespace lum {

// A shader constant a pipeline's functions are specialised with. Kind 0 is a truth: the shaders receive 1 when
// the value is not 0, else 0. Kinds 1 to 3 hand the 32 bits over as they are.
struct PipelineConstant {
  std::uint32_t id = 0;
  std::uint8_t kind = 0;
  std::uint32_t value = 0;
};

struct PipelineSettings {
  std::vector<PixelFormat> colors;   // colour targets, in attachment order
  bool depth = false;                // draws into a depth target of depthFormat
  bool stencil = false;              // draws into a stencil target
  bool blend = false;
  bool additive = false;             // with blend: adds instead of covering
  bool least = false;                // with blend: keeps the smaller value
  std::uint32_t samples = 1;
  bool coverage = false;             // alpha to coverage, with alpha to one
  PixelFormat depthFormat = PixelFormat::Depth32Float;
  std::vector<std::uint8_t> writes;  // channel mask per colour target (red 1, green 2, blue 4, alpha 8); 15 past the end
  std::vector<PipelineConstant> constants;
  bool tessellated = false;
  std::uint32_t tessLevel = 0;       // with tessellated: the most pieces a patch side is cut into
};

struct PipelineRecipe {
  static constexpr std::uint8_t kGraphics = 0;
  static constexpr std::uint8_t kKernel = 1;

  std::uint8_t kind = kGraphics;  // every value but kKernel is a graphics pipeline
  std::string place;              // the asking place's slug; empty when none was asking
  std::string name;               // the vertex function, or the kernel function
  std::string fragment;           // empty for a pipeline drawing depth alone, and for a kernel
  PipelineSettings settings;      // defaults for a kernel

  bool isKernel() const { return kind == kKernel; }
};

// The identity text of a graphics pipeline: equal for equal requests, different otherwise.
std::string recipeKey(std::string_view vertex, std::string_view fragment, const PipelineSettings& settings);

// The identity text of a recipe, its place left out: for a kernel "kernel", a line feed and its name.
std::string recipeKeyOf(const PipelineRecipe& recipe);

// A recipe as asked by its place: the place, a line feed and the identity text.
std::string placeKeyOf(const PipelineRecipe& recipe);

}  // namespace lum
